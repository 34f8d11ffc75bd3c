// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the lobby keeps about a pairing's game and about each seat of it.

#include "GameKeeper.h"
#include "TokenBucket.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dorvash::server {

// The time in which a seat may drop ServerLimits::ResumeDrops times.
inline constexpr Clock::duration kDropWindow = std::chrono::minutes(5);
// Game data kept for a seat that is away, at most.
inline constexpr std::size_t kMissedBytes = 64 * 1024;

// What a seat whose program is away has missed, sent to it in order when it comes back:
// the position it left, then the opponent's game data since, each the arguments of one
// play command. Empty while nothing came: the kept board is then the position it left.
struct MissedPlay {
    std::vector<std::string> Commands;
    std::size_t Bytes = 0;
    // False when the position could not be taken (a board transfer was under way) or too
    // much came meanwhile: the position as it is then goes instead.
    bool Whole = false;
};

struct KeptGame {
    GameKeeper Keeper;
    std::array<MissedPlay, 2> Missed;
    // When each seat's connection dropped, within the latest kDropWindow.
    std::array<std::vector<Clock::time_point>, 2> Drops;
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
    // Why the game ends when this connection goes without its seat being held; empty for
    // an ordinary leave.
    std::string EndLine;
};

} // namespace dorvash::server
