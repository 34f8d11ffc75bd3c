// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One client's socket: reads when there is input, writes from a bounded queue.

#include "OutputQueue.h"
#include "TokenBucket.h"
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
    // The time a HoldInput asked for has passed, with `unread` bytes of input in the kernel;
    // reading goes on unless it is held again.
    virtual void OnResume(ConnectionId id, std::size_t unread) = 0;
    // After a hold, every byte the client sent has been read.
    virtual void OnCaughtUp(ConnectionId id) = 0;
    // Called once, from a fresh handler, after the socket is closed.
    virtual void OnClosed(ConnectionId id, const std::string& reason) = 0;
    // The buffer every connection reads into; input is handed on before the next read.
    virtual asio::mutable_buffer ReadBuffer() = 0;
    // Calls Flush on the connection a little later, together with others.
    virtual void FlushLater(std::shared_ptr<class Connection> connection) = 0;
    // Calls Flush on the connection once the handler now running is done.
    virtual void FlushSoon(std::shared_ptr<class Connection> connection) = 0;
    // A queue that had grown large has been written out.
    virtual void OnLargeQueueDrained() = 0;
    // The connection has queued output of its own (a ping) of this many bytes.
    virtual void OnOwnOutput(std::size_t /*bytes*/) {}
};

class Connection : public std::enable_shared_from_this<Connection> {
public:
    // Output left unacknowledged for `unacknowledged` closes the connection.
    Connection(ConnectionOwner& owner, ConnectionId id, asio::ip::tcp::socket socket,
               std::size_t maxQueued, Clock::duration unacknowledged);

    void Start();
    // Queues output; `batched` output waits for the owner's next batch, other output is
    // written when the handler now running is done, with whatever is queued before it.
    void Send(std::string_view bytes, bool batched);
    // Queues a lobby-wide notice by reference, for the next batch.
    void SendShared(const SharedBytes& notice);
    // Writes what is queued.
    void Flush();
    // Stops reading for `wait`; the input the kernel holds meanwhile makes TCP hold the
    // client back.
    void HoldInput(Clock::duration wait);
    // Sends `ping` after `pingAfter` without output, and closes after `silent` without
    // input. The peer's own pings, read alone, go no further.
    void KeepAlive(Clock::duration pingAfter, Clock::duration silent, std::string ping);
    // Closes at once, dropping queued output.
    void CloseNow(const std::string& reason);
    // Stops reading and closes once the queued output is written.
    void CloseAfterFlush(const std::string& reason);

private:
    void WaitForInput();
    void ReadInput();
    bool Fits(std::size_t bytes);
    void Queued(bool batched);
    void WriteQueued();
    void WaitUntilWritable();
    bool Reading() const { return !closed_ && !closeWhenFlushed_ && !holding_; }
    // Waits for the next ping or silence deadline, whichever comes first.
    void WatchSilence();
    void CheckSilence();

    ConnectionOwner& owner_;
    ConnectionId id_;
    asio::ip::tcp::socket socket_;
    std::size_t maxQueued_;
    OutputQueue queue_;
    // The largest the queue has been since it was last empty.
    std::size_t peak_ = 0;
    // The kernel took less than we had: we wait until it takes more.
    bool waitingToWrite_ = false;
    bool flushSoon_ = false;
    bool flushBatched_ = false;
    bool holding_ = false;
    bool closed_ = false;
    std::string closeReason_;
    bool closeWhenFlushed_ = false;
    // Made on first use: most connections are never held back nor closed by the server.
    std::unique_ptr<asio::steady_timer> holdTimer_;
    // Bounds how long a peer that does not read keeps a closing connection open.
    std::unique_ptr<asio::steady_timer> flushDeadline_;
    Clock::duration unacknowledged_;
    // Only for programs that speak the keep-alive.
    struct Liveness {
        explicit Liveness(const asio::any_io_executor& executor) : Timer(executor) {}
        Clock::duration PingAfter{};
        Clock::duration Silent{};
        std::string Ping;
        Clock::time_point LastInput{};
        Clock::time_point LastOutput{};
        asio::steady_timer Timer;
    };
    std::unique_ptr<Liveness> live_;
};

} // namespace dorvash::server
