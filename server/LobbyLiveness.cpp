// SPDX-License-Identifier: GPL-3.0-or-later
// Version 2 of kept games: the keep-alive that tells a silent drop from a quiet player.
#include "Lobby.h"
#include "net/protocol/KeptGames.h"

#include <chrono>
#include <cmath>
#include <utility>

namespace dorvash::server {

namespace {

long long Milliseconds(double seconds) {
    return std::llround(seconds * 1000);
}

} // namespace

void Lobby::StartKeepAlive(User& user) {
    // Announced once: a second keep(2) changes nothing.
    if (std::exchange(user.KeptAlive, true)) {
        return;
    }
    const long long ping = Milliseconds(limits_.PingSeconds);
    const long long silent = Milliseconds(limits_.SilentSeconds);
    Send(user, "alive", std::to_string(ping) + "," + std::to_string(silent));
    output_.KeepAlive(user.Id, std::chrono::milliseconds(ping), std::chrono::milliseconds(silent));
}

} // namespace dorvash::server
