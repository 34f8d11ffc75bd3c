// SPDX-License-Identifier: GPL-3.0-or-later
#include "GameKeeper.h"

#include "NickRules.h"

#include "engine/PositionDigest.h"
#include "net/protocol/GameMessages.h"
#include "net/protocol/ItemParser.h"

#include <charconv>
#include <optional>
#include <tuple>
#include <utility>

namespace dorvash::server {

namespace {

// Digests kept for programs that report late.
constexpr std::size_t kDigestsKept = 32;
// A click leads to a few passes at most (pick, place, return decision, turn change).
constexpr int kPassesPerMessage = 64;

// Under Transfers::Judge: the board's own messages, and clicks while a board is held.
template <typename Pending>
bool TouchesTransfer(char head, const std::string& arguments, const Pending& pending) {
    switch (head) {
    case 'P':
    case 'J':
    case 'S':
    case 'T':
        return true;
    // Moves and returns are held up only while a board is pending; otherwise they go to Judge and
    // the kept game.
    case 'M':
    case 'R':
        return pending.has_value();
    case 'C': {
        const std::string word = FoldCase(TrimBlanks(arguments));
        return word == "board" || word == "play";
    }
    default:
        return false;
    }
}

bool IsSquareItem(const ItemList& items, int n) {
    const int16 value = ReadInt16(items.GetItem(n));
    return value >= 1 && value <= 8;
}

} // namespace

GameKeeper::GameKeeper() : engine_(game_, settings_, *this) {
    settings_.AnimateMoves = 0;
    engine_.NewGame();
}

int16 GameKeeper::SideOf(int seat) const {
    // Seat 0 is blue until swapped_ is set, then red; seat 1 is the reverse.
    return (seat == 0) != swapped_ ? kBlue : kRed;
}

// Cuts the data into messages and gives a verdict for each in order, so an earlier message already
// counts when the next is judged: a C(board) holds back an M that follows it in the same data. The
// result is never empty, since data without any message yields one refused entry.
std::vector<GameKeeper::Judged> GameKeeper::Take(int seat, std::string_view data,
                                                 Transfers transfers) {
    std::vector<Judged> judged;
    while (StartsWithGameHead(data)) {
        const std::string_view rest = data;
        const char head = data[0];
        const std::optional<std::string> arguments = PopGameArgs(data);
        if (!arguments) {
            judged.push_back({std::string(rest), "unfinished", {}, TransferEnd::None});
            return judged;
        }
        // PopGameArgs has taken the message off the front of `data`, so what `rest` has more than
        // `data` is exactly this message, as it was sent.
        std::string message(rest.substr(0, rest.size() - data.size()));
        if (transfers == Transfers::Judge && TouchesTransfer(head, *arguments, pending_)) {
            judged.push_back(JudgeHeld(seat, head, *arguments, std::move(message)));
            continue;
        }
        Judged verdict{std::move(message), Judge(seat, head, *arguments), {}, TransferEnd::None};
        // An empty refusal means accepted. Such a message is relayed unchanged, while a held one
        // gets its relay from JudgeHeld.
        if (verdict.Refusal.empty()) {
            verdict.Relay = {verdict.Message};
        }
        judged.push_back(std::move(verdict));
    }
    if (!data.empty() || judged.empty()) {
        judged.push_back({std::string(data), "not game data", {}, TransferEnd::None});
    }
    return judged;
}

// Returns the reason for a refusal, or an empty text when the message was accepted. Accepted moves
// and board messages have by then been carried out on the kept game.
std::string GameKeeper::Judge(int seat, char head, const std::string& arguments) {
    const ItemList items = ParseItems(arguments, ",", 0);
    switch (head) {
    case 'M':
    case 'R': {
        const int16 state = game_.GameState;
        const bool expected = head == 'M' ? state == kStatePickPiece || state == kStatePlacePiece
                                          : state == kStateReturnPiece;
        if (SideOf(seat) != game_.CurPlayer || !expected) {
            return "out of turn";
        }
        // An M has two items and an R four, but only the first two must be squares from 1 to 8.
        const int count = head == 'M' ? 2 : 4;
        if (items.ItemCount() != count || !IsSquareItem(items, 1) || !IsSquareItem(items, 2)) {
            return "unparsable";
        }
        return ChangesPosition(head, arguments) ? "" : "changes nothing";
    }
    case 'C': {
        const std::string word = FoldCase(TrimBlanks(arguments));
        if (word == "board") {
            transferFrom_ = seat;
        } else if (word == "play") {
            if (transferFrom_ != seat) {
                return "no board under way";
            }
            transferFrom_ = -1;
            // Both seats hold the same board from here, so their digests count moves from this
            // point and each may have a mismatch answered again.
            base_ = {moves_, moves_};
            mismatchAnswered_ = {};
        } else if (word != "swap") {
            return "changes nothing";
        }
        CarryOutGameMessage(head, arguments, game_, engine_, *this);
        Settle();
        return "";
    }
    case 'P':
    case 'J':
    case 'S':
    case 'T':
        // Records of a board are accepted only inside that seat's own transfer.
        if (transferFrom_ != seat) {
            return "no board under way";
        }
        CarryOutGameMessage(head, arguments, game_, engine_, *this);
        return "";
    case 'X':
        return "";
    default:
        return "not sent by programs";
    }
}

// Collects a board without touching the kept game. A verdict with neither refusal nor relay means
// the message is being held; only the closing C(play) decides what becomes of them all.
GameKeeper::Judged GameKeeper::JudgeHeld(int seat, char head, const std::string& arguments,
                                         std::string message) {
    Judged verdict{std::move(message), {}, {}, TransferEnd::None};
    if (head == 'M' || head == 'R') {
        // TouchesTransfer sends M and R here only while a board is pending, so pending_ is set.
        verdict.Refusal = pending_->Complete ? "board awaits consent" : "board under way";
        return verdict;
    }
    const std::string word = head == 'C' ? FoldCase(TrimBlanks(arguments)) : std::string();
    if (word == "board") {
        // A new transfer replaces one that had not ended or was still in question.
        pending_ = PendingTransfer{seat, {verdict.Message}, {}, false};
        return verdict;
    }
    // Records count only from the seat that began the board and only before its C(play); after
    // that a new C(board) is needed.
    if (!pending_ || pending_->Seat != seat || pending_->Complete) {
        verdict.Refusal = "no board under way";
        return verdict;
    }
    pending_->Messages.push_back(verdict.Message);
    if (word != "play") {
        pending_->Check.Add(head, arguments);
        return verdict;
    }
    // One problem in any record drops the whole board, and the kept game stays as it was.
    verdict.Refusal = pending_->Check.Problem();
    if (!verdict.Refusal.empty()) {
        pending_.reset();
        verdict.End = TransferEnd::Refused;
    } else if (const Game& position = pending_->Check.Position();
               IsStartPosition(position) || SamePosition(position, game_)) {
        // A new game, or the position both boards hold already: nothing to agree to.
        verdict.Relay = TakePending();
    } else {
        pending_->Complete = true;
        verdict.End = TransferEnd::AwaitsConsent;
    }
    return verdict;
}

// Plays the held messages into the kept game in the order they came and returns them for relaying.
// The caller must have made sure that pending_ is set. Judge's answers are not looked at, since
// both callers come here only after the board's check found no problem.
std::vector<std::string> GameKeeper::TakePending() {
    // Moved out and reset before the replay, so a reference into the pending board, such as
    // JudgeHeld's `position`, must not be used after this call.
    const PendingTransfer transfer = std::move(*pending_);
    pending_.reset();
    for (const std::string& message : transfer.Messages) {
        std::string_view data = message;
        if (const std::optional<std::string> arguments = PopGameArgs(data)) {
            Judge(transfer.Seat, message[0], *arguments);
        }
    }
    return transfer.Messages;
}

// An empty result means either that consent was denied or that no complete board was waiting; a
// board still being sent is left alone.
std::vector<std::string> GameKeeper::Consent(bool agreed) {
    if (!pending_ || !pending_->Complete) {
        return {};
    }
    if (agreed) {
        return TakePending();
    }
    pending_.reset();
    return {};
}

bool GameKeeper::ChangesPosition(char head, const std::string& arguments) {
    // The engine leaves the moved piece selected after a move, and a refused pick clears
    // that: the selection counts only while a piece is picked.
    const auto state = [this] {
        const int16 picked = game_.GameState == kStatePlacePiece ? game_.SelPiece : 0;
        // make_tuple copies the pieces and the jail, so `before` keeps the old board while the
        // engine alters game_. With references the comparison would set the game against itself
        // and find no change.
        return std::make_tuple(game_.Pieces, game_.Jail, game_.CurPlayer, game_.GameState, picked,
                               game_.History.size());
    };
    const auto before = state();
    // The message is truly carried out, not tried on a copy, so calling this twice would play it
    // twice.
    CarryOutGameMessage(head, arguments, game_, engine_, *this);
    Settle();
    return before != state();
}

void GameKeeper::Settle() {
    // The limit ends the loop even if the engine still has work pending.
    for (int pass = 0; pass < kPassesPerMessage && engine_.HasPendingWork(); ++pass) {
        engine_.RunPass();
    }
}

void GameKeeper::MoveCompleted() {
    ++moves_;
    // A new move gives each seat one mismatch answer again.
    mismatchAnswered_ = {};
    digests_[moves_] = PositionDigestText(game_);
    // After the 33rd digest the one at begin() goes, which is the oldest only as long as digests_
    // is ordered by move number.
    while (digests_.size() > kDigestsKept) {
        digests_.erase(digests_.begin());
    }
}

GameKeeper::DigestCheck GameKeeper::CheckDigest(int seat, std::string_view arguments) const {
    if (pending_ && pending_->Seat == seat) {
        // Its program already shows the board it sent; the kept game does not yet.
        return DigestCheck::Unknown;
    }
    const ItemList items = ParseItems(arguments, ",", 0);
    const std::string count = std::string(TrimBlanks(items.GetItem(1)));
    std::uint64_t moves = 0;
    const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), moves);
    // The whole item must be a number above zero: "3x", an empty text or one too large for 64 bits
    // proves nothing either way.
    if (error != std::errc() || end != count.data() + count.size() || moves == 0) {
        return DigestCheck::Unknown;
    }
    // A program counts from the last board it was given. With a base of 12, its move 3 is move 15
    // here: if only 14 are known that is a mismatch, otherwise the digest kept for 15 decides.
    const std::uint64_t at = base_[seat] + moves;
    // The program's own move cannot reach us after its digest, so a count beyond ours is a
    // move we never saw.
    if (at > moves_) {
        return DigestCheck::Mismatch;
    }
    const auto known = digests_.find(at);
    // With 50 moves made, digests 19 to 50 are left, so a report on move 18 cannot be judged.
    if (known == digests_.end()) {
        return DigestCheck::Unknown;
    }
    return known->second == TrimBlanks(items.GetItem(2)) ? DigestCheck::Match
                                                         : DigestCheck::Mismatch;
}

bool GameKeeper::AnswersMismatch(int seat) {
    // True on the first call for a seat, then false until a move is completed or a board ends.
    return !std::exchange(mismatchAnswered_[seat], true);
}

std::vector<std::string> GameKeeper::Board(int seat) {
    if (pending_ && pending_->Seat == seat) {
        // The seat is put back on the kept position: what it sent is void.
        pending_.reset();
    }
    if (TransferUnderWay()) {
        // A transfer cut short: what has come of it is the position now, for both seats.
        transferFrom_ = -1;
        engine_.SetGameState(kStateBoardReceived);
        Settle();
        base_ = {moves_, moves_};
    }
    // Position gives nothing only while a transfer is under way, and any such transfer has just
    // been ended above.
    return *Position(seat);
}

std::optional<std::vector<std::string>> GameKeeper::Position(int seat) {
    if (TransferUnderWay()) {
        return std::nullopt;
    }
    std::vector<std::string> board = BoardMessages(game_);
    // A board alone does not tell which piece is picked, so the pick is added as a click on its
    // square.
    if (game_.GameState == kStatePlacePiece) {
        board.push_back("M(" + std::to_string(game_.SelX) + ", " + std::to_string(game_.SelY) +
                        ")");
    } else if (game_.GameState == kStateReturnPiece || game_.GameState == kStateAllowReturn) {
        board.push_back("A(" + std::to_string(game_.CapturedPiece) + ")");
    }
    // From here this seat's digest counts start at zero, so its next move is reported as 1. Asking
    // for a position is therefore no mere reading: the board must really be sent to that seat.
    base_[seat] = moves_;
    return board;
}

} // namespace dorvash::server
