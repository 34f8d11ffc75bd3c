// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A short fingerprint of a position: the pieces, the jail and the side to move. Two boards
// with the same digest hold the same position; programs and the lobby server compare it
// after every move.

#include "GameState.h"

#include <cstdint>
#include <string>

namespace dorvash {

// FNV-1a over Side, Kind, X and Y of every piece slot 1..26, the jail's length and its
// records in order, and CurPlayer. Selection, history and animation fields are left out.
std::uint64_t PositionDigest(const Game& game);
// The digest as 16 lower-case hexadecimal digits, as it travels on the wire.
std::string PositionDigestText(const Game& game);

} // namespace dorvash
