// SPDX-License-Identifier: GPL-3.0-or-later
#include "Log.h"

#include <chrono>
#include <ctime>
#include <ostream>
#include <string>

namespace dorvash::server {

void EventLog::Line(int priority, std::string_view event) {
    if (out_ == nullptr || muted_) {
        return;
    }
    std::string line;
    line.reserve(event.size() + 32);
    if (timestamps_) {
        const std::time_t now =
            std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
        std::tm utc{};
        gmtime_r(&now, &utc);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
        line.append(stamp).append(1, ' ');
    } else {
        line.append(1, '<').append(1, char('0' + priority)).append(1, '>');
    }
    line.append(event).append(1, '\n');
    // One write per line: the log may be a terminal or a pipe, and the loop waits for it.
    out_->write(line.data(), static_cast<std::streamsize>(line.size()));
    out_->flush();
}

} // namespace dorvash::server
