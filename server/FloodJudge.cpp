// SPDX-License-Identifier: GPL-3.0-or-later
#include "FloodJudge.h"

#include <algorithm>

namespace dorvash::server {

void FloodJudge::CaughtUp(Clock::time_point now) {
    since_ = now;
    spent_ = 0;
    bytes_ = 0;
    overSince_.reset();
}

void FloodJudge::Handled(std::size_t bytes, bool spent) {
    bytes_ += static_cast<double>(bytes);
    spent_ += spent ? 1 : 0;
}

Clock::duration FloodJudge::Over(Clock::time_point now, std::size_t waitingBytes, double burst,
                                 double perSecond) {
    const double elapsed = std::max(0.0, std::chrono::duration<double>(now - since_).count());
    // With 20 commands in 400 bytes so far, 100 waiting bytes count as 100 * 20 / 400 = 5 more.
    // Before any input is handled there is no such ratio, and what waits counts as nothing.
    const double waiting = bytes_ > 0 ? static_cast<double>(waitingBytes) * spent_ / bytes_ : 0;
    if (spent_ + waiting <= burst + perSecond * elapsed) {
        overSince_.reset();
        return Clock::duration::zero();
    }
    // The first call over budget returns zero, and later ones the time since then, until a call
    // within budget or CaughtUp clears it.
    if (!overSince_) {
        overSince_ = now;
    }
    return now - *overSince_;
}

} // namespace dorvash::server
