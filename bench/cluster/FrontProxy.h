// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A TCP proxy in front of the nodes of a cluster, as a load balancer would stand there:
// each new connection goes to the first backend that takes it, and when either side
// closes, so does the other.

#include <asio.hpp>

#include <atomic>
#include <thread>
#include <vector>

namespace dorvash::bench {

class FrontProxy {
public:
    // Listens on a free port of 127.0.0.1; `backends` are ports there, tried in order.
    explicit FrontProxy(std::vector<unsigned short> backends);
    ~FrontProxy();
    FrontProxy(const FrontProxy&) = delete;
    FrontProxy& operator=(const FrontProxy&) = delete;

    unsigned short Port() const { return port_; }
    // The backend (index into `backends`) that the latest connection went to; -1 for none.
    int LastBackend() const { return lastBackend_.load(); }

private:
    void Accept();

    std::vector<unsigned short> backends_;
    asio::io_context io_{1};
    asio::ip::tcp::acceptor acceptor_;
    unsigned short port_ = 0;
    std::atomic<int> lastBackend_{-1};
    std::thread thread_;
};

} // namespace dorvash::bench
