#include "Log.h"

#include <chrono>
#include <ctime>
#include <ostream>
#include <string>

namespace dorvash::server {

void EventLog::Write(std::string_view event) {
    if (out_ == nullptr || muted_) {
        return;
    }
    if (!timestamps_) {
        *out_ << event << '\n' << std::flush;
        return;
    }
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    // One write per line: the log may be a terminal or a pipe, and the loop waits for it.
    std::string line;
    line.reserve(sizeof stamp + event.size() + 2);
    line.append(stamp).append(1, ' ').append(event).append(1, '\n');
    out_->write(line.data(), static_cast<std::streamsize>(line.size()));
    out_->flush();
}

} // namespace dorvash::server
