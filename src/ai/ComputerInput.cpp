#include "ai/ComputerInput.h"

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

} // namespace dorvash::ai
