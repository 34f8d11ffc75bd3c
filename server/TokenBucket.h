// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Flood control: a connection spends one token per message; tokens come back at a steady
// rate up to the burst size.

#include <chrono>

namespace dorvash::server {

using Clock = std::chrono::steady_clock;

class TokenBucket {
public:
    TokenBucket(double burst, double perSecond, Clock::time_point now);

    // Takes a token when one is left at `now`.
    bool TryTake(Clock::time_point now);
    // Takes `count` tokens whether there are so many or not (what was read has to be
    // passed on); returns how long from `now` until the debt is paid back.
    Clock::duration Spend(double count, Clock::time_point now);
    // How long from `now` until `count` tokens are there (at most the burst).
    Clock::duration TimeUntil(double count, Clock::time_point now) const;

private:
    void Refill(Clock::time_point now);

    double burst_;
    double perSecond_;
    double tokens_;
    Clock::time_point last_;
};

} // namespace dorvash::server
