// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What one connection may cost the server; every value has a command-line option.

#include <cstddef>
#include <string_view>

namespace dorvash::server {

// Why a connection was closed for a limit; the metrics count closes by these.
inline constexpr std::string_view kCommandTooLong = "command over the size limit";
inline constexpr std::string_view kQueueTooLong = "output queue over the limit";
inline constexpr std::string_view kSilent = "nothing received within the silence limit";

struct ServerLimits {
    // One command, separator to closing ")".
    std::size_t MaxCommandBytes = 8 * 1024;
    // No longer checked (an unfinished command counts against MaxCommandBytes); still in the
    // cluster's shared terms, which nodes of older versions read.
    std::size_t MaxPendingBytes = 64 * 1024;
    // Output waiting for a reader that does not keep up.
    std::size_t MaxQueuedBytes = 1024 * 1024;
    // Commands: board transfers (up to 56 commands each) must pass whole, even two or three
    // in a row (new games started quickly); a board cut short leaves the two boards different.
    double CommandBurst = 192;
    double CommandsPerSecond = 64;
    // Commands over the rate are not dropped: the connection is read no faster than the
    // rate, so that a backlog after the server was busy is only late. One that has sent
    // more than the burst and the rate allow for this long (FloodJudge) is flooding and is
    // closed.
    double FloodSeconds = 60;
    // Chat lines: a human pace, bursts of a few lines, then one every two seconds.
    double ChatBurst = 8;
    double ChatLinesPerSecond = 0.5;
    // How long the seat of a kept game waits for its dropped program; 0 ends such games at
    // once, as for programs without the extension.
    double ResumeSeconds = 120;
    // How often one seat's connection may drop within kDropWindow (KeptGame.h) before its
    // game ends, so that its opponent is not kept waiting again and again; 0 for no limit.
    std::size_t ResumeDrops = 5;
    // Keep-alive with programs that speak version 2 of kept games: a ping after this long
    // without output to them, and their connection counts as dropped after SilentSeconds
    // without input. SilentSeconds also bounds how long any client may leave output
    // unacknowledged. A hole in the path shorter than SilentSeconds less PingSeconds heals
    // without a drop.
    double PingSeconds = 5;
    double SilentSeconds = 28;
};

} // namespace dorvash::server
