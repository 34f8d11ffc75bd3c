// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Failed resume tries counted per address, so that guessing a seat's token is slow and
// cheap: an address that has failed too often in a while may not try again until it is over.

#include "TokenBucket.h"

#include <string>
#include <unordered_map>

namespace dorvash::server {

class FailedResumes {
public:
    // Enough for every program behind one address coming back with a seat that is gone.
    static constexpr int kPerAddress = 10;
    static constexpr Clock::duration kWindow = std::chrono::seconds(60);

    // Whether a resume from `address` may be looked at.
    bool MayTry(const std::string& address, Clock::time_point now);
    // Counts a failed try; true when it was the address's last one in this while.
    bool Failed(const std::string& address, Clock::time_point now);

private:
    void StartWindow(Clock::time_point now);

    // Counts since `since`; all dropped together when the window is over, which costs one
    // entry's removal for each failure counted.
    std::unordered_map<std::string, int> counts_;
    Clock::time_point since_{};
};

} // namespace dorvash::server
