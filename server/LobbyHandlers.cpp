// SPDX-License-Identifier: GPL-3.0-or-later
// One small handler per command the lobby understands, and the chat relay.
#include "ChatText.h"
#include "Lobby.h"
#include "NickRules.h"
#include "net/protocol/CommandForm.h"
#include "net/protocol/ItemParser.h"

#include <array>
#include <charconv>
#include <unordered_map>
#include <utility>

namespace dorvash::server {

namespace {

// The text from item n (n >= 2) on, commas kept: the free text of accept and refuse.
std::string_view ItemsFrom(std::string_view arguments, int n) {
    std::size_t pos = 0;
    for (int i = 1; i < n; ++i) {
        pos = arguments.find(',', pos);
        if (pos == std::string_view::npos) {
            return {};
        }
        ++pos;
    }
    return arguments.substr(pos);
}

// Leading blanks skipped, then the longest decimal number; no number reads as 0.
long ReadVersionPart(std::string_view text) {
    text = TrimBlanks(text);
    long value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// A name as it may appear inside a command the server writes.
std::string EchoName(std::string_view name) {
    return CleanCommandText(TrimBlanks(name).substr(0, kMaxChatBytes));
}

} // namespace

bool Lobby::HandleCommand(User& user, const std::string& name, std::string_view arguments) {
    static const std::unordered_map<std::string, Handler> handlers = {
        {"clientver", &Lobby::HandleClientVer},
        {"nick", &Lobby::HandleNick},
        {"sendnicks", &Lobby::HandleSendNicks},
        {"invite", &Lobby::HandleInvite},
        {"accept", &Lobby::HandleAccept},
        {"refuse", &Lobby::HandleRefuse},
        {"end", &Lobby::HandleEnd},
        {"play", &Lobby::HandlePlay},
        {"keep", &Lobby::HandleKeep},
        {"resume", &Lobby::HandleResume},
        {"digest", &Lobby::HandleDigest},
        {"leave", &Lobby::HandleLeave},
    };
    const auto handler = handlers.find(name);
    if (handler == handlers.end()) {
        return true;
    }
    // Before a name, only the greeting's own commands count.
    if (!user.Named() && name != "clientver" && name != "nick" && name != "keep" &&
        name != "resume" && name != "leave") {
        return true;
    }
    if (!user.Commands.TryTake(now_())) {
        ++counters_.CommandHolds;
        return false;
    }
    user.Flood.Handled(0, true);
    (this->*handler->second)(user, arguments);
    return true;
}

void Lobby::HandleClientVer(User& user, std::string_view arguments) {
    const ItemList parts = ParseItems(arguments, ".", 0);
    const std::array<long, 3> version = {ReadVersionPart(parts.GetItem(1)),
                                         ReadVersionPart(parts.GetItem(2)),
                                         ReadVersionPart(parts.GetItem(3))};
    if (version < std::array<long, 3>{2, 0, 0}) {
        Send(user, "oldver", "");
        CloseUser(user, CloseMode::AfterFlush, "client version too old");
    }
}

void Lobby::HandleNick(User& user, std::string_view arguments) {
    const std::string_view wanted = TrimBlanks(arguments);
    const auto taken = [&](std::string_view nick) { return TakenByOther(nick, user); };
    std::string nick =
        IsValidNick(wanted) && !taken(wanted) ? std::string(wanted) : MakeNick(wanted, taken);
    if (std::exchange(user.NickAnswered, false) && nick == user.Nick) {
        return;
    }
    output_.Send(user.Id, "nickname set to " + nick + "\r\n", Delivery::Now);
    if (nick == user.Nick) {
        return;
    }
    const std::string old = user.Nick;
    users_.SetNick(user, nick);
    if (old.empty()) {
        log_.Write("nick " + output_.LogName(user.Id) + " " + nick);
        const SharedBytes added = notices_.Add(FrameCommand(CommandText("addnick", nick + ",0")));
        users_.ForEachListener([&](User& other) {
            if (&other != &user) {
                output_.SendShared(other.Id, added);
            }
        });
        return;
    }
    log_.Write("nick " + output_.LogName(user.Id) + " " + old + " -> " + nick);
    const char* flag = user.Status == UserStatus::Playing ? "1" : "0";
    SendToNamed(FrameCommand(CommandText("changenick", old + "," + nick + "," + flag)));
}

void Lobby::HandleSendNicks(User& user, std::string_view) {
    std::string list;
    users_.ForEachNamed([&](User& other) {
        const char* flag = other.Status == UserStatus::Playing ? "1" : "0";
        list += FrameCommand(CommandText("addnick", other.Nick + "," + flag));
    });
    output_.Send(user.Id, list, Delivery::Now);
}

void Lobby::HandleInvite(User& user, std::string_view arguments) {
    if (user.Status == UserStatus::Playing) {
        return;
    }
    const std::string target = ParseItems(arguments, ",", 0).GetItem(1);
    User* invited = users_.FindByNick(TrimBlanks(target));
    if (invited == nullptr || invited == &user) {
        Send(user, "refuse", user.Nick + ", " + EchoName(target) + " is not on this server.");
        return;
    }
    if (invited->Seat.Absent) {
        // Its program would refuse just so, if it could hear the invitation.
        Send(user, "refuse", user.Nick + ", [Auto] " + invited->Nick + " is in a game already.");
        return;
    }
    SetStatus(user, UserStatus::Inviting);
    users_.SetInvited(user, invited->Id);
    Send(*invited, "invite", invited->Nick + "," + user.Nick);
}

void Lobby::HandleAccept(User& user, std::string_view arguments) {
    const std::string named = ParseItems(arguments, ",", 0).GetItem(1);
    User* inviter = users_.FindByNick(TrimBlanks(named));
    if (user.Status == UserStatus::Playing) {
        return;
    }
    if (!HasPendingInvitation(inviter, user)) {
        // The accepting program has started its game already: tell it the game is off.
        Send(user, "end", user.Nick + "," + (inviter ? inviter->Nick : EchoName(named)));
        return;
    }
    Send(*inviter, "accept",
         inviter->Nick + "," + user.Nick + "," + CleanCommandText(ItemsFrom(arguments, 3)));
    StartGame(*inviter, user);
}

void Lobby::HandleRefuse(User& user, std::string_view arguments) {
    User* inviter = users_.FindByNick(TrimBlanks(ParseItems(arguments, ",", 0).GetItem(1)));
    if (!HasPendingInvitation(inviter, user)) {
        return;
    }
    Send(*inviter, "refuse", inviter->Nick + "," + CleanCommandText(ItemsFrom(arguments, 2)));
    SetStatus(*inviter, UserStatus::InLobby);
}

void Lobby::HandleEnd(User& user, std::string_view) {
    User* opponent = user.Status == UserStatus::Playing ? users_.Find(user.OpponentId) : nullptr;
    if (opponent == nullptr) {
        return;
    }
    Send(*opponent, "end", opponent->Nick + "," + user.Nick);
    EndGame(user, *opponent, user.Nick + " ended it");
}

// Game data goes to the sender's own opponent whatever the target item says, so it can
// reach no one else, and a rename during the game does not cut the two apart.
void Lobby::HandlePlay(User& user, std::string_view arguments) {
    User* opponent = user.Status == UserStatus::Playing ? users_.Find(user.OpponentId) : nullptr;
    if (opponent == nullptr) {
        return;
    }
    // A board transfer starts a new game, whose result may be shown again.
    const std::string data(TrimBlanks(ParseItems(arguments, ",", 3).GetItem(2)));
    if (FoldCase(data.substr(0, 8)) == "c(board)") {
        user.ResultShown = false;
        opponent->ResultShown = false;
    }
    RelayGameData(user, *opponent, arguments, data);
}

void Lobby::HandleChatLine(User& user, std::string_view line) {
    if (!user.Named()) {
        return;
    }
    const std::string text = CleanChatLine(line);
    if (text.empty()) {
        return;
    }
    if (!user.Chat.TryTake(now_())) {
        ++counters_.ChatFloodDrops;
        return;
    }
    // Both players' programs send the result; the lobby sees it once, as a notice.
    User* opponent = user.Status == UserStatus::Playing ? users_.Find(user.OpponentId) : nullptr;
    if (opponent != nullptr && IsResultLine(text)) {
        if (!user.ResultShown) {
            user.ResultShown = true;
            opponent->ResultShown = true;
            SendToNamed(FrameCommand(CommandText("sys", CleanCommandText(text))));
        }
        return;
    }
    ++counters_.ChatRelays;
    SendToNamed(user.Nick + ": " + text + "\r\n");
}

} // namespace dorvash::server
