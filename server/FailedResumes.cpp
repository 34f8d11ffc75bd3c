// SPDX-License-Identifier: GPL-3.0-or-later
#include "FailedResumes.h"

namespace dorvash::server {

void FailedResumes::StartWindow(Clock::time_point now) {
    // The window is fixed, not sliding: all addresses start again from zero together. A time
    // before since_ starts a new one too.
    if (now - since_ >= kWindow || now < since_) {
        counts_.clear();
        since_ = now;
    }
}

bool FailedResumes::MayTry(const std::string& address, Clock::time_point now) {
    StartWindow(now);
    const auto it = counts_.find(address);
    return it == counts_.end() || it->second < kPerAddress;
}

bool FailedResumes::Failed(const std::string& address, Clock::time_point now) {
    StartWindow(now);
    // True for the tenth failure alone; an eleventh in the same window gives false, while MayTry
    // refuses from ten on.
    return ++counts_[address] == kPerAddress;
}

} // namespace dorvash::server
