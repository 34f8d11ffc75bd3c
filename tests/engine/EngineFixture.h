// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Drives the engine the way the program does: board releases recorded by the mouse
// handler, then main-loop passes until the engine has nothing left to do.

#include "engine/Engine.h"
#include "support/FakeEngineHost.h"

#include <gtest/gtest.h>

#include <string>

namespace dorvash::testing {

struct Sq {
    int16 X;
    int16 Y;
};

// A piece by slot on a square, for positions built by hand.
struct At {
    int16 Slot;
    int16 X;
    int16 Y;
};

// Slots of the first piece of each kind and side.
inline constexpr int16 kBlueMaster = 1, kBlueOfficer = 4, kBluePawn = 8;
inline constexpr int16 kRedMaster = 14, kRedOfficer = 17, kRedPawn = 21;

class EngineFixture : public ::testing::Test {
protected:
    Game game;
    Settings settings;
    FakeEngineHost host;
    Engine engine{game, settings, host};

    // A fresh game on the given board, host records cleared of the start-up noise.
    void Start(int16 board = 1) {
        settings.GameBoard = board;
        engine.NewGame();
        ForgetHostRecords();
    }

    void ForgetHostRecords() {
        host.Notices.clear();
        host.Beeps = 0;
        host.Animations.clear();
        host.GameData.clear();
        host.Draws = 0;
    }

    // A left release in the middle of square (x, y) of the default 256-pixel board.
    void Release(int16 x, int16 y) {
        engine.BoardMouseUp(MouseButton::Left, (x - 1) * 32 + 16, (y - 1) * 32 + 16);
    }

    // Runs passes while the engine has work that needs no new event; bounded.
    void Settle() {
        for (int i = 0; i < 20 && engine.HasPendingWork(); ++i) {
            engine.RunPass();
        }
        ASSERT_FALSE(engine.HasPendingWork()) << "the engine kept finding work";
    }

    void Click(int16 x, int16 y) {
        Release(x, y);
        Settle();
    }

    void Move(Sq from, Sq to) {
        Click(from.X, from.Y);
        Click(to.X, to.Y);
    }

    // Takes a piece off the board without a move, for positions built by hand.
    void Park(int16 slot) {
        engine.SetPiecePosition(slot, ToFixed(20 + slot), ToFixed(20), 20 + slot, 20);
    }

    void Put(int16 slot, int16 x, int16 y) {
        engine.SetPiecePosition(slot, ToFixed(x), ToFixed(y), x, y);
    }

    // All pieces parked except those the test puts back.
    void EmptyBoard() {
        for (int16 i = 1; i <= kPieceSlots; ++i) {
            Park(i);
        }
    }

    // A new game with only the listed pieces on the board, Blue to move.
    template <typename Pieces> void Position(const Pieces& pieces) {
        Start();
        EmptyBoard();
        for (const At& a : pieces) {
            Put(a.Slot, a.X, a.Y);
        }
    }
    void Position(std::initializer_list<At> pieces) { Position<std::initializer_list<At>>(pieces); }

    // Hands the turn to a side the way the network's "T(" message does.
    void GiveTurnTo(int16 side) {
        engine.SetPlayer(side);
        ForgetHostRecords();
    }

    std::string LastNotice() const { return host.Notices.empty() ? "" : host.Notices.back(); }

    Sq SquareOf(int16 slot) const {
        const PieceRec& p = game.Pieces[slot];
        return {static_cast<int16>(p.X / kFixedScale), static_cast<int16>(p.Y / kFixedScale)};
    }
};

inline bool operator==(Sq a, Sq b) {
    return a.X == b.X && a.Y == b.Y;
}
inline std::ostream& operator<<(std::ostream& os, Sq s) {
    return os << "(" << s.X << ", " << s.Y << ")";
}

} // namespace dorvash::testing
