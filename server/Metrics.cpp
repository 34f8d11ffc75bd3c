#include "Metrics.h"

#include "ServerLimits.h"

#include <memory>

namespace dorvash::server {

namespace {

struct Family {
    const char* Name;
    const char* Type;
    const char* Help;
    // Label text without braces (empty: none) and value, one per sample.
    std::vector<std::pair<std::string, std::uint64_t>> Samples;
};

// One scrape: the request head is read (bounded in size and time), the answer written, the
// connection closed.
class Scrape : public std::enable_shared_from_this<Scrape> {
public:
    Scrape(asio::ip::tcp::socket socket, std::string body)
        : socket_(std::move(socket)), timer_(socket_.get_executor()), body_(std::move(body)) {}

    void Start() {
        timer_.expires_after(std::chrono::seconds(5));
        timer_.async_wait([self = shared_from_this()](const asio::error_code& error) {
            if (!error) {
                asio::error_code ignored;
                self->socket_.close(ignored);
            }
        });
        asio::async_read_until(
            socket_, asio::dynamic_buffer(request_, 8192), "\r\n\r\n",
            [self = shared_from_this()](const asio::error_code& error, std::size_t) {
                if (!error) {
                    self->Answer();
                } else {
                    self->timer_.cancel();
                }
            });
    }

private:
    void Answer() {
        const bool get = request_.rfind("GET ", 0) == 0;
        const std::string content = get ? body_ : std::string("only GET is served\n");
        answer_ = std::string(get ? "HTTP/1.1 200 OK" : "HTTP/1.1 405 Method Not Allowed") +
                  "\r\nContent-Type: text/plain; version=0.0.4; charset=utf-8" +
                  "\r\nContent-Length: " + std::to_string(content.size()) +
                  "\r\nConnection: close\r\n\r\n" + content;
        asio::async_write(socket_, asio::buffer(answer_),
                          [self = shared_from_this()](const asio::error_code&, std::size_t) {
                              asio::error_code ignored;
                              self->socket_.shutdown(asio::socket_base::shutdown_both, ignored);
                              self->socket_.close(ignored);
                              self->timer_.cancel();
                          });
    }

    asio::ip::tcp::socket socket_;
    asio::steady_timer timer_;
    std::string body_;
    std::string request_;
    std::string answer_;
};

} // namespace

void CountLimitClose(ServerCounters& counters, const std::string& reason) {
    if (reason == kCommandTooLong) {
        ++counters.ClosedMaxCommand;
    } else if (reason == kPendingTooLong) {
        ++counters.ClosedMaxPending;
    } else if (reason == kQueueTooLong) {
        ++counters.ClosedMaxQueued;
    } else if (reason == kSilent) {
        ++counters.ClosedSilent;
    }
}

std::string MetricsText(const MetricsSnapshot& s) {
    const ServerCounters& c = s.Server;
    const LobbyCounters& l = s.Lobby;
    const Family families[] = {
        {"dorvash_clients", "gauge", "Connections open.", {{"", s.Clients}}},
        {"dorvash_named_users", "gauge", "Users with a nickname.", {{"", s.NamedUsers}}},
        {"dorvash_games_in_progress", "gauge", "Pairs playing.", {{"", s.GamesInProgress}}},
        {"dorvash_relays_total",
         "counter",
         "Game commands passed to an opponent and chat lines passed to the lobby.",
         {{"kind=\"game\"", l.GameRelays}, {"kind=\"chat\"", l.ChatRelays}}},
        {"dorvash_received_bytes_total", "counter", "Bytes read from clients.", {{"", c.BytesIn}}},
        {"dorvash_sent_bytes_total", "counter", "Bytes queued for clients.", {{"", c.BytesOut}}},
        {"dorvash_refused_total",
         "counter",
         "Connections refused or closed by each limit.",
         {{"limit=\"max-clients\"", c.RefusedMaxClients},
          {"limit=\"max-per-address\"", c.RefusedMaxPerAddress},
          {"limit=\"max-command\"", c.ClosedMaxCommand},
          {"limit=\"max-pending\"", c.ClosedMaxPending},
          {"limit=\"max-queued\"", c.ClosedMaxQueued},
          {"limit=\"drop-after\"", c.ClosedSilent}}},
        {"dorvash_flood_drops_total",
         "counter",
         "Chat lines dropped for coming faster than their rate.",
         {{"kind=\"chat\"", l.ChatFloodDrops}}},
        {"dorvash_flood_holds_total",
         "counter",
         "Times a connection's commands were held back for coming faster than their rate.",
         {{"", l.CommandHolds}}},
    };
    std::string text;
    for (const Family& family : families) {
        text += std::string("# HELP ") + family.Name + " " + family.Help + "\n";
        text += std::string("# TYPE ") + family.Name + " " + family.Type + "\n";
        for (const auto& [labels, value] : family.Samples) {
            text += family.Name;
            if (!labels.empty()) {
                text += "{" + labels + "}";
            }
            text += " " + std::to_string(value) + "\n";
        }
    }
    return text;
}

MetricsListener::MetricsListener(asio::io_context& io, std::function<std::string()> render)
    : acceptor_(io), retry_(io), render_(std::move(render)) {}

asio::ip::tcp::endpoint MetricsListener::Listen(const std::string& address, unsigned short port) {
    const asio::ip::tcp::endpoint wanted(asio::ip::make_address(address), port);
    acceptor_.open(wanted.protocol());
    acceptor_.set_option(asio::socket_base::reuse_address(true));
    acceptor_.bind(wanted);
    acceptor_.listen();
    Accept();
    return acceptor_.local_endpoint();
}

void MetricsListener::Stop() {
    asio::error_code ignored;
    acceptor_.close(ignored);
    retry_.cancel();
}

void MetricsListener::Accept() {
    acceptor_.async_accept([this](const asio::error_code& error, asio::ip::tcp::socket socket) {
        if (error == asio::error::operation_aborted) {
            return;
        }
        if (error) {
            // Out of descriptors, typically: try again shortly instead of spinning.
            retry_.expires_after(std::chrono::milliseconds(100));
            retry_.async_wait([this](const asio::error_code& waited) {
                if (!waited) {
                    Accept();
                }
            });
            return;
        }
        std::make_shared<Scrape>(std::move(socket), render_())->Start();
        Accept();
    });
}

} // namespace dorvash::server
