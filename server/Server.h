// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The listening socket and the connections, wired to the lobby. Single-threaded: every
// handler runs on the one io_context thread.

#include "Connection.h"
#include "Lobby.h"
#include "Log.h"
#include "Metrics.h"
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

    // The figures of the metrics listener.
    MetricsSnapshot Metrics();
    // Framed commands every new connection gets after the greeting.
    void SetGreeting(std::string commands) { shown_->SetGreeting(std::move(commands)); }
    // From now on the connections' input goes to `input` instead of this server's own lobby,
    // and the figures are those of `shown` (a cluster's copy of the lobby, whose output
    // comes back here), which greets as the lobby before it did.
    void Divert(LobbyInput& input, Lobby& shown) {
        shown.SetGreeting(shown_->Greeting());
        input_ = &input;
        shown_ = &shown;
    }

    void Send(ConnectionId id, std::string_view bytes, Delivery delivery) override;
    void SendShared(ConnectionId id, const SharedBytes& notice) override;
    void HoldInput(ConnectionId id, Clock::duration wait) override;
    void Close(ConnectionId id, CloseMode mode, std::string_view reason) override;
    void KeepAlive(ConnectionId id, Clock::duration ping, Clock::duration silent) override;
    void WakeAt(Clock::time_point when) override;

private:
    void Accept();
    void Admit(asio::ip::tcp::socket socket);
    void OnInput(ConnectionId id, std::string_view bytes) override;
    void OnResume(ConnectionId id, std::size_t unread) override;
    void OnCaughtUp(ConnectionId id) override { input_->InputCaughtUp(id); }
    void OnClosed(ConnectionId id, const std::string& reason) override;
    asio::mutable_buffer ReadBuffer() override { return asio::buffer(readBuffer_); }
    void FlushLater(std::shared_ptr<Connection> connection) override;
    void FlushSoon(std::shared_ptr<Connection> connection) override;
    void OnLargeQueueDrained() override;
    void OnOwnOutput(std::size_t bytes) override { counters_.BytesOut += bytes; }
    // Writes what the handlers have sent to be written at once: after the inputs that were
    // ready together have all been handled, so that a client gets what they sent it in one
    // write, and with no further wait.
    void FlushSoonNow();

    ServerOptions options_;
    EventLog& log_;
    asio::ip::tcp::acceptor acceptor_;
    asio::steady_timer acceptRetry_;
    // Connections with batched output, written together when the timer fires.
    asio::steady_timer batchTimer_;
    std::vector<std::shared_ptr<Connection>> batched_;
    std::vector<std::shared_ptr<Connection>> soon_;
    // Gives the heap's free pages back to the system a while after a storm's queues drained:
    // the allocator keeps them otherwise.
    asio::steady_timer trimTimer_;
    bool trimPending_ = false;
    // Ends the waits of dropped seats.
    asio::steady_timer seatTimer_;
    Lobby lobby_;
    LobbyInput* input_ = &lobby_;
    Lobby* shown_ = &lobby_;
    std::unordered_map<ConnectionId, std::shared_ptr<Connection>> connections_;
    // Remote address and its connection count; each connection's address by id.
    std::map<std::string, std::size_t> perAddress_;
    std::unordered_map<ConnectionId, std::string> addressOf_;
    ConnectionId nextId_ = 1;
    ServerCounters counters_;
    bool stopping_ = false;
    // One read at a time in a single thread, so one buffer serves every connection; its
    // size is also what one read can cost the others.
    std::array<char, 16 * 1024> readBuffer_{};
};

} // namespace dorvash::server
