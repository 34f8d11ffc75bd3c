// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The server's event log: one line per event with a UTC timestamp, or, where the journal adds
// its own stamp, with the syslog priority prefix ("<3>") that journald reads instead. Chat
// text never goes here.

#include <iosfwd>
#include <string_view>

namespace dorvash::server {

class EventLog {
public:
    // No stream: a silent log (the tests of the lobby logic and the fuzzer). Without
    // timestamps each line starts with its syslog priority.
    explicit EventLog(std::ostream* out = nullptr, bool timestamps = true)
        : out_(out), timestamps_(timestamps) {}

    // An event of normal operation (priority info).
    void Write(std::string_view event) { Line(6, event); }
    // Something an operator should look at; the server goes on (warning).
    void Warn(std::string_view event) { Line(4, event); }
    // Something that stops the server or a part of it (err).
    void Error(std::string_view event) { Line(3, event); }
    // Lines written while muted go nowhere.
    void Mute(bool muted) { muted_ = muted; }

private:
    void Line(int priority, std::string_view event);

    std::ostream* out_;
    bool timestamps_;
    bool muted_ = false;
};

} // namespace dorvash::server
