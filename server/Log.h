#pragma once
// The server's event log: one line per event with a UTC timestamp, or without one where the
// journal adds its own. Chat text never goes here.

#include <iosfwd>
#include <string_view>

namespace dorvash::server {

class EventLog {
public:
    // No stream: a silent log (the tests of the lobby logic and the fuzzer).
    explicit EventLog(std::ostream* out = nullptr, bool timestamps = true)
        : out_(out), timestamps_(timestamps) {}

    void Write(std::string_view event);
    // Lines written while muted go nowhere.
    void Mute(bool muted) { muted_ = muted; }

private:
    std::ostream* out_;
    bool timestamps_;
    bool muted_ = false;
};

} // namespace dorvash::server
