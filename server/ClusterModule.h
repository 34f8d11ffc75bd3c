// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The cluster layer, in a module of its own that the server loads only for --cluster, so
// that a server alone needs nothing of NATS on its machine.

#include "Log.h"
#include "Server.h"
#include "ServerOptions.h"

#include <asio.hpp>

#include <memory>
#include <string>

namespace dorvash::server {

struct ClusterJoin {
    asio::io_context& Io;
    Server& Lobby;
    EventLog& Log;
    const ServerOptions& Options;
    // Options.NodeName, or the default the server made.
    std::string NodeName;
};

// This server's place in the cluster, from joining to leaving.
class ClusterMembership {
public:
    virtual ~ClusterMembership() = default;
    // "joined cluster as NODE via URL, peers: ..."
    virtual std::string JoinedLine() const = 0;
    // Stops reading the lobby's log; the server stops after.
    virtual void Stop() = 0;
};

// The module's one entry: joins or sets `error` and gives none.
using JoinClusterEntry = ClusterMembership* (*)(const ClusterJoin& join, std::string& error);
inline constexpr const char* kJoinClusterSymbol = "DorvashJoinCluster";

// Loads the module beside the program (a build folder) or in the installed library folder
// and joins; none, with `error` set, when the module is missing or joining fails.
std::unique_ptr<ClusterMembership> JoinCluster(const ClusterJoin& join, std::string& error);

} // namespace dorvash::server
