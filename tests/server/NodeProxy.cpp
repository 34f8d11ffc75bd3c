// SPDX-License-Identifier: GPL-3.0-or-later
#include "NodeProxy.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace dorvash::server::test {

namespace {

// A side is not read further while this much of it waits for the other.
constexpr std::size_t kMaxBuffered = 64 * 1024;

// Port and address are stored in network byte order. Port 0 makes bind pick a free port, as the
// constructor does.
sockaddr_in Loopback(unsigned short port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// The flags already set are kept. TCP_NODELAY sends small commands on at once instead of letting
// the kernel gather them.
void MakeNonBlocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// A connection to the backend, -1 when it refuses.
int ConnectTo(unsigned short port) {
    // The socket is still blocking during connect, so the result is known on return; it becomes
    // non-blocking only once connected.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback(port);
    if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        MakeNonBlocking(fd);
        return fd;
    }
    if (fd >= 0) {
        close(fd);
    }
    return -1;
}

} // namespace

// Side 0 is the accepted connection, side 1 the backend; Pending[i] waits to be written to
// side i, and Ended[i] says side i has closed its end.
struct NodeProxy::Link {
    int Fd[2] = {-1, -1};
    std::string Pending[2];
    bool Ended[2] = {false, false};
    bool Broken = false;

    // A Link has no destructor that closes its sockets, so this must run before one is dropped.
    // Setting -1 makes a second call harmless.
    void Close() {
        for (int& fd : Fd) {
            if (fd >= 0) {
                close(fd);
                fd = -1;
            }
        }
    }
    // A side that has closed may have left bytes for the other, so the link stays until those are
    // written: with Ended[0] set and 10 bytes in Pending[1], it lives on until they are sent.
    bool Done() const {
        return Broken || (Ended[0] && Pending[1].empty()) || (Ended[1] && Pending[0].empty());
    }
    void Serve(int side, short revents) {
        // A hang-up or an error is also taken through recv, which tells remaining data, an orderly
        // end (0) and a failure apart.
        if ((revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            char buffer[65536];
            const ssize_t n = recv(Fd[side], buffer, sizeof buffer, 0);
            if (n > 0) {
                Pending[1 - side].append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0) {
                Ended[side] = true;
            } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                Broken = true;
            }
        }
        if ((revents & POLLOUT) != 0 && !Pending[side].empty()) {
            // A send may take just part of the data, so only the n bytes written are removed. With
            // MSG_NOSIGNAL a closed peer gives an error here instead of a SIGPIPE that would end
            // the test program.
            const ssize_t n =
                send(Fd[side], Pending[side].data(), Pending[side].size(), MSG_NOSIGNAL);
            if (n > 0) {
                Pending[side].erase(0, static_cast<std::size_t>(n));
            } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                Broken = true;
            }
        }
    }
};

// getsockname replaces port 0 in `address` with the one the kernel chose. The thread starts last
// because Run uses the listener, the pipe and the mutex, which is declared after thread_.
NodeProxy::NodeProxy(std::vector<unsigned short> backends) : backends_(std::move(backends)) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener_, 64) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
        throw std::runtime_error("the proxy cannot listen");
    }
    MakeNonBlocking(listener_);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Run(); });
}

// Run polls without a timeout, so the byte in the pipe is what wakes it to see stop_. The
// descriptors are closed after the join because the thread polls them until then.
NodeProxy::~NodeProxy() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    (void)!write(wake_[1], "s", 1);
    thread_.join();
    close(listener_);
    close(wake_[0]);
    close(wake_[1]);
}

void NodeProxy::Cut() {
    Tell(true);
}

void NodeProxy::Restore() {
    Tell(false);
}

// Commands are numbered so that the caller waits for its own: if commands_ goes from 2 to 3, it
// returns once handled_ is 3 or more. The wait releases the mutex, which Run needs to carry the
// command out.
void NodeProxy::Tell(bool cut) {
    std::unique_lock lock(mutex_);
    cut_ = cut;
    const unsigned command = ++commands_;
    (void)!write(wake_[1], "c", 1);
    done_.wait(lock, [&] { return handled_ >= command; });
}

std::vector<int> NodeProxy::Routes() const {
    std::lock_guard lock(mutex_);
    return routes_;
}

void NodeProxy::Accept(std::vector<Link>& links) {
    const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
        return;
    }
    std::lock_guard lock(mutex_);
    int route = -1;
    if (!cut_) {
        // The count of routes so far picks the first backend to try: with three backends and four
        // routes recorded, the search starts at index 1, then tries 2 and 0. During a cut no
        // backend is tried, and the connection is recorded as -1 and closed.
        const std::size_t start = routes_.size();
        for (std::size_t i = 0; i < backends_.size() && route < 0; ++i) {
            const std::size_t backend = (start + i) % backends_.size();
            const int to = ConnectTo(backends_[backend]);
            if (to >= 0) {
                MakeNonBlocking(fd);
                Link& link = links.emplace_back();
                link.Fd[0] = fd;
                link.Fd[1] = to;
                route = static_cast<int>(backend);
            }
        }
    }
    routes_.push_back(route);
    if (route < 0) {
        close(fd);
    }
}

void NodeProxy::Run() {
    std::vector<Link> links;
    std::vector<pollfd> polled;
    for (;;) {
        // Entry 0 is the pipe, entry 1 the listener, and side s of link i sits at 2 + 2 * i + s.
        // The list is rebuilt each round to match `links`.
        polled.assign({{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}});
        for (const Link& link : links) {
            for (int side = 0; side < 2; ++side) {
                short events = 0;
                // What is read from this side waits for the other one, so a full buffer there
                // stops reading here and the sender feels the back-pressure.
                if (!link.Ended[side] && link.Pending[1 - side].size() < kMaxBuffered) {
                    events |= POLLIN;
                }
                if (!link.Pending[side].empty()) {
                    events |= POLLOUT;
                }
                polled.push_back({link.Fd[side], events, 0});
            }
        }
        if (poll(polled.data(), polled.size(), -1) < 0) {
            continue;
        }
        // Commands come before traffic. A cut empties `links`, after which the polled entries no
        // longer match, hence the continue. handled_ is updated after the closing, so Tell cannot
        // return early.
        if (polled[0].revents != 0) {
            char drained[64];
            while (read(wake_[0], drained, sizeof drained) > 0) {
            }
            std::lock_guard lock(mutex_);
            if (stop_) {
                break;
            }
            if (cut_) {
                for (Link& link : links) {
                    link.Close();
                }
                links.clear();
            }
            handled_ = commands_;
            done_.notify_all();
            continue;
        }
        for (std::size_t i = 0; i < links.size(); ++i) {
            for (int side = 0; side < 2; ++side) {
                links[i].Serve(side, polled[2 + 2 * i + side].revents);
            }
        }
        // Going backwards, an erase moves only links that have already been checked.
        for (std::size_t i = links.size(); i-- > 0;) {
            if (links[i].Done()) {
                links[i].Close();
                links.erase(links.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        // New links are added last, since they have no entries in `polled` until the next round.
        if (polled[1].revents != 0) {
            Accept(links);
        }
    }
    for (Link& link : links) {
        link.Close();
    }
}

} // namespace dorvash::server::test
