// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The lobby end to end, on one plain server or on three cluster nodes that share one lobby:
// both answer the same calls, so one script runs on either and their clients' transcripts
// can be compared.

#include "NatsCluster.h"
#include "ServerProcess.h"
#include "TestClient.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dorvash::server::test {

class LobbyNodes {
public:
    virtual ~LobbyNodes() = default;
    // The port of node 0, 1 or 2; one server is every node.
    virtual unsigned short Port(int node) const = 0;
    // Every server's log, for failure messages.
    virtual std::string Logs() const = 0;

    // A client on `node` that has had the greeting; with a transcript of all it received
    // when asked.
    std::unique_ptr<TestClient> Connect(int node, bool transcript = false) const;
    // A client on `node` that has asked for `nick` and the users list; Nick() is the name
    // it got.
    std::unique_ptr<TestClient> Join(int node, const std::string& nick,
                                     bool transcript = false) const;
};

class OneServer : public LobbyNodes {
public:
    explicit OneServer(const std::vector<std::string>& options = {});
    unsigned short Port(int) const override { return server_.Port(); }
    std::string Logs() const override { return server_.Log(); }

private:
    ServerProcess server_;
};

// The --cluster URLs of node `node`.
using NatsLinks = std::function<std::string(const cluster::test::NatsCluster&, int node)>;
// Every NATS server, or only the one of the same number.
std::string AllNatsServers(const cluster::test::NatsCluster& nats, int node);
std::string OwnNatsServer(const cluster::test::NatsCluster& nats, int node);

// Three NATS servers and three lobby nodes n0, n1, n2 on them.
class ClusterLobby : public LobbyNodes {
public:
    explicit ClusterLobby(
        const std::vector<std::string>& options = {}, const NatsLinks& links = AllNatsServers,
        cluster::test::Discovery discovery = cluster::test::Discovery::Advertised);
    unsigned short Port(int node) const override { return nodes_.at(node)->Port(); }
    std::string Logs() const override;

    ServerProcess& Node(int node) { return *nodes_.at(node); }
    cluster::test::NatsCluster& Nats() { return nats_; }

private:
    cluster::test::NatsCluster nats_;
    std::vector<std::unique_ptr<ServerProcess>> nodes_;
};

// Received bytes cut into their commands and lines, readably: byte 169 as {169}, line ends
// as \r\n.
std::vector<std::string> TranscriptLines(const std::string& bytes);
// The lines only one server sent ("-") and only the cluster sent ("+"), with a few equal
// lines around each.
std::string TranscriptDiff(const std::vector<std::string>& expected,
                           const std::vector<std::string>& actual);

// The port of a nats://HOST:PORT URL.
unsigned short PortOfUrl(const std::string& url);

} // namespace dorvash::server::test
