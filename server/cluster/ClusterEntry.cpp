// SPDX-License-Identifier: GPL-3.0-or-later
// The cluster module's entry: the server's NATS connection, node list and lobby log,
// behind the plain interface the server loads.
#include "ClusterLobby.h"
#include "ClusterModule.h"
#include "ClusterNode.h"

namespace {

using namespace dorvash;

class Membership : public server::ClusterMembership {
public:
    explicit Membership(const server::ClusterJoin& join) {
        cluster::ClusterSettings settings;
        settings.Urls = join.Options.ClusterUrls;
        settings.NodeName = join.NodeName;
        // Cluster events come on NATS threads; the log is written on the server's own.
        node_ = std::make_unique<cluster::ClusterNode>(
            settings, [&io = join.Io, &log = join.Log](const std::string& line) {
                asio::post(io, [&log, line] { log.Write(line); });
            });
        lobby_ = std::make_unique<cluster::ClusterLobby>(
            join.Io, node_->Bus(), node_->Self().Text(), join.Lobby, join.Options.Limits, join.Log,
            cluster::kReplicas);
    }

    std::string JoinedLine() const override { return node_->JoinedLine(); }
    void Stop() override { lobby_->Stop(); }

private:
    std::unique_ptr<cluster::ClusterNode> node_;
    std::unique_ptr<cluster::ClusterLobby> lobby_;
};

} // namespace

extern "C" __attribute__((visibility("default"))) server::ClusterMembership*
DorvashJoinCluster(const server::ClusterJoin& join, std::string& error) {
    try {
        return new Membership(join);
    } catch (const cluster::ClusterError& failure) {
        error = std::string("cannot join the cluster: ") + failure.what();
        return nullptr;
    }
}
