// SPDX-License-Identifier: GPL-3.0-or-later
#include "TokenBucket.h"

#include <algorithm>

namespace dorvash::server {

// Keeps a token balance that is brought up to date on demand: TryTake and Spend first run Refill,
// which credits the time since last_, while TimeUntil works out the same credit without storing
// it. Spend may leave a debt, which has to be refilled before TryTake succeeds again.
TokenBucket::TokenBucket(double burst, double perSecond, Clock::time_point now)
    : burst_(burst), perSecond_(perSecond), tokens_(burst), last_(now) {}

Clock::duration TokenBucket::TimeUntil(double count, Clock::time_point now) const {
    const double elapsed = now > last_ ? std::chrono::duration<double>(now - last_).count() : 0.0;
    // With a burst of 10, 5 tokens a second and 2 there at `now`, a count of 20 is cut to 10, so 8
    // are missing and the wait is 1.6 s.
    const double missing =
        std::min(count, burst_) - std::min(burst_, tokens_ + elapsed * perSecond_);
    if (missing <= 0) {
        return Clock::duration::zero();
    }
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(missing / perSecond_));
}

void TokenBucket::Refill(Clock::time_point now) {
    // A clock that steps back (a test's or the fuzzer's) refills nothing.
    if (now > last_) {
        const double seconds = std::chrono::duration<double>(now - last_).count();
        tokens_ = std::min(burst_, tokens_ + seconds * perSecond_);
        last_ = now;
    }
}

Clock::duration TokenBucket::Spend(double count, Clock::time_point now) {
    Refill(now);
    tokens_ -= count;
    if (tokens_ >= 0) {
        return Clock::duration::zero();
    }
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(-tokens_ / perSecond_));
}

bool TokenBucket::TryTake(Clock::time_point now) {
    Refill(now);
    if (tokens_ < 1.0) {
        return false;
    }
    tokens_ -= 1.0;
    return true;
}

} // namespace dorvash::server
