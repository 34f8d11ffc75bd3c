#pragma once
// A TCP proxy on 127.0.0.1 for the tests: each connection it accepts goes to the next
// backend port in turn (one that refuses is skipped), and bytes pass both ways until
// either side closes. Each direction holds at most 64 KiB, so a reader that falls behind
// still pushes back on the server. One thread, poll(2).

#include <atomic>
#include <thread>
#include <vector>

namespace dorvash::server::test {

class RoundRobinProxy {
public:
    explicit RoundRobinProxy(std::vector<unsigned short> backends);
    ~RoundRobinProxy();
    RoundRobinProxy(const RoundRobinProxy&) = delete;
    RoundRobinProxy& operator=(const RoundRobinProxy&) = delete;

    unsigned short Port() const { return port_; }
    // Cuts every connection passed so far (both ends see it close).
    void CutAll();

private:
    void Run();

    std::vector<unsigned short> backends_;
    int listener_ = -1;
    unsigned short port_ = 0;
    int wake_[2] = {-1, -1};
    std::atomic<bool> stop_{false};
    std::atomic<bool> cut_{false};
    std::thread thread_;
};

} // namespace dorvash::server::test
