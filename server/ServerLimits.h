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
    // Commands: board transfers (up to 56 commands each) must pass whole, even two or three
    // in a row (new games started quickly); a board cut short leaves the two boards different.
    double CommandBurst = 192;
    double CommandsPerSecond = 64;
    // Chat lines: a human pace, bursts of a few lines, then one every two seconds.
    double ChatBurst = 8;
    double ChatLinesPerSecond = 0.5;
    // How long the seat of a kept game waits for its dropped program; 0 ends such games at
    // once, as for programs without the extension.
    double ResumeSeconds = 120;
};

} // namespace dorvash::server
