// SPDX-License-Identifier: GPL-3.0-or-later
#include "LobbyNodes.h"

#include <asio.hpp>

#include <chrono>
#include <stdexcept>

namespace dorvash::bench {

unsigned short FreeLoopbackPort() {
    asio::io_context io;
    asio::ip::tcp::acceptor probe(io, {asio::ip::make_address("127.0.0.1"), 0});
    return probe.local_endpoint().port();
}

LobbyNodes::LobbyNodes(int nodes, int maxClients, int resumeSeconds, const std::string& logDir)
    : logDir_(logDir) {
    const std::string most = std::to_string(maxClients + 100);
    // Flood control is for people; the generator relays and chats as fast as it is let.
    common_ = {DORVASH_SERVER_PATH,
               "--config",
               "/dev/null",
               "--bind",
               "127.0.0.1",
               "--max-clients",
               most,
               "--max-per-address",
               most,
               "--command-burst",
               "1000000",
               "--command-rate",
               "1000000",
               "--chat-burst",
               "1000000",
               "--chat-rate",
               "1000000",
               "--resume-seconds",
               std::to_string(resumeSeconds)};
    if (nodes > 0) {
        nats_ = std::make_unique<cluster::test::NatsCluster>(3);
    }
    const int count = nodes > 0 ? nodes : 1;
    for (int i = 0; i < count; ++i) {
        ports_.push_back(FreeLoopbackPort());
        servers_.emplace_back();
    }
    for (std::size_t i = 0; i < servers_.size(); ++i) {
        Start(i);
    }
}

LobbyNodes::~LobbyNodes() {
    // The nodes go before NATS, so that none waits for a lost NATS on its way out.
    servers_.clear();
    nats_.reset();
}

void LobbyNodes::Start(std::size_t node) {
    std::vector<std::string> arguments = common_;
    arguments.insert(arguments.end(), {"--port", std::to_string(ports_[node])});
    if (nats_ != nullptr) {
        // Each node prefers the NATS server of its own number, as nodes on their own
        // machines would.
        const auto urls = nats_->Urls();
        std::string list;
        for (std::size_t i = 0; i < urls.size(); ++i) {
            list += (i == 0 ? "" : ",") + urls[(node + i) % urls.size()];
        }
        arguments.insert(arguments.end(),
                         {"--cluster", list, "--node", "n" + std::to_string(node)});
    }
    const std::string log =
        logDir_.empty() ? "/dev/null" : logDir_ + "/node" + std::to_string(node) + ".log";
    servers_[node] = std::make_unique<ChildProcess>(arguments, true, log);
    // A cluster node replays the whole log before it listens.
    const std::string line = servers_[node]->ReadLine(std::chrono::seconds(60));
    if (line.rfind("listening on ", 0) != 0) {
        throw std::runtime_error("dorvash-server node " + std::to_string(node) +
                                 " did not start (see its log: --logs DIR)");
    }
}

long LobbyNodes::ResidentKiB(std::size_t node) const {
    return servers_[node] ? servers_[node]->ResidentKiB() : 0;
}

double LobbyNodes::ServerCpuSeconds() const {
    double seconds = 0;
    for (const auto& server : servers_) {
        seconds += server ? server->CpuSeconds() : 0;
    }
    return seconds;
}

double LobbyNodes::NatsCpuSeconds() const {
    double seconds = 0;
    if (nats_ != nullptr) {
        for (pid_t pid : nats_->Pids()) {
            seconds += CpuSecondsOf(pid);
        }
    }
    return seconds;
}

void LobbyNodes::Kill(std::size_t node) {
    servers_[node]->Kill();
}

void LobbyNodes::Restart(std::size_t node) {
    servers_[node].reset();
    Start(node);
}

} // namespace dorvash::bench
