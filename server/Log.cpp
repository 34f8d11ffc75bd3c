#include "Log.h"

#include <chrono>
#include <ctime>
#include <ostream>

namespace dorvash::server {

void EventLog::Write(std::string_view event) {
    if (out_ == nullptr) {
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
    *out_ << stamp << ' ' << event << '\n' << std::flush;
}

} // namespace dorvash::server
