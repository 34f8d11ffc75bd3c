// SPDX-License-Identifier: GPL-3.0-or-later
#include "Server.h"

#include "net/protocol/CommandForm.h"
#include "net/protocol/KeptGames.h"

#include <malloc.h>

namespace dorvash::server {

// Accepts TCP connections within a total and a per-address limit, and carries bytes between them
// and a lobby. Input goes from OnInput to input_; output comes back by connection id, and an id no
// longer in connections_ is ignored. Connections with output to write wait in soon_, flushed by a
// posted handler, or in batched_, flushed by a timer. Admit enters a connection in three maps that
// OnClosed must undo together. input_ and shown_ point at the server's own lobby until Divert
// replaces them.
Server::Server(asio::io_context& io, ServerOptions options, EventLog& log)
    : options_(std::move(options)), log_(log), acceptor_(io), acceptRetry_(io), batchTimer_(io),
      trimTimer_(io), seatTimer_(io),
      lobby_(
          *this, options_.Limits, [] { return Clock::now(); }, log) {}

asio::ip::tcp::endpoint Server::Listen() {
    const asio::ip::tcp::endpoint wanted(asio::ip::make_address(options_.BindAddress),
                                         options_.Port);
    acceptor_.open(wanted.protocol());
    // Lets a restarted server bind while old connections of the port are still in TIME_WAIT.
    acceptor_.set_option(asio::socket_base::reuse_address(true));
    acceptor_.bind(wanted);
    acceptor_.listen(asio::socket_base::max_listen_connections);
    // The accept loop in Accept relies on this: a blocking accept would stop the only thread once
    // nobody is waiting.
    acceptor_.non_blocking(true);
    Accept();
    return acceptor_.local_endpoint();
}

void Server::Stop() {
    // Set before the cancels, because a cancel cannot recall a handler that is already queued as
    // successful; such handlers look at this flag.
    stopping_ = true;
    asio::error_code ignored;
    acceptor_.close(ignored);
    acceptRetry_.cancel();
    batchTimer_.cancel();
    trimTimer_.cancel();
    seatTimer_.cancel();
    batched_.clear();
    soon_.clear();
    // Copied: closing reaches back into the map.
    const auto connections = connections_;
    for (const auto& [id, connection] : connections) {
        connection->CloseNow("server stopping");
    }
}

// Keeps one asynchronous accept pending: the handler starts the next one itself, either at its end
// or through the retry timer after an error.
void Server::Accept() {
    acceptor_.async_accept([this](const asio::error_code& error, asio::ip::tcp::socket socket) {
        if (error == asio::error::operation_aborted || stopping_) {
            return;
        }
        if (error) {
            // Out of descriptors, typically: try again shortly instead of spinning.
            log_.Warn("accept failed: " + error.message());
            acceptRetry_.expires_after(std::chrono::milliseconds(100));
            acceptRetry_.async_wait([this](const asio::error_code& waited) {
                if (!waited) {
                    Accept();
                }
            });
            return;
        }
        Admit(std::move(socket));
        // One completion per turn of a busy loop would admit a crowd very slowly: take
        // whoever else is already waiting.
        for (int more = 0; more < 256; ++more) {
            asio::error_code none;
            asio::ip::tcp::socket next = acceptor_.accept(none);
            // Any error ends the round, the usual one being that nobody is waiting. One completion
            // thus admits at most 257 sockets before other handlers get their turn.
            if (none) {
                break;
            }
            Admit(std::move(next));
        }
        Accept();
    });
}

// Every early return refuses the peer: the socket is held by value, so leaving the function closes
// it.
void Server::Admit(asio::ip::tcp::socket socket) {
    asio::error_code error;
    // Fails when the peer has already gone.
    const asio::ip::tcp::endpoint peer = socket.remote_endpoint(error);
    if (error) {
        return;
    }
    const std::string address = peer.address().to_string();
    const std::string where = address + ":" + std::to_string(peer.port());
    if (connections_.size() >= options_.MaxClients) {
        ++counters_.RefusedMaxClients;
        log_.Write("refused " + where + ": server full");
        return;
    }
    // A waiting seat counts as a connection of its address, which keeps room for one more
    // connection while seats wait: the program coming back for one.
    std::size_t& fromAddress = perAddress_[address];
    const std::size_t held = shown_->HeldSeatsFrom(address);
    // With a limit of 16 and 6 waiting seats, 10 connections let one more in (16 is below 17) and
    // 11 do not. The first test keeps open connections at 16 whatever the seats.
    if (fromAddress >= options_.MaxPerAddress ||
        fromAddress + held >= options_.MaxPerAddress + (held > 0 ? 1 : 0)) {
        ++counters_.RefusedMaxPerAddress;
        log_.Write("refused " + where + ": too many connections" +
                   (held > 0 ? " and waiting seats" : "") + " from " + address);
        // The lookup above created the entry; a refused address without connections must not leave
        // a zero behind.
        if (fromAddress == 0) {
            perAddress_.erase(address);
        }
        return;
    }
    ++fromAddress;
    // Ids count up instead of being reused, so a late call for a closed connection does not reach
    // a newer one.
    const ConnectionId id = nextId_++;
    ++counters_.Connections;
    // The cast is made here because ConnectionOwner is a private base, which make_shared could not
    // convert to.
    auto connection = std::make_shared<Connection>(
        static_cast<ConnectionOwner&>(*this), id, std::move(socket), options_.Limits.MaxQueuedBytes,
        std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(options_.Limits.SilentSeconds)));
    // Entered in the maps before Start and Connected, so that whatever the lobby sends to this id
    // from within Connected finds the connection.
    connections_.emplace(id, connection);
    addressOf_.emplace(id, address);
    log_.Write("connect #" + std::to_string(id) + " " + where);
    connection->Start();
    input_->Connected(id, address);
}

void Server::Send(ConnectionId id, std::string_view bytes, Delivery delivery) {
    const auto it = connections_.find(id);
    if (it != connections_.end()) {
        // Counted when handed to the connection, not when written to the socket.
        counters_.BytesOut += bytes.size();
        it->second->Send(bytes, delivery == Delivery::Batched);
    }
}

void Server::SendShared(ConnectionId id, const SharedBytes& notice) {
    const auto it = connections_.find(id);
    if (it != connections_.end()) {
        counters_.BytesOut += notice.Size;
        it->second->SendShared(notice);
    }
}

void Server::HoldInput(ConnectionId id, Clock::duration wait) {
    const auto it = connections_.find(id);
    if (it != connections_.end()) {
        it->second->HoldInput(wait);
    }
}

void Server::KeepAlive(ConnectionId id, Clock::duration ping, Clock::duration silent) {
    const auto it = connections_.find(id);
    if (it != connections_.end()) {
        it->second->KeepAlive(ping, silent, FrameCommand(kPingCommand));
    }
}

void Server::FlushSoon(std::shared_ptr<Connection> connection) {
    soon_.push_back(std::move(connection));
    // Only the first entry posts the handler; connections added before it runs share that run.
    if (soon_.size() == 1) {
        asio::post(acceptor_.get_executor(), [this] { FlushSoonNow(); });
    }
}

void Server::FlushSoonNow() {
    // Writing may close a connection, whose handlers run later: nothing is added meanwhile.
    for (std::size_t i = 0; i < soon_.size(); ++i) {
        soon_[i]->Flush();
    }
    // Emptied only after the loop, so that the next FlushSoon sees a list of one and posts again.
    soon_.clear();
}

void Server::OnLargeQueueDrained() {
    // Queues that drain within the same second share one trim, and later ones do not push it back.
    if (trimPending_ || stopping_) {
        return;
    }
    trimPending_ = true;
    trimTimer_.expires_after(std::chrono::seconds(1));
    trimTimer_.async_wait([this](const asio::error_code& error) {
        // Reset on a cancelled wait too, or no later trim could be armed.
        trimPending_ = false;
        if (!error) {
            malloc_trim(0);
        }
    });
}

void Server::FlushLater(std::shared_ptr<Connection> connection) {
    batched_.push_back(std::move(connection));
    // The first connection of a batch arms the timer and the others join it, so a steady stream of
    // output cannot keep postponing the write.
    if (batched_.size() > 1) {
        return;
    }
    batchTimer_.expires_after(std::chrono::milliseconds(10));
    batchTimer_.async_wait([this](const asio::error_code& error) {
        if (error) {
            return;
        }
        // Flushing may close a connection and with it add nothing here; swap first anyway.
        std::vector<std::shared_ptr<Connection>> due;
        due.swap(batched_);
        for (const auto& connection : due) {
            connection->Flush();
        }
    });
}

void Server::WakeAt(Clock::time_point when) {
    // Setting a new time cancels the wait still pending, so the latest call replaces the earlier
    // one; the cancelled handler gets an error and does nothing.
    seatTimer_.expires_at(when);
    seatTimer_.async_wait([this](const asio::error_code& error) {
        if (!error && !stopping_) {
            input_->Expire();
        }
    });
}

void Server::Close(ConnectionId id, CloseMode mode, std::string_view reason) {
    const auto it = connections_.find(id);
    if (it == connections_.end()) {
        return;
    }
    if (mode == CloseMode::Now) {
        it->second->CloseNow(std::string(reason));
    } else {
        it->second->CloseAfterFlush(std::string(reason));
    }
}

void Server::OnInput(ConnectionId id, std::string_view bytes) {
    counters_.BytesIn += bytes.size();
    input_->Received(id, bytes);
}

void Server::OnResume(ConnectionId id, std::size_t unread) {
    input_->ResumeInput(id, unread);
}

void Server::OnClosed(ConnectionId id, const std::string& reason) {
    log_.Write("disconnect #" + std::to_string(id) + ": " + reason);
    // Needs the reason text unchanged: closes for a limit are counted by the texts in
    // ServerLimits.h.
    CountLimitClose(counters_, reason);
    // The lobby is told while the id is still in the maps; the address gets its place back only
    // afterwards.
    input_->Disconnected(id);
    connections_.erase(id);
    const auto address = addressOf_.find(id);
    if (address != addressOf_.end()) {
        const auto count = perAddress_.find(address->second);
        // The count is lowered only if the entry exists, and goes at zero, so the map holds just
        // the addresses that have connections.
        if (count != perAddress_.end() && --count->second == 0) {
            perAddress_.erase(count);
        }
        addressOf_.erase(address);
    }
}

MetricsSnapshot Server::Metrics() {
    // After Divert the lobby's figures are those of the other lobby, while connections and
    // counters_ stay this server's own.
    return {connections_.size(), shown_->NamedCount(), shown_->GamesInProgress(), counters_,
            shown_->Counters()};
}

} // namespace dorvash::server
