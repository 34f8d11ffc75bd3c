// SPDX-License-Identifier: GPL-3.0-or-later
#include "ai/ComputerInput.h"

#include "ai/Levels.h"

#include <string>

namespace dorvash::ai {

namespace {

void Append(InputQueue& queue, int item) {
    queue += std::to_string(item);
    queue += '|';
}

} // namespace

void QueueClicks(Game& game, const Move& move) {
    for (const Square sq : {move.From, move.To}) {
        Append(game.NetClickX, ColumnOf(sq));
        Append(game.NetClickY, RowOf(sq));
    }
}

bool QueueReturn(Game& game, const Move& move) {
    if (move.ReturnKind == 0) {
        return false;
    }
    // The lowest jail slot of that kind, as the return decision picks it.
    int slot = 0;
    for (int j = 1; j <= game.JailCount() && slot == 0; ++j) {
        if (game.Jail[j].Side == game.CurPlayer && game.Jail[j].Kind == move.ReturnKind) {
            slot = j;
        }
    }
    if (slot == 0) {
        return false;
    }
    Append(game.NetClickX, 0);
    Append(game.NetClickY, 0);
    Append(game.NetClickX, ColumnOf(move.ReturnTo));
    Append(game.NetClickY, RowOf(move.ReturnTo));
    Append(game.NetReturnKind, move.ReturnKind);
    Append(game.NetReturnSlot, slot);
    game.NetReturnName += move.ReturnKind == kPawn ? "Pawn|" : "Officer|";
    return true;
}

bool QueueComputerReturn(Game& game, const Move* planned) {
    // The return record names its own kind: the engine's default of a Pawn, which it sets
    // for a choice the computer makes, does not override the planned Officer.
    if (planned != nullptr && QueueReturn(game, *planned)) {
        return true;
    }
    Position pos;
    if (!PositionFromGame(game, pos)) {
        return false;
    }
    Move move;
    move.ReturnKind = static_cast<std::int8_t>(game.ReturnKind);
    move.ReturnTo = ChooseReturnSquare(pos, game.ReturnKind);
    return move.ReturnTo != kNoSquare && QueueReturn(game, move);
}

} // namespace dorvash::ai
