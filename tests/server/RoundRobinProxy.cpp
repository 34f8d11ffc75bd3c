/*
 * Relays TCP connections on loopback to a set of backend ports, all from one background thread.
 * The constructor opens the listener and starts the thread; from then on Run alone owns the
 * connection pairs, so they need no lock. Other threads reach it through two atomic flags and a
 * wake pipe: they set the flag first, then write a byte that ends the current poll. Bytes read
 * from one socket wait in the pair's buffer until poll reports the opposite socket writable.
 */
#include "RoundRobinProxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <memory>

namespace dorvash::server::test {

namespace {

// Once this much waits in one direction, Run stops asking for input on the sending side, so the
// kernel's buffers fill and TCP slows the sender.
constexpr std::size_t kHeld = 64 * 1024;

sockaddr_in Loopback(unsigned short port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

void NonBlocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// A connected socket to one of the backends, trying each from `first` on; -1 when none.
int ConnectAny(const std::vector<unsigned short>& ports, std::size_t first) {
    // The index wraps: with three ports and first = 4 the order is 1, 2, 0. With no ports the body
    // never runs, so there is no division by zero.
    for (std::size_t i = 0; i < ports.size(); ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in address = Loopback(ports[(first + i) % ports.size()]);
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            // Set only after connecting; on a non-blocking socket connect could return EINPROGRESS
            // and count as a refusal.
            NonBlocking(fd);
            return fd;
        }
        close(fd);
    }
    return -1;
}

// One proxied connection: bytes read from one side wait in its buffer for the other.
struct Pair {
    // Index 0 is the client, 1 the backend. The destructor closes both, so a Pair must not be
    // copied; Run keeps them behind unique_ptr.
    int Fd[2];
    std::string Waiting[2]; // read from side i, to be written to side 1 - i
    bool Done = false;

    ~Pair() {
        close(Fd[0]);
        close(Fd[1]);
    }
};

} // namespace

RoundRobinProxy::RoundRobinProxy(std::vector<unsigned short> backends)
    : backends_(std::move(backends)) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Port 0 lets the system pick a free one, which getsockname then writes back into address.
    sockaddr_in address = Loopback(0);
    socklen_t size = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 128) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        pipe(wake_) != 0) {
        throw std::runtime_error("the proxy cannot listen");
    }
    port_ = ntohs(address.sin_port);
    NonBlocking(listener_);
    thread_ = std::thread([this] { Run(); });
}

RoundRobinProxy::~RoundRobinProxy() {
    stop_ = true;
    const char byte = 0;
    (void)!write(wake_[1], &byte, 1);
    // Join before closing: the thread still polls these descriptors until it sees stop_.
    thread_.join();
    close(listener_);
    close(wake_[0]);
    close(wake_[1]);
}

void RoundRobinProxy::CutAll() {
    // Returns without waiting; the sockets close when Run next reaches the top of its loop.
    cut_ = true;
    const char byte = 0;
    (void)!write(wake_[1], &byte, 1);
}

void RoundRobinProxy::Run() {
    std::vector<std::unique_ptr<Pair>> pairs;
    std::size_t next = 0;
    while (!stop_) {
        if (cut_.exchange(false)) {
            pairs.clear();
        }
        std::vector<pollfd> polled = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        // The entries for pair p land at 2 + 2p and 3 + 2p, and the loop below finds them by that
        // rule, so pairs must not change in between.
        for (const auto& pair : pairs) {
            for (int side = 0; side < 2; ++side) {
                short events = 0;
                if (pair->Waiting[side].size() < kHeld) {
                    events |= POLLIN;
                }
                // Asked for only when there is something to send, as an idle socket is nearly
                // always writable and poll would return at once.
                if (!pair->Waiting[1 - side].empty()) {
                    events |= POLLOUT;
                }
                polled.push_back({pair->Fd[side], events, 0});
            }
        }
        if (poll(polled.data(), polled.size(), 1000) < 0) {
            continue;
        }
        if (polled[1].revents != 0) {
            char drain[64];
            (void)!read(wake_[0], drain, sizeof drain);
        }
        for (std::size_t p = 0; p < pairs.size(); ++p) {
            Pair& pair = *pairs[p];
            for (int side = 0; side < 2 && !pair.Done; ++side) {
                const short revents = polled[2 + 2 * p + side].revents;
                if (revents & POLLOUT) {
                    std::string& out = pair.Waiting[1 - side];
                    const ssize_t n = send(pair.Fd[side], out.data(), out.size(), MSG_NOSIGNAL);
                    if (n > 0) {
                        // A send may take only part; the rest waits for the next round.
                        out.erase(0, static_cast<std::size_t>(n));
                    } else if (n < 0 && errno != EAGAIN) {
                        pair.Done = true;
                    }
                }
                if (revents & (POLLIN | POLLHUP | POLLERR)) {
                    char buffer[16 * 1024];
                    const ssize_t n = recv(pair.Fd[side], buffer, sizeof buffer, 0);
                    if (n > 0) {
                        pair.Waiting[side].append(buffer, static_cast<std::size_t>(n));
                    } else if (n == 0 || errno != EAGAIN) {
                        // What the closing side sent last still reaches the other.
                        const int other = pair.Fd[1 - side];
                        const std::string& rest = pair.Waiting[side];
                        const timeval second{1, 0};
                        setsockopt(other, SOL_SOCKET, SO_SNDTIMEO, &second, sizeof second);
                        fcntl(other, F_SETFL, fcntl(other, F_GETFL) & ~O_NONBLOCK);
                        (void)!send(other, rest.data(), rest.size(), MSG_NOSIGNAL);
                        pair.Done = true;
                    }
                }
            }
        }
        // Only now may pairs shrink or grow, since the indexes into polled are no longer needed.
        std::erase_if(pairs, [](const auto& pair) { return pair->Done; });
        if (polled[0].revents & POLLIN) {
            for (;;) {
                const int client = accept(listener_, nullptr, nullptr);
                if (client < 0) {
                    break;
                }
                NonBlocking(client);
                // next moves on per client, not per backend used: with the second of three
                // backends down, clients go to 0, 2, 2, 0, 2, 2.
                const int backend = ConnectAny(backends_, next++);
                if (backend < 0) {
                    close(client);
                    continue;
                }
                auto pair = std::make_unique<Pair>();
                pair->Fd[0] = client;
                pair->Fd[1] = backend;
                pairs.push_back(std::move(pair));
            }
        }
    }
}

} // namespace dorvash::server::test
