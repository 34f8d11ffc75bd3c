// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One load run against one server or several (the nodes of one cluster): join N
// connections, pair them, relay for a while; or let a few of them chat to all the others.

#include "LoadConnection.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace dorvash::bench {

// Where the two of a pair connect when there are several servers.
enum class Pairing {
    // Both on one server; the pairs spread evenly over the servers.
    SameServer,
    // Each on its own: the pairs spread evenly, their second half one server further on.
    AcrossServers,
};

// The server (index into the ports) that connection `index` uses.
std::size_t ServerOf(int index, std::size_t servers, Pairing pairing);

struct LoadSettings {
    Protocol protocol = Protocol::Dorvash;
    // Every connection goes to one of these, on 127.0.0.1, by ServerOf.
    std::vector<unsigned short> ports;
    Pairing pairing = Pairing::SameServer;
    // Chat instead of game messages: the first `chatters` connections send chat lines
    // (`window` of them in flight each, until their own echo returns), every connection
    // hears them; nobody is paired. The relay figures are then lines arrived at the others.
    int chatters = 0;
    std::string namePrefix = "L";
    // Source addresses 127.0.0.1 and up; more than one for more connections to one server
    // than one address has ports.
    int sourceAddresses = 1;
    // Names taken, and then pairs formed, per second over the whole run; 0: all at once.
    double joinsPerSecond = 0;
    double pairsPerSecond = 0;
    // How long connecting, joining and pairing may each take before the run fails.
    std::chrono::seconds patience{180};
    int connections = 1000;
    int window = 1;
    int threads = 4;
    // Generator processes, each with `threads` threads and its share of the pairs: one
    // process holds at most its descriptor limit of connections.
    int processes = 1;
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
