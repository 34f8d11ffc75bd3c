// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether a client whose input is held back sends over its rate, or only has a backlog that
// the server's own stall left. Since it was last caught up (all it had sent was handled) it
// may have sent its burst and the rate for every second since, however late the server read
// it; it is over its budget while what it has sent since, handled or still waiting, is more.

#include "TokenBucket.h"

#include <cstddef>
#include <optional>

namespace dorvash::server {

class FloodJudge {
public:
    explicit FloodJudge(Clock::time_point now) : since_(now) {}

    // Everything the client sent has been handled.
    void CaughtUp(Clock::time_point now);
    // A piece of input handled, and whether it was a command that took a token.
    void Handled(std::size_t bytes, bool spent);
    // How long the client has been over its budget at `now` (zero while it is not), with
    // `waitingBytes` of its input not handled yet. The waiting commands are counted at the
    // client's own bytes per command so far.
    Clock::duration Over(Clock::time_point now, std::size_t waitingBytes, double burst,
                         double perSecond);

private:
    Clock::time_point since_;
    double spent_ = 0;
    double bytes_ = 0;
    std::optional<Clock::time_point> overSince_;
};

} // namespace dorvash::server
