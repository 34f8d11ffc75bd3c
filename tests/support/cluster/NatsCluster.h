// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Real nats-server processes with JetStream, clustered on 127.0.0.1 with ports they pick
// themselves, their store in a temporary folder; all stopped and removed at the end.

#include <string>
#include <sys/types.h>
#include <vector>

namespace dorvash::cluster::test {

// Whether the servers tell their clients the other servers' addresses. Hidden ones keep a
// client on the addresses it was given, so a proxy in front of one server can cut it off.
enum class Discovery { Advertised, Hidden };

class NatsCluster {
public:
    // Whether nats-server can be run here.
    static bool Available();

    // Starts `nodes` servers and waits (bounded) until JetStream keeps three replicas.
    explicit NatsCluster(int nodes = 3, Discovery discovery = Discovery::Advertised);
    ~NatsCluster();
    NatsCluster(const NatsCluster&) = delete;
    NatsCluster& operator=(const NatsCluster&) = delete;

    const std::string& Url(int node) const { return nodes_[node].Url; }
    std::vector<std::string> Urls() const;
    // All URLs, comma-separated, as --cluster takes them.
    std::string UrlList() const;
    // The servers' process ids (-1 once killed), for their memory and processor time.
    std::vector<pid_t> Pids() const;
    // kill -9 of one server.
    void Kill(int node);

private:
    struct Node {
        pid_t Pid = -1;
        std::string Url;
    };
    Node Start(int index, const std::string& listen);

    Discovery discovery_;
    std::string dir_;
    std::vector<std::string> routes_;
    std::vector<Node> nodes_;
};

} // namespace dorvash::cluster::test
