// SPDX-License-Identifier: GPL-3.0-or-later
#include "Connection.h"

#include "ServerLimits.h"
#include "net/protocol/TcpTimeouts.h"

#include <algorithm>
#include <utility>

#include <netinet/in.h>
#include <netinet/tcp.h>

namespace dorvash::server {

namespace {

// Keep-alive after a minute of silence, so that dead peers go away within two minutes.
void EnableKeepAlive(asio::ip::tcp::socket& socket) {
    asio::error_code ignored;
    socket.set_option(asio::socket_base::keep_alive(true), ignored);
    const int idle = 60, interval = 10, count = 6;
    const int fd = socket.native_handle();
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
}

// Buffers handed to one gather write; the kernel takes at most this many at once.
constexpr std::size_t kMostBuffers = 64;
// A queue this long was a storm's, and its memory is worth giving back once written.
constexpr std::size_t kLargeQueue = 64 * 1024;

} // namespace

Connection::Connection(ConnectionOwner& owner, ConnectionId id, asio::ip::tcp::socket socket,
                       std::size_t maxQueued, Clock::duration unacknowledged)
    : owner_(owner), id_(id), socket_(std::move(socket)), maxQueued_(maxQueued),
      unacknowledged_(unacknowledged) {}

void Connection::Start() {
    asio::error_code ignored;
    socket_.non_blocking(true, ignored);
    // Game clicks are small and must not wait for more bytes.
    socket_.set_option(asio::ip::tcp::no_delay(true), ignored);
    // A fixed kernel buffer instead of one that grows to megabytes: what a reader that
    // falls behind may cost is then our own queue limit, plus this.
    socket_.set_option(asio::socket_base::send_buffer_size(128 * 1024), ignored);
    EnableKeepAlive(socket_);
    // Without it a client cut off while output is on its way is noticed after minutes, and
    // a short hole costs many seconds of TCP's doubling waits once the path is back.
    BoundSilentDrops(socket_.native_handle(),
                     std::chrono::duration_cast<std::chrono::milliseconds>(unacknowledged_));
    WaitForInput();
}

// Waiting for readiness instead of reading into a buffer of our own means that an idle
// connection holds no read buffer.
void Connection::WaitForInput() {
    socket_.async_wait(asio::socket_base::wait_read,
                       [self = shared_from_this()](const asio::error_code& error) {
                           if (!self->Reading()) {
                               return;
                           }
                           if (error) {
                               self->CloseNow(error.message());
                               return;
                           }
                           self->ReadInput();
                       });
}

void Connection::ReadInput() {
    asio::error_code error;
    const std::size_t n = socket_.read_some(owner_.ReadBuffer(), error);
    if (error == asio::error::would_block || error == asio::error::try_again) {
        WaitForInput();
        return;
    }
    if (error) {
        CloseNow(error == asio::error::eof ? "closed by the client" : error.message());
        return;
    }
    const std::string_view input(static_cast<const char*>(owner_.ReadBuffer().data()), n);
    if (live_) {
        live_->LastInput = Clock::now();
        // A ping has done its work by arriving: the lobby (and a cluster's log) never sees it.
        if (input == live_->Ping) {
            WaitForInput();
            return;
        }
    }
    owner_.OnInput(id_, input);
    if (Reading()) {
        WaitForInput();
    }
}

void Connection::HoldInput(Clock::duration wait) {
    if (closed_ || closeWhenFlushed_) {
        return;
    }
    holding_ = true;
    if (!holdTimer_) {
        holdTimer_ = std::make_unique<asio::steady_timer>(socket_.get_executor());
    }
    holdTimer_->expires_after(wait);
    holdTimer_->async_wait([self = shared_from_this()](const asio::error_code& error) {
        if (error || self->closed_ || self->closeWhenFlushed_) {
            return;
        }
        self->holding_ = false;
        asio::error_code ignored;
        self->owner_.OnResume(self->id_, self->socket_.available(ignored));
        if (self->Reading()) {
            // Nothing more sent meanwhile: the client is back within its rate.
            if (self->socket_.available(ignored) == 0) {
                self->owner_.OnCaughtUp(self->id_);
            }
            self->WaitForInput();
        }
    });
}

bool Connection::Fits(std::size_t bytes) {
    if (closed_ || bytes == 0) {
        return false;
    }
    if (queue_.Size() + bytes > maxQueued_) {
        CloseNow(std::string(kQueueTooLong));
        return false;
    }
    return true;
}

void Connection::KeepAlive(Clock::duration pingAfter, Clock::duration silent, std::string ping) {
    if (closed_ || live_) {
        return;
    }
    live_ = std::make_unique<Liveness>(socket_.get_executor());
    live_->PingAfter = pingAfter;
    live_->Silent = silent;
    live_->Ping = std::move(ping);
    live_->LastInput = live_->LastOutput = Clock::now();
    WatchSilence();
}

// One timer a connection, set once per deadline rather than on every byte: when it fires
// early because of traffic since, it is only set again.
void Connection::WatchSilence() {
    live_->Timer.expires_at(
        std::min(live_->LastOutput + live_->PingAfter, live_->LastInput + live_->Silent));
    live_->Timer.async_wait([self = shared_from_this()](const asio::error_code& error) {
        if (!error && !self->closed_ && !self->closeWhenFlushed_) {
            self->CheckSilence();
        }
    });
}

void Connection::CheckSilence() {
    const Clock::time_point now = Clock::now();
    if (now - live_->LastInput >= live_->Silent) {
        CloseNow(std::string(kSilent));
        return;
    }
    if (now - live_->LastOutput >= live_->PingAfter) {
        owner_.OnOwnOutput(live_->Ping.size());
        Send(live_->Ping, false);
    }
    if (!closed_) {
        WatchSilence();
    }
}

void Connection::Send(std::string_view bytes, bool batched) {
    if (Fits(bytes.size())) {
        queue_.AppendOwn(bytes);
        Queued(batched);
    }
}

void Connection::SendShared(const SharedBytes& notice) {
    if (Fits(notice.Size)) {
        queue_.AppendShared(notice);
        Queued(true);
    }
}

void Connection::Queued(bool batched) {
    peak_ = std::max(peak_, queue_.Size());
    if (live_) {
        live_->LastOutput = Clock::now();
    }
    if (waitingToWrite_) {
        return;
    }
    if (batched) {
        if (!flushBatched_) {
            flushBatched_ = true;
            owner_.FlushLater(shared_from_this());
        }
    } else if (!flushSoon_) {
        // Not at once, so that what the handler now running sends to this client leaves in
        // one write.
        flushSoon_ = true;
        owner_.FlushSoon(shared_from_this());
    }
}

void Connection::Flush() {
    flushBatched_ = false;
    flushSoon_ = false;
    WriteQueued();
}

// Written straight from here while the kernel takes it: a relayed move costs one system
// call and no further handler.
void Connection::WriteQueued() {
    if (waitingToWrite_ || closed_) {
        return;
    }
    static thread_local std::vector<asio::const_buffer> buffers;
    while (!queue_.Empty()) {
        queue_.Front(buffers, kMostBuffers);
        const std::size_t offered = queue_.FrontSize(kMostBuffers);
        asio::error_code error;
        const std::size_t written = socket_.write_some(buffers, error);
        if (error == asio::error::would_block || error == asio::error::try_again) {
            WaitUntilWritable();
            return;
        }
        if (error) {
            CloseNow(error.message());
            return;
        }
        queue_.Consume(written);
        if (written < offered) {
            WaitUntilWritable();
            return;
        }
    }
    if (std::exchange(peak_, 0) >= kLargeQueue) {
        owner_.OnLargeQueueDrained();
    }
    if (closeWhenFlushed_) {
        asio::error_code ignored;
        socket_.shutdown(asio::socket_base::shutdown_send, ignored);
        CloseNow(closeReason_);
    }
}

void Connection::WaitUntilWritable() {
    waitingToWrite_ = true;
    socket_.async_wait(asio::socket_base::wait_write,
                       [self = shared_from_this()](const asio::error_code& error) {
                           self->waitingToWrite_ = false;
                           if (self->closed_) {
                               return;
                           }
                           if (error) {
                               self->CloseNow(error.message());
                               return;
                           }
                           self->WriteQueued();
                       });
}

void Connection::CloseNow(const std::string& reason) {
    if (closed_) {
        return;
    }
    closed_ = true;
    asio::error_code ignored;
    socket_.close(ignored);
    if (flushDeadline_) {
        flushDeadline_->cancel();
    }
    if (holdTimer_) {
        holdTimer_->cancel();
    }
    if (live_) {
        live_->Timer.cancel();
    }
    queue_.Clear();
    // The owner hears of it from a handler of its own, never from inside its own call.
    asio::post(socket_.get_executor(),
               [self = shared_from_this(), reason] { self->owner_.OnClosed(self->id_, reason); });
}

void Connection::CloseAfterFlush(const std::string& reason) {
    if (closed_ || closeWhenFlushed_) {
        return;
    }
    closeWhenFlushed_ = true;
    closeReason_ = reason;
    flushDeadline_ = std::make_unique<asio::steady_timer>(socket_.get_executor());
    flushDeadline_->expires_after(std::chrono::seconds(10));
    flushDeadline_->async_wait([self = shared_from_this()](const asio::error_code& error) {
        if (!error) {
            self->CloseNow(self->closeReason_);
        }
    });
    WriteQueued();
}

} // namespace dorvash::server
