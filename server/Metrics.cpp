// SPDX-License-Identifier: GPL-3.0-or-later
#include "Metrics.h"

#include "ServerLimits.h"
#include "version/Version.h"

#include <charconv>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace dorvash::server {

namespace {

// Turns the server's counters and process figures into Prometheus text and serves text over a
// small HTTP listener, one request per connection. Accept hands each new socket to a Scrape, which
// reads the request head, passes it to the route built in Accept, writes the answer it gets back
// and closes. A Scrape is kept alive only by its own pending handlers. It shares a Slots count
// with the listener: accepting pauses while kMaxScrapes scrapes live and resumes when one is
// destroyed. Listen must come first, since it opens the acceptor and starts the first Accept.
struct Family {
    const char* Name;
    const char* Type;
    const char* Help;
    // Label text without braces (empty: none) and value, one per sample.
    std::vector<std::pair<std::string, double>> Samples;
};

// Gives the shortest text that reads back as the same double, whatever the locale, so 3.0 becomes
// 3 and 0.5 stays 0.5.
std::string ValueText(double value) {
    char text[64];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : std::string("NaN");
}

// A label value as the exposition format wants it: backslash, quote and newline escaped.
std::string LabelValue(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        if (c == '\\' || c == '"') {
            escaped += '\\';
            escaped += c;
        } else if (c == '\n') {
            escaped += "\\n";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

// One scrape: the request head is read (bounded in size and time), the answer written, the
// connection closed. It holds one of the listener's slots while it lives.
class Scrape : public std::enable_shared_from_this<Scrape> {
public:
    using Router = std::function<std::string(const std::string& request)>;
    Scrape(asio::ip::tcp::socket socket, std::shared_ptr<MetricsListener::Slots> slots,
           Router route)
        : socket_(std::move(socket)), timer_(socket_.get_executor()), slots_(std::move(slots)),
          route_(std::move(route)) {
        // Counted in the constructor, so that Accept already sees this scrape when it compares
        // Active with the limit right after creating it.
        ++slots_->Active;
    }
    ~Scrape() {
        // Lowered before Freed runs, because Freed compares Active with the limit and would
        // otherwise still find the listener full. Freed is empty once the listener is gone.
        --slots_->Active;
        if (slots_->Freed) {
            slots_->Freed();
        }
    }

    // Needs a shared_ptr owner already in place, as shared_from_this does, so it cannot move into
    // the constructor. The timer runs on until the answer is written, so kIdleTimeout bounds
    // reading and writing together.
    void Start() {
        timer_.expires_after(MetricsListener::kIdleTimeout);
        timer_.async_wait([self = shared_from_this()](const asio::error_code& error) {
            if (!error) {
                asio::error_code ignored;
                // Closing the socket makes the pending read or write complete with an error; its
                // handler then lets go of the scrape.
                self->socket_.close(ignored);
            }
        });
        // A head that reaches 8192 bytes without the blank line ends the read with an error, and
        // the connection closes without an answer.
        asio::async_read_until(
            socket_, asio::dynamic_buffer(request_, 8192), "\r\n\r\n",
            [self = shared_from_this()](const asio::error_code& error, std::size_t) {
                if (!error) {
                    self->Answer();
                } else {
                    // The waiting timer holds a reference too: without the cancel a failed scrape
                    // would keep its slot until the timeout.
                    self->timer_.cancel();
                }
            });
    }

private:
    void Answer() {
        // Kept in a member because async_write only refers to the bytes, which must last until its
        // handler runs.
        answer_ = route_(request_);
        asio::async_write(socket_, asio::buffer(answer_),
                          [self = shared_from_this()](const asio::error_code&, std::size_t) {
                              asio::error_code ignored;
                              self->socket_.shutdown(asio::socket_base::shutdown_both, ignored);
                              self->socket_.close(ignored);
                              self->timer_.cancel();
                          });
    }

    // Declared before timer_, whose initialiser takes its executor from this socket; members are
    // initialised in this order.
    asio::ip::tcp::socket socket_;
    asio::steady_timer timer_;
    std::shared_ptr<MetricsListener::Slots> slots_;
    Router route_;
    std::string request_;
    std::string answer_;
};

// Content-Length counts the bytes of the content alone, and Connection: close tells the client not
// to send another request on this socket.
std::string HttpAnswer(const char* status, const std::string& content) {
    return std::string("HTTP/1.1 ") + status +
           "\r\nContent-Type: text/plain; version=0.0.4; charset=utf-8" +
           "\r\nContent-Length: " + std::to_string(content.size()) +
           "\r\nConnection: close\r\n\r\n" + content;
}

std::uint64_t CountOpenDescriptors() {
    std::uint64_t count = 0;
    if (DIR* folder = opendir("/proc/self/fd")) {
        while (const dirent* entry = readdir(folder)) {
            // Adds 1 for each name that does not start with a dot, which leaves out the entries .
            // and .. of the folder. With descriptors 0, 1 and 2 open, the listing also shows the
            // one opendir uses: 4 counted, 3 returned.
            count += entry->d_name[0] != '.';
        }
        closedir(folder);
        // The folder's own descriptor.
        count -= count > 0;
    }
    return count;
}

} // namespace

// Each source is read on its own: one that fails leaves its figures at 0 and the others are still
// filled in.
ProcessFigures ReadProcessFigures(double started) {
    ProcessFigures figures;
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    std::uint64_t resident = 0;
    // The first two fields of statm are the total and the resident size in pages, so the first is
    // read only to reach the second.
    if (statm >> pages >> resident) {
        figures.ResidentBytes = resident * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    }
    figures.OpenDescriptors = CountOpenDescriptors();
    if (rlimit files{}; getrlimit(RLIMIT_NOFILE, &files) == 0) {
        // The soft limit, which is the one that makes opening a descriptor fail.
        figures.MaxDescriptors = files.rlim_cur;
    }
    if (rusage usage{}; getrusage(RUSAGE_SELF, &usage) == 0) {
        // User and system time are added, whole seconds and microseconds apart: 1 s + 2 s and
        // 500000 + 250000 microseconds give 3.75.
        figures.CpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                             double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    figures.StartTimeSeconds = started;
    return figures;
}

// The reason text itself is the key, so a connection must be closed with exactly one of these
// constants to be counted; other reasons change nothing.
void CountLimitClose(ServerCounters& counters, const std::string& reason) {
    if (reason == kCommandTooLong) {
        ++counters.ClosedMaxCommand;
    } else if (reason == kQueueTooLong) {
        ++counters.ClosedMaxQueued;
    } else if (reason == kSilent) {
        ++counters.ClosedSilent;
    }
}

std::string MetricsText(const MetricsSnapshot& s, const ProcessFigures& p) {
    const ServerCounters& c = s.Server;
    const LobbyCounters& l = s.Lobby;
    // Label text goes between the braces as it stands, so values that are not fixed here are
    // escaped first. The sample's value is a constant 1; the information is in the labels.
    const std::string build = "version=\"" + LabelValue(VersionNumber()) + "\",commit=\"" +
                              LabelValue(BuildCommit()) + "\"";
    // Samples hold doubles, which represent whole numbers exactly up to 2 to the power of 53.
    const auto n = [](std::uint64_t value) { return static_cast<double>(value); };
    const Family families[] = {
        {"dorvash_build_info", "gauge", "The version and commit of the server.", {{build, 1}}},
        {"dorvash_clients", "gauge", "Connections open.", {{"", n(s.Clients)}}},
        {"dorvash_named_users", "gauge", "Users with a nickname.", {{"", n(s.NamedUsers)}}},
        {"dorvash_games_in_progress", "gauge", "Pairs playing.", {{"", n(s.GamesInProgress)}}},
        {"dorvash_connections_total",
         "counter",
         "Connections admitted since the start.",
         {{"", n(c.Connections)}}},
        {"dorvash_games_total",
         "counter",
         "Games started since the start.",
         {{"", n(l.GamesStarted)}}},
        {"dorvash_relays_total",
         "counter",
         "Game commands passed to an opponent and chat lines passed to the lobby.",
         {{"kind=\"game\"", n(l.GameRelays)}, {"kind=\"chat\"", n(l.ChatRelays)}}},
        {"dorvash_received_bytes_total",
         "counter",
         "Bytes read from clients.",
         {{"", n(c.BytesIn)}}},
        {"dorvash_sent_bytes_total", "counter", "Bytes queued for clients.", {{"", n(c.BytesOut)}}},
        {"dorvash_refused_total",
         "counter",
         "Connections refused or closed by each limit.",
         {{"limit=\"max-clients\"", n(c.RefusedMaxClients)},
          {"limit=\"max-per-address\"", n(c.RefusedMaxPerAddress)},
          {"limit=\"max-command\"", n(c.ClosedMaxCommand)},
          {"limit=\"max-queued\"", n(c.ClosedMaxQueued)},
          {"limit=\"drop-after\"", n(c.ClosedSilent)}}},
        {"dorvash_flood_drops_total",
         "counter",
         "Chat lines dropped for coming faster than their rate.",
         {{"kind=\"chat\"", n(l.ChatFloodDrops)}}},
        {"dorvash_flood_holds_total",
         "counter",
         "Times a connection's commands were held back for coming faster than their rate.",
         {{"", n(l.CommandHolds)}}},
        {"process_resident_memory_bytes",
         "gauge",
         "Resident memory size in bytes.",
         {{"", n(p.ResidentBytes)}}},
        {"process_open_fds", "gauge", "Open file descriptors.", {{"", n(p.OpenDescriptors)}}},
        {"process_max_fds",
         "gauge",
         "Most open file descriptors allowed.",
         {{"", n(p.MaxDescriptors)}}},
        {"process_cpu_seconds_total",
         "counter",
         "User and system CPU time spent in seconds.",
         {{"", p.CpuSeconds}}},
        {"process_start_time_seconds",
         "gauge",
         "Start time of the process since the Unix epoch in seconds.",
         {{"", p.StartTimeSeconds}}},
    };
    std::string text;
    for (const Family& family : families) {
        text += std::string("# HELP ") + family.Name + " " + family.Help + "\n";
        text += std::string("# TYPE ") + family.Name + " " + family.Type + "\n";
        // A sample with label text becomes a line like dorvash_relays_total{kind="game"} 5, one
        // without becomes dorvash_clients 3.
        for (const auto& [labels, value] : family.Samples) {
            text += family.Name;
            if (!labels.empty()) {
                text += "{" + labels + "}";
            }
            text += " " + ValueText(value) + "\n";
        }
    }
    return text;
}

MetricsListener::MetricsListener(asio::io_context& io, std::function<std::string()> render)
    : acceptor_(io), retry_(io), render_(std::move(render)) {
    slots_->Freed = [this] {
        // Resumes accepting after a full house: with 8 scrapes no accept is pending, and when one
        // ends Active is 7 and Accept runs. accepting_ prevents a second accept beside a pending
        // one, and is_open keeps a stopped listener stopped.
        if (!accepting_ && acceptor_.is_open() && slots_->Active < kMaxScrapes) {
            Accept();
        }
    };
}

MetricsListener::~MetricsListener() {
    // Scrapes still in flight hold the slots and call Freed when they end; it captures this
    // listener, so it must be emptied before the listener goes.
    slots_->Freed = nullptr;
}

// The address must be a numeric IP, as make_address resolves no names. With port 0 the system
// picks a free port, which is why the bound endpoint is returned.
asio::ip::tcp::endpoint MetricsListener::Listen(const std::string& address, unsigned short port) {
    const asio::ip::tcp::endpoint wanted(asio::ip::make_address(address), port);
    acceptor_.open(wanted.protocol());
    // Has to be set before bind to have an effect there: it lets a restarted server take the port
    // again while old connections linger in TIME_WAIT.
    acceptor_.set_option(asio::socket_base::reuse_address(true));
    acceptor_.bind(wanted);
    acceptor_.listen();
    Accept();
    return acceptor_.local_endpoint();
}

// Ends a pending accept with operation_aborted and a pending retry with an error, and neither
// handler then accepts again. Scrapes already started run on to their end.
void MetricsListener::Stop() {
    asio::error_code ignored;
    acceptor_.close(ignored);
    retry_.cancel();
}

void MetricsListener::Accept() {
    accepting_ = true;
    acceptor_.async_accept([this](const asio::error_code& error, asio::ip::tcp::socket socket) {
        accepting_ = false;
        if (error == asio::error::operation_aborted) {
            return;
        }
        if (error) {
            // Out of descriptors, typically: try again shortly instead of spinning.
            accepting_ = true;
            // accepting_ stays true during this wait, so a scrape that ends meanwhile does not
            // start an accept of its own through Freed.
            retry_.expires_after(std::chrono::milliseconds(100));
            retry_.async_wait([this](const asio::error_code& waited) {
                accepting_ = false;
                if (!waited) {
                    Accept();
                }
            });
            return;
        }
        const auto route = [this](const std::string& request) {
            if (request.rfind("GET ", 0) != 0) {
                return HttpAnswer("405 Method Not Allowed", "only GET is served\n");
            }
            // In "GET /healthz HTTP/1.1" the path starts at 4 and the next blank is at 12, so 8
            // characters are taken. A query is cut off at the question mark. The search finds at
            // least the \r of the blank line that ended the read.
            const std::string path = request.substr(4, request.find_first_of(" ?\r", 4) - 4);
            if (path == "/healthz") {
                return HttpAnswer("200 OK", "ok\n");
            }
            if (path == "/readyz") {
                return ready_() ? HttpAnswer("200 OK", "ready\n")
                                : HttpAnswer("503 Service Unavailable", "not ready\n");
            }
            // Every other path gets the figures, not just /metrics.
            return HttpAnswer("200 OK", render_());
        };
        // The handlers set up in Start take over ownership, so this temporary pointer may go at
        // once.
        std::make_shared<Scrape>(std::move(socket), slots_, route)->Start();
        if (slots_->Active < kMaxScrapes) {
            Accept();
        }
    });
}

} // namespace dorvash::server
