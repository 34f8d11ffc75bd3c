#pragma once
// The server's figures for operators: counters kept as it runs, their Prometheus text form,
// and a small HTTP listener that serves that text (GET on any path).

#include <asio.hpp>

#include <cstdint>
#include <functional>
#include <string>

namespace dorvash::server {

// What the server counts itself, at its sockets.
struct ServerCounters {
    std::uint64_t BytesIn = 0;
    // Bytes handed to connections for sending.
    std::uint64_t BytesOut = 0;
    // Connections refused at accept, and connections closed for breaking a limit.
    std::uint64_t RefusedMaxClients = 0;
    std::uint64_t RefusedMaxPerAddress = 0;
    std::uint64_t ClosedMaxCommand = 0;
    std::uint64_t ClosedMaxPending = 0;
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
};

struct MetricsSnapshot {
    std::size_t Clients = 0;
    std::size_t NamedUsers = 0;
    std::size_t GamesInProgress = 0;
    ServerCounters Server;
    LobbyCounters Lobby;
};

// The Prometheus text exposition format (version 0.0.4).
std::string MetricsText(const MetricsSnapshot& snapshot);

class MetricsListener {
public:
    // `render` gives the body of each answer.
    MetricsListener(asio::io_context& io, std::function<std::string()> render);

    // Throws std::system_error when the address cannot be bound; returns the bound address.
    asio::ip::tcp::endpoint Listen(const std::string& address, unsigned short port);
    void Stop();

private:
    void Accept();

    asio::ip::tcp::acceptor acceptor_;
    asio::steady_timer retry_;
    std::function<std::string()> render_;
};

} // namespace dorvash::server
