#pragma once
// The listening socket and the connections, wired to the lobby. Single-threaded: every
// handler runs on the one io_context thread.

#include "Connection.h"
#include "Lobby.h"
#include "Log.h"
#include "ServerOptions.h"

#include <asio.hpp>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace dorvash::server {

class Server : public LobbyOutput, private ConnectionOwner {
public:
    Server(asio::io_context& io, ServerOptions options, EventLog& log);

    // Binds and starts accepting; returns the address really bound (port 0 resolved).
    // Throws std::system_error when the address cannot be bound.
    asio::ip::tcp::endpoint Listen();
    // Stops accepting and closes every connection; io_context::run then returns.
    void Stop();

    void Send(ConnectionId id, std::string_view bytes, Delivery delivery) override;
    void Close(ConnectionId id, CloseMode mode, std::string_view reason) override;
    void WakeAt(Clock::time_point when) override;

private:
    void Accept();
    void Admit(asio::ip::tcp::socket socket);
    void OnInput(ConnectionId id, std::string_view bytes) override;
    void OnClosed(ConnectionId id, const std::string& reason) override;
    asio::mutable_buffer ReadBuffer() override { return asio::buffer(readBuffer_); }
    void FlushLater(std::shared_ptr<Connection> connection) override;

    ServerOptions options_;
    EventLog& log_;
    asio::ip::tcp::acceptor acceptor_;
    asio::steady_timer acceptRetry_;
    // Connections with batched output, written together when the timer fires.
    asio::steady_timer batchTimer_;
    std::vector<std::shared_ptr<Connection>> batched_;
    // Ends the waits of dropped seats.
    asio::steady_timer seatTimer_;
    Lobby lobby_;
    std::unordered_map<ConnectionId, std::shared_ptr<Connection>> connections_;
    // Remote address and its connection count; each connection's address by id.
    std::map<std::string, std::size_t> perAddress_;
    std::unordered_map<ConnectionId, std::string> addressOf_;
    ConnectionId nextId_ = 1;
    bool stopping_ = false;
    // One read at a time in a single thread, so one buffer serves every connection; its
    // size is also what one read can cost the others.
    std::array<char, 16 * 1024> readBuffer_{};
};

} // namespace dorvash::server
