#pragma once
// The computer's move as opponent input: its pick and place squares as clicks on the
// opponent input queues, and its return as a return record, exactly as a remote user's
// M( and R( messages become queue items.

#include "ai/MoveGen.h"
#include "engine/GameState.h"

namespace dorvash::ai {

// Appends the pick and the place click of `move`.
void QueueClicks(Game& game, const Move& move);

// Appends the return record of `move` for the side to move, naming the jail slot the engine
// itself would choose. False (nothing appended) when the move earns no return or the jail
// holds no matching record.
bool QueueReturn(Game& game, const Move& move);

} // namespace dorvash::ai
