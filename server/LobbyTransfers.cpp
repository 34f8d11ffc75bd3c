// SPDX-License-Identifier: GPL-3.0-or-later
// Judged board transfers: a refused board goes back to its sender with one line, and a
// position one side sends in the middle of a game waits for the other side's consent.
#include "Lobby.h"
#include "net/protocol/GameMessages.h"
#include "net/protocol/KeptGames.h"

namespace dorvash::server {

void Lobby::RelayJudged(User& opponent, const std::vector<std::string>& messages) {
    for (const std::string& message : messages) {
        SendGameData(opponent, opponent.Nick + "," + message);
    }
}

void Lobby::RefuseWaitingBoard(User& asked, User& sender, const std::string& why) {
    asked.Seat.Game->Keeper.Consent(false);
    log_.Write("board from " + sender.Nick + " refused: " + why);
    if (!sender.Seat.Absent) {
        Send(sender, "sys", "Your board was not passed on: " + why + ".");
        SendKeptBoard(sender);
    }
}

void Lobby::DropQuestionTo(User& asked, User& sender) {
    if (asked.Seat.Game && asked.Seat.Game->Keeper.ConsentFrom() == 1 - asked.Seat.Index) {
        // The question went with the connection; the sender would wait for ever.
        RefuseWaitingBoard(asked, sender, asked.Nick + " left before answering");
    }
}

void Lobby::EndTransfer(User& sender, User& opponent, const GameKeeper::Judged& judged) {
    if (judged.End == GameKeeper::TransferEnd::Refused) {
        log_.Write("board from " + sender.Nick + " refused: " + judged.Refusal);
        Send(sender, "sys", "Your board was not passed on: " + judged.Refusal + ".");
        // Its own board shows what it sent: it is put back on the kept position.
        SendKeptBoard(sender);
        return;
    }
    if (opponent.Seat.Absent) {
        return RefuseWaitingBoard(opponent, sender, opponent.Nick + " is away");
    }
    log_.Write("board from " + sender.Nick + " waits for " + opponent.Nick + " to agree");
    Send(sender, "sys", "Waiting for " + opponent.Nick + " to agree to play on from your board.");
    Send(opponent, "loadask", sender.Nick);
}

void Lobby::HandleLoadAnswer(User& user, std::string_view arguments) {
    if (user.Status != UserStatus::Playing || !user.Seat.Game ||
        user.Seat.Keeps < kJudgedBoardsVersion) {
        return;
    }
    GameKeeper& keeper = user.Seat.Game->Keeper;
    User* sender = users_.Find(user.OpponentId);
    // Only the seat that was asked answers, and only while the board waits.
    if (sender == nullptr || keeper.ConsentFrom() != 1 - user.Seat.Index) {
        return;
    }
    const bool agreed = ReadInt32(arguments) == 1;
    log_.Write(user.Nick + (agreed ? " agreed to" : " refused") + " the board from " +
               sender->Nick);
    RelayJudged(user, keeper.Consent(agreed));
    if (sender->Seat.Absent) {
        return; // it gets the kept position when it comes back
    }
    if (agreed) {
        Send(*sender, "sys", user.Nick + " agreed to play on from your board.");
    } else {
        Send(*sender, "sys",
             user.Nick + " did not agree to play on from your board; the game goes on as it was.");
        SendKeptBoard(*sender);
    }
}

} // namespace dorvash::server
