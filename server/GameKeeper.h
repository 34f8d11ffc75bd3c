// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game of one pairing as the server keeps it: the programs' own rules engine and game
// data reader, fed with every board transfer, click and return that passes between the two
// seats. It judges each message before it is relayed, keeps the digest of the position
// after every move, and writes the authoritative board when a program has to be put right.

#include "engine/Engine.h"
#include "engine/GameState.h"
#include "engine/Settings.h"
#include "net/protocol/GameData.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dorvash::server {

class GameKeeper : private EngineHost, private GameDataEffects {
public:
    // Seat 0 invited and plays Blue until a swap; seat 1 accepted and plays Red. The game
    // starts as a new game, as the accepting program's does.
    GameKeeper();
    GameKeeper(const GameKeeper&) = delete;
    GameKeeper& operator=(const GameKeeper&) = delete;

    // One message of a play command and what the keeper made of it.
    struct Judged {
        std::string Message;
        // Empty when the message was carried out and may be relayed; else why not.
        std::string Refusal;
    };
    // Cuts the game data of one play command from `seat` into messages, judges each and
    // carries out those that pass. Text that is not a message comes back refused.
    std::vector<Judged> Take(int seat, std::string_view data);

    // The side seat 0 or 1 plays now.
    int16 SideOf(int seat) const;

    enum class DigestCheck { Match, Mismatch, Unknown };
    // digest(MOVES,HEX) from `seat`: MOVES counts the moves since that seat's last board.
    DigestCheck CheckDigest(int seat, std::string_view arguments) const;
    // Whether a mismatch of `seat` is to be answered with a board: once, until a move is
    // made or a board transfer ends, however many digests come meanwhile.
    bool AnswersMismatch(int seat);

    // The whole position as game-data messages, each for its own play command: the board
    // transfer, then what the turn is in the middle of (a picked piece, a pending return).
    // The seat's move count starts again.
    std::vector<std::string> Board(int seat);
    // The same without ending a transfer under way, for a seat whose program has gone:
    // nothing while a transfer is under way.
    std::optional<std::vector<std::string>> Position(int seat);

    // The seat whose board transfer has begun and not ended, or -1.
    int TransferFrom() const { return transferFrom_; }
    bool TransferUnderWay() const {
        return transferFrom_ >= 0 || game_.GameState == kStateGetBoard;
    }

    const Game& State() const { return game_; }
    std::uint64_t Moves() const { return moves_; }

private:
    std::string Judge(int seat, char head, const std::string& arguments);
    // Carries out one click or return and reports whether anything changed.
    bool ChangesPosition(char head, const std::string& arguments);
    void Settle();

    // --- EngineHost: the server has no screen; the return choice comes with the return.
    void SetMoveStatus(const std::string&) override {}
    void SetCurPlayerLabel(const std::string&, Colour) override {}
    void SetMessage(const std::string&) override {}
    void Beep() override {}
    void ShowSelection(bool) override {}
    void PlaceSelection(int, int, int, int) override {}
    void SetBoardPointer(BoardPointer) override {}
    PixelSize BoardInnerSize() const override { return {}; }
    void DrawBoard() override {}
    void AnimateMove(int16, int16, int16) override {}
    void MarkZoneSquare(int16, int16, int16) override {}
    int16 AskReturnChoice(int16) override { return 1; }
    void HistoryAdded(const std::string&) override {}
    void HistoryCleared() override {}
    void SetCaption(const std::string&) override {}
    void SendGameData(const std::string&) override {}
    void SendBoard() override {}
    void SendRawText(const std::string&) override {}
    std::string LocalNickName() const override { return {}; }
    bool FileExists(const std::string&) const override { return false; }
    void PlaySound(const std::string&) override {}
    void WriteGameLog() override {}
    void MoveCompleted() override;

    // --- GameDataEffects
    void PrivateText(const std::string&) override {}
    void SwapSides() override { swapped_ = !swapped_; }

    Game game_;
    Settings settings_;
    Engine engine_;
    bool swapped_ = false;
    // The seat whose board transfer is under way, or -1.
    int transferFrom_ = -1;
    // Moves completed in this pairing, and the count at each seat's last board.
    std::uint64_t moves_ = 0;
    std::array<std::uint64_t, 2> base_{};
    // The digest after each of the latest moves.
    std::map<std::uint64_t, std::string> digests_;
    // The seat got a board for a mismatch since the position last changed.
    std::array<bool, 2> mismatchAnswered_{};
};

} // namespace dorvash::server
