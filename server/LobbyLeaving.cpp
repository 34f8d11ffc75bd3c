// SPDX-License-Identifier: GPL-3.0-or-later
// Leaving a kept game on purpose: a program that dropped and gave its seat up says so, and
// the game ends as after a Break instead of waiting for a seat nobody will take back.
#include "Lobby.h"
#include "NickRules.h"
#include "ResumeTokens.h"
#include "net/protocol/ItemParser.h"

namespace dorvash::server {

void Lobby::HandleLeave(User& user, std::string_view arguments) {
    if (user.Named() || user.Seat.Keeps < 2) {
        return;
    }
    const ItemList items = ParseItems(arguments, ",", 0);
    User* seat = users_.FindByNick(TrimBlanks(items.GetItem(1)));
    if (seat == nullptr || seat == &user || seat->Status != UserStatus::Playing ||
        !seat->Seat.Game ||
        !SameToken(seat->Seat.Token, std::string(TrimBlanks(items.GetItem(2))))) {
        log_.Write("leave refused for " + output_.LogName(user.Id));
        return;
    }
    if (!seat->Seat.Absent) {
        // The old connection is dead but we have not noticed yet: it goes with the seat.
        output_.Close(seat->Id, CloseMode::Now, "seat given up by a new connection");
        seat->Seat.Absent = true;
    }
    const std::string nick = seat->Nick;
    User* opponent = users_.Find(seat->OpponentId);
    log_.Write("seat of " + nick + " given up by " + output_.LogName(user.Id));
    if (opponent == nullptr || opponent->Seat.Absent) {
        log_.Write("game end " + nick + ": both left");
        RemoveAbsent(*seat);
        if (opponent != nullptr) {
            RemoveAbsent(*opponent);
        }
        return;
    }
    Send(*opponent, "end", opponent->Nick + "," + nick);
    log_.Write("game end " + opponent->Nick + " vs " + nick + ": " + nick + " left");
    SetStatus(*opponent, UserStatus::InLobby);
    AnnounceFlag(*opponent);
    RemoveAbsent(*seat);
}

} // namespace dorvash::server
