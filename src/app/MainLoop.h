// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's main loop: deliver the pending events, run one engine pass, and sleep in the
// event loop whenever the engine has nothing to do without a new event.

#include "engine/Engine.h"

namespace dorvash {

class frmMain;

// Runs passes until a pass leaves the game state at 0 or the window has closed.
void RunMainLoop(Engine& engine, frmMain& window);

// One pass after the pending events have been delivered, then the window's after-pass work;
// false when the loop should end.
bool RunOnePass(Engine& engine, frmMain& window);

} // namespace dorvash
