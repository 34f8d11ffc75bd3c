// SPDX-License-Identifier: GPL-3.0-or-later
// The kept-games extension of the lobby: every pairing's game checked by the rules engine,
// and seats that wait for a dropped program to come back.
#include "ChatText.h"
#include "Lobby.h"
#include "NickRules.h"
#include "ResumeTokens.h"
#include "net/protocol/CommandForm.h"
#include "net/protocol/GameMessages.h"
#include "net/protocol/ItemParser.h"
#include "net/protocol/KeptGames.h"

#include <algorithm>
#include <cmath>
#include <system_error>

namespace dorvash::server {

namespace {

std::string WholeSeconds(double seconds) {
    return std::to_string(static_cast<long long>(std::ceil(seconds)));
}

} // namespace

void Lobby::HandleKeep(User& user, std::string_view arguments) {
    // Both sides speak the lower version; anything unreadable is taken as the first one.
    user.Seat.Keeps = std::clamp(ReadInt32(arguments), 1, kKeepVersion);
    Send(user, "keep", std::to_string(user.Seat.Keeps));
    if (user.Seat.Keeps >= 2) {
        StartKeepAlive(user);
    }
}

void Lobby::KeepGame(User& inviter, User& invited) {
    auto game = std::make_shared<KeptGame>();
    inviter.Seat.Game = game;
    inviter.Seat.Index = 0;
    invited.Seat.Game = game;
    invited.Seat.Index = 1;
    GiveToken(inviter);
    GiveToken(invited);
}

void Lobby::GiveToken(User& user) {
    user.Seat.Token.clear();
    if (!user.Seat.Keeps || limits_.ResumeSeconds <= 0) {
        return;
    }
    try {
        user.Seat.Token = newToken_();
    } catch (const std::system_error& error) {
        log_.Write(std::string("no resume token for ") + user.Nick + ": " + error.what());
        return;
    }
    Send(user, "seat", user.Seat.Token + "," + WholeSeconds(limits_.ResumeSeconds));
}

void Lobby::RelayGameData(User& user, User& opponent, std::string_view arguments,
                          const std::string& data) {
    KeptGame* kept = user.Seat.Game.get();
    if (kept == nullptr) {
        SendGameData(opponent, std::string(arguments));
        return;
    }
    if (opponent.Seat.Absent) {
        KeepMissedPosition(opponent);
    }
    if (!user.Seat.Keeps || !opponent.Seat.Keeps) {
        // A program without the extension gets what it always got; the game is kept anyway.
        if (StartsWithGameHead(data)) {
            kept->Keeper.Take(user.Seat.Index, data);
        }
        SendGameData(opponent, std::string(arguments));
        return;
    }
    // Only programs that can answer the question about a board have theirs judged.
    const bool judge = std::min(user.Seat.Keeps, opponent.Seat.Keeps) >= kJudgedBoardsVersion;
    const std::vector<GameKeeper::Judged> judged =
        kept->Keeper.Take(user.Seat.Index, data,
                          judge ? GameKeeper::Transfers::Judge : GameKeeper::Transfers::Follow);
    for (const GameKeeper::Judged& message : judged) {
        RelayJudged(opponent, message.Relay);
        if (!message.Refusal.empty()) {
            // The head only: private text is chat, and chat is never logged.
            log_.Write("game data from " + user.Nick + " not relayed: " + message.Refusal + " (" +
                       CleanCommandText(message.Message.substr(0, 1)) + ")");
        }
        if (message.End != GameKeeper::TransferEnd::None) {
            EndTransfer(user, opponent, message);
        }
    }
}

void Lobby::KeepMissedPosition(User& absent) {
    KeptGame& kept = *absent.Seat.Game;
    MissedPlay& missed = kept.Missed[absent.Seat.Index];
    if (!missed.Whole || !missed.Commands.empty()) {
        return;
    }
    const auto position = kept.Keeper.Position(absent.Seat.Index);
    missed.Whole = position.has_value();
    for (const std::string& message : position.value_or(std::vector<std::string>{})) {
        missed.Commands.push_back(absent.Nick + "," + message);
    }
}

void Lobby::SendGameData(User& to, std::string arguments) {
    if (!to.Seat.Absent || !to.Seat.Game) {
        ++counters_.GameRelays;
        Send(to, "play", arguments);
        return;
    }
    MissedPlay& missed = to.Seat.Game->Missed[to.Seat.Index];
    if (!missed.Whole) {
        return;
    }
    missed.Bytes += arguments.size();
    if (missed.Bytes > kMissedBytes) {
        log_.Write("game data for " + to.Nick + " not kept: too much while away");
        missed = {};
        return;
    }
    missed.Commands.push_back(std::move(arguments));
}

void Lobby::HandleDigest(User& user, std::string_view arguments) {
    if (user.Status != UserStatus::Playing || !user.Seat.Game || !user.Seat.Keeps) {
        return;
    }
    GameKeeper& keeper = user.Seat.Game->Keeper;
    if (keeper.CheckDigest(user.Seat.Index, arguments) == GameKeeper::DigestCheck::Mismatch &&
        keeper.AnswersMismatch(user.Seat.Index)) {
        log_.Write("position of " + user.Nick + " differs from the kept game: board sent");
        SendKeptBoard(user);
    }
}

void Lobby::SendKeptBoard(User& to) {
    for (const std::string& message : to.Seat.Game->Keeper.Board(to.Seat.Index)) {
        Send(to, "play", to.Nick + "," + message);
    }
}

bool Lobby::HoldSeat(User& user) {
    User* opponent = users_.Find(user.OpponentId);
    if (user.Status != UserStatus::Playing || !user.Seat.Game || user.Seat.Token.empty() ||
        opponent == nullptr) {
        return false;
    }
    KeptGame& kept = *user.Seat.Game;
    std::vector<Clock::time_point>& drops = kept.Drops[user.Seat.Index];
    const Clock::time_point now = now_();
    std::erase_if(drops, [&](Clock::time_point at) { return now - at > kDropWindow; });
    drops.push_back(now);
    if (limits_.ResumeDrops > 0 && drops.size() > limits_.ResumeDrops) {
        log_.Write("seat of " + user.Nick + " not kept: dropped too often");
        user.Seat.EndLine = user.Nick + " lost the connection too often; the game is over.";
        return false;
    }
    // What the program had is what it gets back, with what it missed; a transfer under way
    // is ended by the board it gets instead.
    MissedPlay& missed = kept.Missed[user.Seat.Index];
    missed = {};
    missed.Whole = !kept.Keeper.TransferUnderWay();
    const bool first = !users_.NextExpiry();
    users_.HoldSeat(user, now_() + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(limits_.ResumeSeconds)));
    const std::string seconds = WholeSeconds(limits_.ResumeSeconds);
    log_.Write("seat of " + user.Nick + " waits " + seconds + " s");
    if (!opponent->Seat.Absent) {
        Send(*opponent, "sys",
             user.Nick + " lost the connection; waiting up to " + seconds + " seconds.");
    }
    // Later seats wait as long and never come first: the wake-up stays.
    if (first) {
        output_.WakeAt(user.Seat.Until);
    }
    DropQuestionTo(user, *opponent);
    return true;
}

void Lobby::HandleResume(User& user, std::string_view arguments) {
    if (user.Named()) {
        return;
    }
    const ItemList items = ParseItems(arguments, ",", 0);
    const std::string name(TrimBlanks(items.GetItem(1)));
    const std::string token(TrimBlanks(items.GetItem(2)));
    const Clock::time_point now = now_();
    if (!failedResumes_.MayTry(user.Address, now)) {
        Send(user, "resumed", "");
        return;
    }
    User* seat = users_.FindByNick(name);
    if (seat != nullptr && seat != &user && seat->Status == UserStatus::Playing &&
        seat->Seat.Game && SameToken(seat->Seat.Token, token)) {
        RestoreSeat(user, *seat);
        user.NickAnswered = true;
        return;
    }
    log_.Write("resume refused for " + output_.LogName(user.Id));
    if (failedResumes_.Failed(user.Address, now)) {
        log_.Write("too many failed resumes from " + user.Address + ": its tries are refused for " +
                   WholeSeconds(std::chrono::duration<double>(FailedResumes::kWindow).count()) +
                   " s at most");
    }
    // No seat, and no name either: the program's own nick, which follows, names it, so
    // that a guess is heard of by nobody else.
    Send(user, "resumed", "");
}

void Lobby::RestoreSeat(User& fresh, User& seat) {
    const std::string nick = seat.Nick;
    const std::shared_ptr<KeptGame> game = seat.Seat.Game;
    const int index = seat.Seat.Index;
    const ConnectionId opponentId = seat.OpponentId;
    const MissedPlay missed = std::exchange(game->Missed[index], {});
    const bool wasAway = seat.Seat.Absent;
    if (!seat.Seat.Absent) {
        // The old connection is dead but we have not noticed yet: it goes now.
        output_.Close(seat.Id, CloseMode::Now, "seat taken back by a new connection");
    }
    users_.Remove(seat.Id);
    users_.SetNick(fresh, nick);
    fresh.Status = UserStatus::Playing;
    fresh.OpponentId = opponentId;
    fresh.Seat.Keeps = std::max(fresh.Seat.Keeps, 1);
    fresh.Seat.Game = game;
    fresh.Seat.Index = index;
    User* opponent = users_.Find(opponentId);
    if (opponent != nullptr) {
        opponent->OpponentId = fresh.Id;
    }
    const bool opponentHere = opponent != nullptr && !opponent->Seat.Absent;
    log_.Write("resume " + nick + " " + output_.LogName(fresh.Id));
    // No nickname notice: the name is the one the program asked for, and the lobby window
    // would write the notice after the lines of this answer.
    Send(fresh, "resumed", opponent != nullptr ? opponent->Nick : "");
    GiveToken(fresh);
    // A board transfer cut short is sent again by the program that holds the position.
    // Otherwise only the returning program is put right: the opponent's game data went on
    // into the kept game meanwhile, so the opponent's board is the kept one.
    const int sender = game->Keeper.TransferFrom();
    User* resender = sender == index ? &fresh : sender >= 0 && opponentHere ? opponent : nullptr;
    if (resender != nullptr && resender->Seat.Keeps) {
        Send(*resender, "board", "");
    } else if (wasAway && missed.Whole && !missed.Commands.empty()) {
        for (const std::string& arguments : missed.Commands) {
            Send(fresh, "play", arguments);
        }
    } else {
        SendKeptBoard(fresh);
    }
    const std::string back = nick + " is back.";
    Send(fresh, "sys", back);
    if (opponentHere) {
        Send(*opponent, "sys", back);
    }
}

void Lobby::RemoveAbsent(User& user) {
    const std::string nick = user.Nick;
    RefuseInvitationsTo(user);
    users_.Remove(user.Id);
    SendToNamed(FrameCommand(CommandText("removenick", nick)));
}

void Lobby::SendEnd(User& to, const std::string& leaver, const std::string& line) {
    if (line.empty()) {
        Send(to, "end", to.Nick + "," + leaver);
    } else if (to.Seat.Keeps >= 2) {
        // One line: the end carries it, in place of the Break line the program would write.
        Send(to, "end", to.Nick + "," + leaver + "," + line);
    } else {
        Send(to, "sys", line);
        Send(to, "end", to.Nick + "," + leaver);
    }
}

void Lobby::Expire() {
    const Clock::time_point now = now_();
    while (User* seat = users_.NextExpired(now)) {
        const std::string nick = seat->Nick;
        User* opponent = users_.Find(seat->OpponentId);
        if (opponent != nullptr) {
            log_.Write("game end " + opponent->Nick + " vs " + nick + ": " + nick +
                       " did not come back");
        }
        if (opponent != nullptr && !opponent->Seat.Absent) {
            SendEnd(*opponent, nick, nick + " did not come back; the game is over.");
            SetStatus(*opponent, UserStatus::InLobby);
            AnnounceFlag(*opponent);
        } else if (opponent != nullptr) {
            RemoveAbsent(*opponent);
        }
        RemoveAbsent(*seat);
    }
    if (const auto next = users_.NextExpiry()) {
        output_.WakeAt(*next);
    }
}

} // namespace dorvash::server
