// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A TCP proxy on 127.0.0.1 for the tests, as a load balancer in front of the lobby nodes or a
// cable between a node and its NATS server: each accepted connection goes to the first
// backend of the list that accepts one, the start rotating with every connection. Each
// direction holds at most 64 KiB, so a reader that falls behind still pushes back on the
// server. One thread polls every socket.

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace dorvash::server::test {

class NodeProxy {
public:
    explicit NodeProxy(std::vector<unsigned short> backends);
    ~NodeProxy();
    NodeProxy(const NodeProxy&) = delete;
    NodeProxy& operator=(const NodeProxy&) = delete;

    unsigned short Port() const { return port_; }
    // Closes every forwarded connection, and from then on each new one at once, as a link
    // that is down; returns when the open ones are closed.
    void Cut();
    // Forwards new connections again.
    void Restore();
    // For each accepted connection in order, the index of the backend it went to, -1 when
    // none took it.
    std::vector<int> Routes() const;

private:
    struct Link;
    void Run();
    void Accept(std::vector<Link>& links);
    // Sends a command to the polling thread and waits until it has been carried out.
    void Tell(bool cut);

    std::vector<unsigned short> backends_;
    unsigned short port_ = 0;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::thread thread_;

    mutable std::mutex mutex_;
    std::condition_variable done_;
    bool cut_ = false;
    bool stop_ = false;
    unsigned commands_ = 0;
    unsigned handled_ = 0;
    std::vector<int> routes_;
};

} // namespace dorvash::server::test
