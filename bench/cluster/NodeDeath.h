// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A node dies under a kept game: both players, on the node that is killed, come back
// through a proxy on another node with resume, and play on.

#include "LobbyNodes.h"

#include <string>
#include <vector>

namespace dorvash::bench {

struct DeathRound {
    // Seconds from the kill until both seats were back, and until the next move had been
    // relayed to the opponent.
    double resumed = 0;
    double playing = 0;
    // Connections both players made until their seats were back.
    int attempts = 0;
};

struct DeathFigures {
    std::vector<DeathRound> rounds;
    std::string error;
};

// `kills` rounds on `nodes` (a cluster): a fresh pair each round, through a proxy in
// front of the nodes, on the node the proxy picks; that node is killed with SIGKILL, and
// started again after the round.
DeathFigures MeasureNodeDeath(LobbyNodes& nodes, int kills);

} // namespace dorvash::bench
