// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the lobby keeps about a pairing's game and about each seat of it.

#include "GameKeeper.h"
#include "TokenBucket.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace dorvash::server {

struct KeptGame {
    GameKeeper Keeper;
};

// A user's part in the kept-games extension.
struct SeatState {
    // The version of the extension the program announced after the greeting (keep(N)), at
    // most the server's own; 0 when it announced none.
    int Keeps = 0;
    // Playing: the game of the pairing, shared with the opponent, and this user's seat in it.
    std::shared_ptr<KeptGame> Game;
    int Index = 0;
    // Playing and announced: the token that brings this seat back; empty otherwise.
    std::string Token;
    // The connection has gone; the seat waits for its return until `Until`.
    bool Absent = false;
    Clock::time_point Until{};
};

} // namespace dorvash::server
