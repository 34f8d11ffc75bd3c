// SPDX-License-Identifier: GPL-3.0-or-later
// Click-to-click latency through real windows: two game programs (latency_player) under one X
// display play through the real dorvash-server on 127.0.0.1. Blue's board gets real mouse
// clicks from the XTEST extension, picking a piece and putting it back again and again; the
// same square on Red's board is read back with XGetImage until it changes. A timestamping
// TCP relay sits between each program and the server, so every click is split into legs on
// one clock: the release to Blue's bytes leaving Blue, those bytes through the server to
// Red's connection, and Red's read to Red's board painted.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" latency_bench [--clicks N] [--direct] [--smoke]
//                                                          [--player PROGRAM]
//
// --direct connects the programs to the server without the relays and times the clicks end
// to end only. --smoke makes a few clicks and checks that each one arrives; it times nothing.
// --player runs another build of latency_player, to compare two builds.

#include "../server/ChildProcess.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <poll.h>
#include <random>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using dorvash::bench::ChildProcess;
using Clock = std::chrono::steady_clock;

namespace {

double Millis(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

int LoopbackSocket() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

sockaddr_in Loopback(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// One program's connection to the server, passed through unchanged; the time each read
// returned is kept for both directions.
class Relay {
public:
    explicit Relay(uint16_t serverPort) : serverPort_(serverPort), listener_(LoopbackSocket()) {
        sockaddr_in address = Loopback(0);
        socklen_t size = sizeof address;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            listen(listener_, 1) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            return;
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Pump(); });
    }
    ~Relay() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        for (int fd : {listener_, client_, server_}) {
            if (fd >= 0) {
                close(fd);
            }
        }
    }
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    uint16_t Port() const { return port_; }

    // When the first read after `after` returned, in the direction from the program (or
    // from the server).
    std::optional<Clock::time_point> FirstAfter(bool fromProgram, Clock::time_point after) {
        std::lock_guard lock(mutex_);
        for (const Read& read : reads_) {
            if (read.FromProgram == fromProgram && read.At >= after) {
                return read.At;
            }
        }
        return std::nullopt;
    }
    // Forgets the reads so far; the next search starts from here.
    void Clear() {
        std::lock_guard lock(mutex_);
        reads_.clear();
    }

private:
    struct Read {
        Clock::time_point At;
        bool FromProgram;
    };

    // Waits for `fd` to be readable, at most 100 ms at a time so that stopping is seen.
    bool Wait(pollfd* fds, int count) {
        while (!stop_) {
            if (poll(fds, count, 100) > 0) {
                return true;
            }
        }
        return false;
    }

    void Pump() {
        pollfd accepting{listener_, POLLIN, 0};
        if (!Wait(&accepting, 1)) {
            return;
        }
        client_ = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        server_ = LoopbackSocket();
        const sockaddr_in address = Loopback(serverPort_);
        const int on = 1;
        setsockopt(client_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        if (client_ < 0 ||
            connect(server_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            return;
        }
        pollfd fds[2] = {{client_, POLLIN, 0}, {server_, POLLIN, 0}};
        char buffer[65536];
        while (Wait(fds, 2)) {
            for (int side = 0; side < 2; ++side) {
                if ((fds[side].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                    continue;
                }
                const ssize_t n = read(fds[side].fd, buffer, sizeof buffer);
                const Clock::time_point at = Clock::now();
                if (n <= 0) {
                    return;
                }
                {
                    std::lock_guard lock(mutex_);
                    reads_.push_back({at, side == 0});
                }
                for (ssize_t sent = 0; sent < n;) {
                    const ssize_t w = write(fds[1 - side].fd, buffer + sent, n - sent);
                    if (w <= 0) {
                        return;
                    }
                    sent += w;
                }
            }
        }
    }

    uint16_t serverPort_;
    int listener_;
    int client_ = -1;
    int server_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<Read> reads_;
    std::thread thread_;
};

struct Board {
    int Left = 0;
    int Top = 0;
    int Size = 0;
};

// Reads "ready LEFT TOP SIZE" from a player; nullopt when it did not come in time.
std::optional<Board> AwaitReady(ChildProcess& player) {
    const std::string line = player.ReadLine(std::chrono::seconds(30));
    std::istringstream words(line);
    std::string word;
    Board board;
    if (!(words >> word >> board.Left >> board.Top >> board.Size) || word != "ready") {
        return std::nullopt;
    }
    return board;
}

// The pixels of one square of the screen.
std::string Square(Display* display, int left, int top, int size) {
    XImage* image =
        XGetImage(display, DefaultRootWindow(display), left, top, size, size, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return {};
    }
    std::string pixels(image->data, static_cast<std::size_t>(image->bytes_per_line) * size);
    XDestroyImage(image);
    return pixels;
}

struct Percentiles {
    double P50 = 0;
    double P99 = 0;
    double Max = 0;
};

Percentiles Summarise(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const auto at = [&](double q) {
        const std::size_t rank = static_cast<std::size_t>(q * values.size() + 0.999999);
        return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
    };
    return {at(0.50), at(0.99), values.back()};
}

struct Options {
    int Clicks = 1000;
    bool Direct = false;
    bool Smoke = false;
    std::string Player = DORVASH_PLAYER_PATH;
};

} // namespace

int main(int argc, char* argv[]) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--clicks") == 0 && i + 1 < argc) {
            options.Clicks = std::max(10, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--direct") == 0) {
            options.Direct = true;
        } else if (std::strcmp(argv[i], "--player") == 0 && i + 1 < argc) {
            options.Player = argv[++i];
        } else if (std::strcmp(argv[i], "--smoke") == 0) {
            options.Smoke = true;
            options.Clicks = 20;
        } else {
            std::fprintf(
                stderr,
                "usage: latency_bench [--clicks N] [--direct] [--smoke] [--player PROGRAM]\n");
            return 2;
        }
    }
    Display* display = XOpenDisplay(nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    if (display == nullptr || !XTestQueryExtension(display, &event, &error, &major, &minor)) {
        std::fprintf(stderr, "needs an X display with the XTEST extension\n");
        return 1;
    }
    if (DisplayWidth(display, DefaultScreen(display)) < 1200 ||
        DisplayHeight(display, DefaultScreen(display)) < 900) {
        std::fprintf(stderr, "needs a screen of at least 1200 x 900 (xvfb-run -s \"-screen 0 "
                             "1280x1024x24\")\n");
        return 1;
    }

    // The server's rate limits are for people; here they would only measure the limiter.
    ChildProcess server({DORVASH_SERVER_PATH, "--bind", "127.0.0.1", "--port", "0",
                         "--command-burst", "100000", "--command-rate", "100000"},
                        true);
    const std::string listening = server.ReadLine(std::chrono::seconds(5));
    const auto colon = listening.rfind(':');
    if (listening.rfind("listening on", 0) != 0 || colon == std::string::npos) {
        std::fprintf(stderr, "the lobby server did not start\n");
        return 1;
    }
    const auto serverPort = static_cast<uint16_t>(std::stoi(listening.substr(colon + 1)));
    Relay blueRelay(serverPort);
    Relay redRelay(serverPort);
    const auto portFor = [&](Relay& relay) {
        return std::to_string(options.Direct ? serverPort : relay.Port());
    };
    ChildProcess red({options.Player, "Bob", portFor(redRelay), "600", "0"}, true);
    ChildProcess blue({options.Player, "Ann", portFor(blueRelay), "0", "0", "Bob"}, true);
    const std::optional<Board> blueBoard = AwaitReady(blue);
    const std::optional<Board> redBoard = AwaitReady(red);
    if (!blueBoard || !redBoard) {
        std::fprintf(stderr, "the two programs did not get into a game\n");
        return 1;
    }

    // Blue's Pawn on column 4, row 5; Red's program shows the same square at the same place.
    const int column = 4, row = 5;
    const int size = redBoard->Size;
    const int redLeft = redBoard->Left + (column - 1) * size;
    const int redTop = redBoard->Top + (row - 1) * size;
    XTestFakeMotionEvent(display, DefaultScreen(display),
                         blueBoard->Left + (column - 1) * blueBoard->Size + blueBoard->Size / 2,
                         blueBoard->Top + (row - 1) * blueBoard->Size + blueBoard->Size / 2,
                         CurrentTime);
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    std::vector<double> wrote, relayed, shown, total;
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> idle(2000, 5000);
    for (int click = 0; click < options.Clicks; ++click) {
        const std::string before = Square(display, redLeft, redTop, size);
        blueRelay.Clear();
        redRelay.Clear();
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XSync(display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        const Clock::time_point released = Clock::now();
        XFlush(display);
        Clock::time_point painted;
        for (;;) {
            const std::string now = Square(display, redLeft, redTop, size);
            painted = Clock::now();
            if (now != before) {
                break;
            }
            if (painted - released > std::chrono::seconds(2)) {
                std::fprintf(stderr, "click %d did not reach the other board\n", click + 1);
                return 1;
            }
        }
        total.push_back(Millis(painted - released));
        if (!options.Direct) {
            const auto left = blueRelay.FirstAfter(true, released);
            const auto arrived = left ? redRelay.FirstAfter(false, *left) : std::nullopt;
            if (!left || !arrived) {
                std::fprintf(stderr, "click %d passed no relay\n", click + 1);
                return 1;
            }
            wrote.push_back(Millis(*left - released));
            relayed.push_back(Millis(*arrived - *left));
            shown.push_back(Millis(painted - *arrived));
        }
        // Both programs go back to sleep between clicks, as they do between a person's.
        std::this_thread::sleep_for(std::chrono::microseconds(idle(random)));
    }
    XCloseDisplay(display);

    if (options.Smoke) {
        std::printf("%d clicks went from one board to the other\n", options.Clicks);
        return 0;
    }
    std::printf("%d clicks, %s\n", options.Clicks,
                options.Direct ? "programs connected to the server directly"
                               : "each program through a timestamping relay");
    std::printf("%-44s %8s %8s %8s\n", "ms", "p50", "p99", "max");
    const auto line = [](const char* name, const std::vector<double>& values) {
        const Percentiles p = Summarise(values);
        std::printf("%-44s %8.3f %8.3f %8.3f\n", name, p.P50, p.P99, p.Max);
    };
    if (!options.Direct) {
        line("release -> Blue's bytes leave Blue", wrote);
        line("Blue's relay -> server -> Red's relay", relayed);
        line("Red's relay -> Red's board painted", shown);
    }
    line("end to end", total);
    return 0;
}
