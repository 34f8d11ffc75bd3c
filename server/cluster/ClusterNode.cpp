// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClusterNode.h"

#include <chrono>

namespace dorvash::cluster {

// The bus is connected outside Patiently, so a failure there leaves the constructor directly; only
// joining is given kJoinPatience.
ClusterNode::ClusterNode(const ClusterSettings& settings,
                         std::function<void(const std::string&)> notice)
    : self_(NewNodeId(settings.NodeName)), notice_(std::move(notice)) {
    // No NATS server answering is an operator's mistake and is said at once.
    bus_ = std::make_unique<ClusterBus>(BusOptions{settings.Urls, "dorvash " + settings.NodeName,
                                                   std::chrono::milliseconds(1000), notice_});
    Patiently(
        [&] {
            // A membership left from an earlier try refers to the bucket that Join is about to
            // replace, so it has to go first.
            members_.reset();
            Join(settings);
        },
        kJoinPatience, notice_);
}

void ClusterNode::Join(const ClusterSettings& settings) {
    nodesBucket_ = Open(MembershipBucket(settings.Membership, kReplicas));
    members_ = std::make_unique<NodeMembership>(
        *bus_, *nodesBucket_, self_, settings.Membership, [this](const MemberEvent& event) {
            notice_((event.What == MemberEvent::Kind::Joined
                         ? "peer node " + event.Node + " joined"
                         : "peer node " + event.Node + " lost"));
        });
    // No answer within the expiry time counts as a ClusterError, like any other failure to reach
    // the cluster.
    if (!members_->WaitReady(settings.Membership.Expiry)) {
        throw ClusterError("no answer from the node list of the cluster");
    }
}

// The membership uses the bus, its bucket and notice_, so it goes while they still exist.
ClusterNode::~ClusterNode() {
    members_.reset();
}

// Any ClusterError leads to the try with one replica. The notice is given only once that has
// worked; a second failure goes to the caller.
std::unique_ptr<KvBucket> ClusterNode::Open(const BucketConfig& wanted) {
    try {
        return bus_->OpenBucket(wanted);
    } catch (const ClusterError&) {
        // A single NATS server keeps no replicas.
        BucketConfig single = wanted;
        single.Replicas = 1;
        auto bucket = bus_->OpenBucket(single);
        notice_("cluster state " + wanted.Name + " kept on one NATS server only");
        return bucket;
    }
}

// The first peer follows a space and the others a comma, as in "peers: A, B".
std::string ClusterNode::JoinedLine() const {
    std::string line = "joined cluster as " + self_.Name + " via " + bus_->ConnectedUrl() + ", ";
    const std::vector<std::string> peers = members_->Peers();
    if (peers.empty()) {
        return line + "no peers";
    }
    line += "peers:";
    for (std::size_t i = 0; i < peers.size(); ++i) {
        line += (i == 0 ? " " : ", ") + peers[i];
    }
    return line;
}

} // namespace dorvash::cluster
