#include "Connection.h"

#include "ServerLimits.h"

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

// Once its output has gone out, an idle connection keeps no buffer at all.
void Release(std::string& buffer) {
    std::string().swap(buffer);
}

} // namespace

Connection::Connection(ConnectionOwner& owner, ConnectionId id, asio::ip::tcp::socket socket,
                       std::size_t maxQueued)
    : owner_(owner), id_(id), socket_(std::move(socket)), maxQueued_(maxQueued) {}

void Connection::Start() {
    asio::error_code ignored;
    socket_.non_blocking(true, ignored);
    // Game clicks are small and must not wait for more bytes.
    socket_.set_option(asio::ip::tcp::no_delay(true), ignored);
    // A fixed kernel buffer instead of one that grows to megabytes: what a reader that
    // falls behind may cost is then our own queue limit, plus this.
    socket_.set_option(asio::socket_base::send_buffer_size(128 * 1024), ignored);
    EnableKeepAlive(socket_);
    WaitForInput();
}

// Waiting for readiness instead of reading into a buffer of our own means that an idle
// connection holds no read buffer.
void Connection::WaitForInput() {
    socket_.async_wait(asio::socket_base::wait_read,
                       [self = shared_from_this()](const asio::error_code& error) {
                           if (self->closed_ || self->closeWhenFlushed_) {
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
    owner_.OnInput(id_, std::string_view(static_cast<const char*>(owner_.ReadBuffer().data()), n));
    if (!closed_ && !closeWhenFlushed_) {
        WaitForInput();
    }
}

void Connection::Send(std::string_view bytes, bool batched) {
    if (closed_ || bytes.empty()) {
        return;
    }
    if (sending_.size() + queued_.size() + bytes.size() > maxQueued_) {
        CloseNow(std::string(kQueueTooLong));
        return;
    }
    queued_.append(bytes);
    if (batched) {
        if (!flushBatched_) {
            flushBatched_ = true;
            owner_.FlushLater(shared_from_this());
        }
        return;
    }
    // On the next turn of the loop, so that what the handlers now running send to this
    // client leaves in one write.
    if (!writing_ && !flushPosted_) {
        flushPosted_ = true;
        asio::post(socket_.get_executor(), [self = shared_from_this()] {
            self->flushPosted_ = false;
            self->WriteQueued();
        });
    }
}

void Connection::Flush() {
    flushBatched_ = false;
    WriteQueued();
}

void Connection::WriteQueued() {
    if (writing_ || closed_) {
        return;
    }
    if (queued_.empty()) {
        if (closeWhenFlushed_) {
            asio::error_code ignored;
            socket_.shutdown(asio::socket_base::shutdown_send, ignored);
            CloseNow(closeReason_);
        }
        return;
    }
    sending_.swap(queued_);
    writing_ = true;
    asio::async_write(socket_, asio::buffer(sending_),
                      [self = shared_from_this()](const asio::error_code& error, std::size_t) {
                          self->writing_ = false;
                          Release(self->sending_);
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
    Release(queued_);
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
