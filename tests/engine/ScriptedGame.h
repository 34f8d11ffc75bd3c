// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A complete hot-seat game on the Imperial Board, as board clicks: Blue wins by taking the
// third Red Master while a Blue Pawn waits in the jail. It has controlled captures by both
// sides, three returns to play and a capture of a piece just returned.

#include "engine/GameState.h"

#include <array>

namespace dorvash::testing {

struct ScriptClick {
    int16 X;
    int16 Y;
};

inline constexpr std::array<ScriptClick, 29> kScriptedGame{{
    {6, 5}, {5, 4}, {6, 3}, {5, 4}, {4, 5}, {3, 4}, {3, 4}, {3, 6}, {5, 6}, {5, 4},
    {5, 3}, {6, 4}, {5, 4}, {5, 2}, {5, 3}, {5, 2}, {5, 3}, {5, 3}, {5, 1}, {1, 4},
    {2, 3}, {1, 4}, {5, 1}, {4, 1}, {1, 5}, {1, 4}, {1, 5}, {4, 1}, {3, 1},
}};

} // namespace dorvash::testing
