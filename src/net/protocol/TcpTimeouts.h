// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Bounds how long a TCP connection hides a silent drop, and how long it sits out a short one.

#include <chrono>

namespace dorvash {

enum class RetransmitCap {
    // TCP_RTO_MAX_MS: no retransmission waits longer than kMaxRetransmitWait.
    MaxWait,
    // An older kernel: TCP_THIN_LINEAR_TIMEOUTS, the first few waits do not double.
    ThinLinear,
    None,
};

// A lost segment is sent again at least this often, so that data sent into a hole arrives
// within about this long once the path is back (the default doubling reaches 12.8 s and more).
inline constexpr std::chrono::milliseconds kMaxRetransmitWait{1000};

// On the socket `fd`: output left unacknowledged for `unacknowledged` drops the connection
// (TCP_USER_TIMEOUT; the retransmission cap would shorten TCP's own give-up time otherwise),
// and retransmissions are capped as the kernel allows. Returns the cap that took.
RetransmitCap BoundSilentDrops(int fd, std::chrono::milliseconds unacknowledged);

} // namespace dorvash
