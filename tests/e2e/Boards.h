// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Comparing the two players' games in the end-to-end tests.

#include "Player.h"
#include "engine/GameState.h"

#include <QString>

#include <tuple>

namespace dorvash::testing {

// The parts of a piece record that make up the position (the animation fields do not).
inline auto Position(const PieceRec& rec) {
    return std::tuple(rec.Kind, rec.Side, rec.X, rec.Y, rec.PrevX, rec.PrevY, rec.MaxMove,
                      rec.MaxDiag, rec.CtlMaxMove, rec.CtlMaxDiag);
}

inline QString BoardDifference(const Game& a, const Game& b) {
    for (int slot = 1; slot <= kPieceSlots; ++slot) {
        if (Position(a.Pieces[slot]) != Position(b.Pieces[slot])) {
            return QStringLiteral("piece %1 differs").arg(slot);
        }
    }
    if (a.Jail.size() != b.Jail.size()) {
        return QStringLiteral("jail sizes %1 and %2").arg(a.Jail.size()).arg(b.Jail.size());
    }
    for (std::size_t slot = 0; slot < a.Jail.size(); ++slot) {
        if (Position(a.Jail[slot]) != Position(b.Jail[slot])) {
            return QStringLiteral("jail slot %1 differs").arg(slot);
        }
    }
    if (a.CurPlayer != b.CurPlayer) {
        return QStringLiteral("side to move %1 and %2").arg(a.CurPlayer).arg(b.CurPlayer);
    }
    if (a.History != b.History) {
        return QStringLiteral("histories differ");
    }
    if (a.GameState != b.GameState || a.SelPiece != b.SelPiece) {
        return QStringLiteral("states %1 and %2, selections %3 and %4")
            .arg(a.GameState)
            .arg(b.GameState)
            .arg(a.SelPiece)
            .arg(b.SelPiece);
    }
    return {};
}

// Both players settled: nothing queued, nothing pending, the same position.
inline bool Settled(Player& a, Player& b) {
    return a.game.NetClickX.empty() && b.game.NetClickX.empty() && !a.engine().HasPendingWork() &&
           !b.engine().HasPendingWork() && BoardDifference(a.game, b.game).isEmpty();
}

// One click by `mover`, replayed on the other board through the server; "" when both
// boards agree afterwards, else what differs.
inline QString Play(Player& mover, Player& other, int column, int row) {
    mover.Click(column, row);
    if (RunUntil({&mover, &other}, [&] { return Settled(mover, other); })) {
        return {};
    }
    return QStringLiteral("after the click on (%1, %2): %3")
        .arg(column)
        .arg(row)
        .arg(BoardDifference(mover.game, other.game));
}

} // namespace dorvash::testing
