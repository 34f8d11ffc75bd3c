// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServiceNotify.h"

#ifdef DORVASH_WITH_SYSTEMD
#include <systemd/sd-daemon.h>
#endif

namespace dorvash::server {

namespace {

// Passes state lines to systemd through sd_notify and, once StartWatchdog has run, keeps the
// watchdog fed by a timer that rearms itself until it is cancelled.
void Notify([[maybe_unused]] const std::string& state) {
#ifdef DORVASH_WITH_SYSTEMD
    // The 0 leaves NOTIFY_SOCKET in the environment, so that later calls still find it.
    sd_notify(0, state.c_str());
#endif
}

} // namespace

void ServiceNotifier::Ready(const std::string& status) {
    Notify("READY=1\nSTATUS=" + status);
}

void ServiceNotifier::Status(const std::string& status) {
    Notify("STATUS=" + status);
}

void ServiceNotifier::Stopping() {
    StopWatchdog();
    Notify("STOPPING=1");
}

void ServiceNotifier::StartWatchdog() {
#ifdef DORVASH_WITH_SYSTEMD
    uint64_t usec = 0;
    if (sd_watchdog_enabled(0, &usec) > 0 && usec > 0) {
        Beat(std::chrono::microseconds(usec / 2));
    }
#endif
}

void ServiceNotifier::Beat(std::chrono::microseconds period) {
    Notify("WATCHDOG=1");
    timer_.expires_after(period);
    timer_.async_wait([this, period](const asio::error_code& error) {
        // A wait cancelled while pending completes with an error, which ends the chain of beats.
        if (!error) {
            Beat(period);
        }
    });
}

} // namespace dorvash::server
