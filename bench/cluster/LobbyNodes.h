// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The dorvash-server processes of one measurement: one plain server, or three nodes of a
// cluster over three clustered nats-server processes, all on 127.0.0.1.

#include "ChildProcess.h"
#include "NatsCluster.h"

#include <memory>
#include <string>
#include <vector>

namespace dorvash::bench {

class LobbyNodes {
public:
    // `nodes` 0: one server without --cluster; else that many cluster nodes. The limits
    // are opened wide for a generator (the same on every node, as a cluster wants);
    // `resumeSeconds` is how long a dropped seat waits. Throws std::runtime_error when a
    // server does not start.
    LobbyNodes(int nodes, int maxClients, int resumeSeconds, const std::string& logDir);
    ~LobbyNodes();
    LobbyNodes(const LobbyNodes&) = delete;
    LobbyNodes& operator=(const LobbyNodes&) = delete;

    bool Clustered() const { return nats_ != nullptr; }
    const std::vector<unsigned short>& Ports() const { return ports_; }
    std::size_t Count() const { return servers_.size(); }
    long ResidentKiB(std::size_t node) const;
    // Processor time of every dorvash-server so far, and of the nats-servers.
    double ServerCpuSeconds() const;
    double NatsCpuSeconds() const;
    // kill -9 of one node, and its start again under the same name and port (the node
    // replays the cluster's log before it listens).
    void Kill(std::size_t node);
    void Restart(std::size_t node);

private:
    void Start(std::size_t node);

    std::unique_ptr<cluster::test::NatsCluster> nats_;
    std::vector<std::string> common_;
    std::vector<unsigned short> ports_;
    std::vector<std::unique_ptr<ChildProcess>> servers_;
    std::string logDir_;
};

// A port of 127.0.0.1 free at the moment of asking.
unsigned short FreeLoopbackPort();

} // namespace dorvash::bench
