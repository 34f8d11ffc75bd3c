// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The server's figures for operators: counters kept as it runs, figures of the process, their
// Prometheus text form, and a small HTTP listener that serves that text, /healthz and /readyz.

#include <asio.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace dorvash::server {

// What the server counts itself, at its sockets.
struct ServerCounters {
    std::uint64_t BytesIn = 0;
    // Bytes handed to connections for sending.
    std::uint64_t BytesOut = 0;
    // Connections admitted since the start.
    std::uint64_t Connections = 0;
    // Connections refused at accept, and connections closed for breaking a limit.
    std::uint64_t RefusedMaxClients = 0;
    std::uint64_t RefusedMaxPerAddress = 0;
    std::uint64_t ClosedMaxCommand = 0;
    std::uint64_t ClosedMaxQueued = 0;
    std::uint64_t ClosedSilent = 0;
};

// Counts a connection closed for one of the limits, by the reason it was closed with.
void CountLimitClose(ServerCounters& counters, const std::string& reason);

// What the lobby counts.
struct LobbyCounters {
    // play commands passed to an opponent, and chat lines passed to the lobby.
    std::uint64_t GameRelays = 0;
    std::uint64_t ChatRelays = 0;
    // Commands held back for coming faster than their rate, and chat lines thrown away.
    std::uint64_t CommandHolds = 0;
    std::uint64_t ChatFloodDrops = 0;
    // Games started since the start.
    std::uint64_t GamesStarted = 0;
};

struct MetricsSnapshot {
    std::size_t Clients = 0;
    std::size_t NamedUsers = 0;
    std::size_t GamesInProgress = 0;
    ServerCounters Server;
    LobbyCounters Lobby;
};

// The process as the system sees it.
struct ProcessFigures {
    std::uint64_t ResidentBytes = 0;
    std::uint64_t OpenDescriptors = 0;
    std::uint64_t MaxDescriptors = 0;
    double CpuSeconds = 0;
    double StartTimeSeconds = 0;
};
// Read from /proc/self and getrusage; `started` is the Unix time the server started.
ProcessFigures ReadProcessFigures(double started);

// The Prometheus text exposition format (version 0.0.4).
std::string MetricsText(const MetricsSnapshot& snapshot, const ProcessFigures& process = {});

class MetricsListener {
public:
    // Scrapes served at once; further connections wait in the listen queue, so that held
    // scrapes cannot take the descriptors that lobby clients need.
    static constexpr int kMaxScrapes = 8;
    // How long a scrape may take to send its request.
    static constexpr std::chrono::seconds kIdleTimeout{3};

    // `render` gives the body of each answer.
    MetricsListener(asio::io_context& io, std::function<std::string()> render);
    ~MetricsListener();

    // /readyz answers 200 while `ready` says so, else 503; /healthz 200 while it answers.
    void SetReadiness(std::function<bool()> ready) { ready_ = std::move(ready); }
    // Throws std::system_error when the address cannot be bound; returns the bound address.
    asio::ip::tcp::endpoint Listen(const std::string& address, unsigned short port);
    void Stop();

    // Shared with the scrapes in flight, which may outlive the listener.
    struct Slots {
        int Active = 0;
        std::function<void()> Freed;
    };

private:
    void Accept();

    asio::ip::tcp::acceptor acceptor_;
    asio::steady_timer retry_;
    std::function<std::string()> render_;
    std::function<bool()> ready_ = [] { return true; };
    std::shared_ptr<Slots> slots_ = std::make_shared<Slots>();
    bool accepting_ = false;
};

} // namespace dorvash::server
