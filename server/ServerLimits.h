#pragma once
// What one connection may cost the server; every value has a command-line option.

#include <cstddef>

namespace dorvash::server {

struct ServerLimits {
    // One command, separator to closing ")".
    std::size_t MaxCommandBytes = 8 * 1024;
    // An unfinished command waiting for the rest of its bytes.
    std::size_t MaxPendingBytes = 64 * 1024;
    // Output waiting for a reader that does not keep up.
    std::size_t MaxQueuedBytes = 1024 * 1024;
    // Commands: a whole board transfer (up to 56 commands) must pass in one burst.
    double CommandBurst = 64;
    double CommandsPerSecond = 16;
    // Chat lines: a human pace, bursts of a few lines, then one every two seconds.
    double ChatBurst = 8;
    double ChatLinesPerSecond = 0.5;
};

} // namespace dorvash::server
