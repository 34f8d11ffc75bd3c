// SPDX-License-Identifier: GPL-3.0-or-later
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

// Appends the return the computer makes now that the engine waits for it: the one `planned`
// with its move (null: none was), else the best square for the kind the engine names, for a
// return the search did not plan (the side was handed over mid-move). The window and the
// tournament tool both go this way, so the tool measures the player the user meets.
bool QueueComputerReturn(Game& game, const Move* planned);

} // namespace dorvash::ai
