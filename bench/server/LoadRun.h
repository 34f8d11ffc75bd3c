#pragma once
// One load run against one server: join N connections, pair them, relay for a while.

#include "LoadConnection.h"

#include <functional>
#include <string>

namespace dorvash::bench {

struct LoadSettings {
    Protocol protocol = Protocol::Dorvash;
    unsigned short port = 0;
    int connections = 1000;
    int window = 1;
    int threads = 4;
    double relaySeconds = 5;
    double warmupSeconds = 1;
    // Connections being opened at once, per thread (ngircd's listen queue is short).
    int connectingAtOnce = 256;
    // ngircd resets many connections that stay nameless while thousands more open, so
    // against it every connection joins at once and the nameless memory is not taken.
    bool joinOnConnect = false;
    // Announce kept games (dorvash-server only); see LoadShared.
    bool keepGames = false;
};

struct LoadResult {
    std::string error;
    int connected = 0;
    double connectSeconds = 0;
    double joinSeconds = 0;
    double relaysPerSecond = 0;
    double p50Micros = 0;
    double p99Micros = 0;
    // The server's processor time (user and system) per relayed message, while measuring.
    double cpuMicrosPerRelay = 0;
    long generatorKiB = 0;
};

// The server has gone quiet with every connection open but nameless (`onConnected`), and
// again once all have joined and are paired (`onIdle`): the moments to take its memory.
// `cpuSeconds` gives the processor time the server has used so far.
LoadResult RunLoad(const LoadSettings& settings, const std::function<void()>& onConnected,
                   const std::function<void()>& onIdle, const std::function<double()>& cpuSeconds);

} // namespace dorvash::bench
