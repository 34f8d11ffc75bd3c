#pragma once
// One client's socket: reads when there is input, writes from a bounded queue.

#include "UserRegistry.h"

#include <asio.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace dorvash::server {

// What a connection reports to the server that owns it.
class ConnectionOwner {
public:
    virtual ~ConnectionOwner() = default;
    virtual void OnInput(ConnectionId id, std::string_view bytes) = 0;
    // Called once, from a fresh handler, after the socket is closed.
    virtual void OnClosed(ConnectionId id, const std::string& reason) = 0;
    // The buffer every connection reads into; input is handed on before the next read.
    virtual asio::mutable_buffer ReadBuffer() = 0;
    // Calls Flush on the connection a little later, together with others.
    virtual void FlushLater(std::shared_ptr<class Connection> connection) = 0;
};

class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(ConnectionOwner& owner, ConnectionId id, asio::ip::tcp::socket socket,
               std::size_t maxQueued);

    void Start();
    // Queues output; `batched` output waits for the owner's next batch, other output is
    // written on the next turn of the loop, with whatever is queued before it.
    void Send(std::string_view bytes, bool batched);
    // Writes what is queued.
    void Flush();
    // Closes at once, dropping queued output.
    void CloseNow(const std::string& reason);
    // Stops reading and closes once the queued output is written.
    void CloseAfterFlush(const std::string& reason);

private:
    void WaitForInput();
    void ReadInput();
    void WriteQueued();

    ConnectionOwner& owner_;
    ConnectionId id_;
    asio::ip::tcp::socket socket_;
    std::size_t maxQueued_;
    // Bytes being written, and bytes waiting for that write to finish.
    std::string sending_;
    std::string queued_;
    bool writing_ = false;
    bool flushPosted_ = false;
    bool flushBatched_ = false;
    bool closed_ = false;
    std::string closeReason_;
    bool closeWhenFlushed_ = false;
    // Bounds how long a peer that does not read keeps a closing connection open.
    std::unique_ptr<asio::steady_timer> flushDeadline_;
};

} // namespace dorvash::server
