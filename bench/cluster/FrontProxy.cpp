// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrontProxy.h"

#include <array>
#include <memory>

namespace dorvash::bench {

namespace {

using asio::ip::tcp;

// One client and its backend; lives as long as a read or write of either is pending.
class Session : public std::enable_shared_from_this<Session> {
public:
    // Both references point into the FrontProxy, so it must outlive the session's handlers. The
    // backend socket shares the client's executor, so a single thread runs them all and no lock is
    // needed.
    Session(tcp::socket client, const std::vector<unsigned short>& backends,
            std::atomic<int>& lastBackend)
        : client_(std::move(client)), backend_(client_.get_executor()), backends_(backends),
          lastBackend_(lastBackend) {}

    // Separate from the constructor because shared_from_this() needs a shared_ptr that already
    // owns the session.
    void Start() { TryBackend(0); }

private:
    // Each failed connect moves on to the next index: with two backends, a refusal at 0 tries 1,
    // and a refusal there reaches 2, the size, which drops the client.
    void TryBackend(std::size_t index) {
        if (index == backends_.size()) {
            Close();
            return;
        }
        const tcp::endpoint to(asio::ip::make_address("127.0.0.1"), backends_[index]);
        backend_.async_connect(to, [self = shared_from_this(), index](const asio::error_code& e) {
            if (e) {
                asio::error_code ignored;
                // The next async_connect opens a closed socket afresh, so no attempt reuses a
                // failed one.
                self->backend_.close(ignored);
                self->TryBackend(index + 1);
                return;
            }
            asio::error_code ignored;
            self->backend_.set_option(tcp::no_delay(true), ignored);
            self->client_.set_option(tcp::no_delay(true), ignored);
            // Stored before the first byte is relayed, so a client that has had an answer finds
            // its connection already counted.
            self->lastBackend_ = static_cast<int>(index);
            self->Pump(self->client_, self->backend_, self->up_);
            self->Pump(self->backend_, self->client_, self->down_);
        });
    }

    // Copies from `from` to `to` until either fails; then both close.
    void Pump(tcp::socket& from, tcp::socket& to, std::array<char, 16384>& buffer) {
        from.async_read_some(asio::buffer(buffer), [self = shared_from_this(), &from, &to, &buffer](
                                                       const asio::error_code& e, std::size_t n) {
            if (e) {
                self->Close();
                return;
            }
            // The next read waits for this write, which keeps the buffer intact and lets a slow
            // receiver hold back the sender.
            asio::async_write(to, asio::buffer(buffer.data(), n),
                              [self, &from, &to, &buffer](const asio::error_code& e, std::size_t) {
                                  if (e) {
                                      self->Close();
                                      return;
                                  }
                                  self->Pump(from, to, buffer);
                              });
        });
    }

    // Closing cancels the other direction's pending operation; its handler may call this again,
    // which does no harm.
    void Close() {
        asio::error_code ignored;
        client_.close(ignored);
        backend_.close(ignored);
    }

    tcp::socket client_;
    tcp::socket backend_;
    const std::vector<unsigned short>& backends_;
    std::atomic<int>& lastBackend_;
    std::array<char, 16384> up_{};
    std::array<char, 16384> down_{};
};

} // namespace

FrontProxy::FrontProxy(std::vector<unsigned short> backends)
    : backends_(std::move(backends)),
      acceptor_(io_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
    port_ = acceptor_.local_endpoint().port();
    // Comes before the thread starts, since run() returns at once when nothing is pending.
    Accept();
    thread_ = std::thread([this] { io_.run(); });
}

FrontProxy::~FrontProxy() {
    io_.stop();
    thread_.join();
}

void FrontProxy::Accept() {
    acceptor_.async_accept([this](const asio::error_code& e, tcp::socket client) {
        if (!e) {
            std::make_shared<Session>(std::move(client), backends_, lastBackend_)->Start();
        }
        Accept();
    });
}

} // namespace dorvash::bench
