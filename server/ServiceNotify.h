// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the server tells systemd when the unit is Type=notify: ready once it accepts
// connections, its status, stopping, and keep-alives for the unit's watchdog. Nothing when
// NOTIFY_SOCKET is not set (not started by systemd) or the build has no libsystemd.

#include <asio.hpp>

#include <chrono>
#include <string>

namespace dorvash::server {

class ServiceNotifier {
public:
    explicit ServiceNotifier(asio::io_context& io) : timer_(io) {}

    void Ready(const std::string& status);
    void Status(const std::string& status);
    void Stopping();
    // With WatchdogSec= in the unit, sends WATCHDOG=1 at half the period from the event loop,
    // so that a loop that no longer turns is restarted.
    void StartWatchdog();
    void StopWatchdog() { timer_.cancel(); }

private:
    void Beat(std::chrono::microseconds period);

    asio::steady_timer timer_;
};

} // namespace dorvash::server
