// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The click path as the reference for the move generator: what the real engine accepts,
// found by trying every pick square, every place square and every return square through the
// mouse handler and the main-loop pass; and moves played the same way.

#include "ai/MoveGen.h"
#include "engine/Engine.h"
#include "support/FakeEngineHost.h"

#include <map>
#include <set>
#include <utility>

namespace dorvash::testing {

using ai::Move;
using ai::Square;

// A pick and place pair, and what may follow it: {0, kNoSquare} for no return, else every
// (kind, square) a return may take.
using Placement = std::pair<Square, Square>;
using ReturnChoice = std::pair<int, Square>;
using MoveTable = std::map<Placement, std::set<ReturnChoice>>;

// An engine over a copy of a game, with a silent host.
struct EngineCopy {
    Game game;
    FakeEngineHost host;
    Engine engine;
    EngineCopy(const Game& g, const Settings& settings) : game(g), engine(game, settings, host) {}

    void Release(Square sq) {
        engine.BoardMouseUp(MouseButton::Left, (ai::ColumnOf(sq) - 1) * 32 + 16,
                            (ai::RowOf(sq) - 1) * 32 + 16);
    }
    void Settle() {
        for (int i = 0; i < 20 && engine.HasPendingWork(); ++i) {
            engine.RunPass();
        }
    }
};

inline MoveTable ClickPathMoves(const Game& game, const Settings& settings) {
    MoveTable table;
    for (Square pick = 0; pick < 64; ++pick) {
        EngineCopy picked(game, settings);
        picked.Release(pick);
        picked.Settle();
        if (picked.game.GameState != kStatePlacePiece) {
            continue;
        }
        for (Square place = 0; place < 64; ++place) {
            EngineCopy placed(picked.game, settings);
            const std::size_t lines = placed.game.History.size();
            placed.Release(place);
            placed.engine.RunPass(); // the place click; a winning capture ends here
            if (placed.game.History.size() == lines) {
                continue; // refused, or the selection dropped
            }
            std::set<ReturnChoice>& choices = table[{pick, place}];
            if (placed.game.GameState != kStateAllowReturn) {
                choices.insert({0, ai::kNoSquare});
                continue;
            }
            // The return decision, with both answers of the return dialog.
            for (const int16 answer : {int16{1}, int16{2}}) {
                EngineCopy decided(placed.game, settings);
                decided.host.ReturnAnswer = answer;
                decided.engine.RunPass();
                if (decided.game.GameState != kStateReturnPiece) {
                    choices.insert({0, ai::kNoSquare});
                    continue;
                }
                for (Square sq = 0; sq < 64; ++sq) {
                    EngineCopy returned(decided.game, settings);
                    returned.Release(sq);
                    returned.Settle();
                    if (returned.game.History.size() == lines + 2) {
                        choices.insert({decided.game.ReturnKind, sq});
                    }
                }
            }
        }
    }
    return table;
}

inline MoveTable GeneratorMoves(const ai::Position& pos) {
    ai::MoveList moves;
    ai::GenerateMoves(pos, moves);
    MoveTable table;
    for (const Move& m : moves) {
        table[{m.From, m.To}].insert({m.ReturnKind, m.ReturnTo});
    }
    return table;
}

// Plays `move` with board clicks as a user at the machine would, answering the return
// dialog with the move's return kind. False when the engine did not carry it out.
inline bool PlayByClicks(Engine& engine, FakeEngineHost& host, const Move& move) {
    Game& game = engine.State();
    const std::size_t lines = game.History.size();
    const auto click = [&](Square sq) {
        engine.BoardMouseUp(MouseButton::Left, (ai::ColumnOf(sq) - 1) * 32 + 16,
                            (ai::RowOf(sq) - 1) * 32 + 16);
        for (int i = 0; i < 20 && engine.HasPendingWork(); ++i) {
            engine.RunPass();
        }
    };
    host.ReturnAnswer = move.ReturnKind == kOfficer ? 2 : 1;
    click(move.From);
    click(move.To);
    if (move.ReturnKind != 0) {
        if (game.GameState != kStateReturnPiece || game.ReturnKind != move.ReturnKind) {
            return false;
        }
        click(move.ReturnTo);
    }
    return game.History.size() == lines + (move.ReturnKind != 0 ? 2 : 1);
}

} // namespace dorvash::testing
