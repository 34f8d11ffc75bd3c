// SPDX-License-Identifier: GPL-3.0-or-later
#include "NodeDeath.h"

#include "FrontProxy.h"

#include <arpa/inet.h>
#include <chrono>
#include <functional>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace dorvash::bench {

namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

const std::string kSep = "\xA9";

std::string Cmd(const std::string& text) {
    return kSep + text;
}

// A program's connection with every wait bounded: a plain blocking socket read by poll.
class Player {
public:
    explicit Player(std::string nick) : nick_(std::move(nick)) {}
    ~Player() { Close(); }
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    void Connect(unsigned short port) {
        Close();
        input_.clear();
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int one = 1;
        setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            throw std::runtime_error("cannot connect to the proxy");
        }
    }
    void Close() {
        if (fd_ >= 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    void Send(const std::string& bytes) {
        if (send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(bytes.size())) {
            throw std::runtime_error(nick_ + ": send failed");
        }
    }
    // Waits (at most `limit`) for `text`; consumes the input up to its end and hands back
    // what came before it. False on time-out or when the connection closed first.
    bool Expect(const std::string& text, std::chrono::milliseconds limit,
                std::string* before = nullptr) {
        const auto deadline = SteadyClock::now() + limit;
        for (;;) {
            const auto at = input_.find(text);
            if (at != std::string::npos) {
                if (before != nullptr) {
                    *before = input_.substr(0, at);
                }
                input_.erase(0, at + text.size());
                return true;
            }
            if (!ReadSome(deadline)) {
                return false;
            }
        }
    }
    // Waits (at most `limit`) until the other end closes; what arrives meanwhile is dropped.
    bool ExpectClosed(std::chrono::milliseconds limit) {
        const auto deadline = SteadyClock::now() + limit;
        while (ReadSome(deadline)) {
            input_.clear();
        }
        return closed_;
    }
    const std::string& Nick() const { return nick_; }

private:
    bool ReadSome(SteadyClock::time_point deadline) {
        closed_ = false;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
        pollfd p{fd_, POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            return false;
        }
        char buffer[4096];
        const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0) {
            closed_ = true;
            return false;
        }
        input_.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    std::string nick_;
    int fd_ = -1;
    bool closed_ = false;
    std::string input_;
};

void Require(bool ok, const std::string& what) {
    if (!ok) {
        throw std::runtime_error(what);
    }
}

// Greets as a program with kept games and takes the player's name.
void JoinKeeping(Player& player, unsigned short port) {
    player.Connect(port);
    player.Send(Cmd("clientver(2.6.4)") + Cmd("keep(1)") + Cmd("nick(" + player.Nick() + ")"));
    Require(player.Expect("nickname set to " + player.Nick() + "\r\n", 10s),
            player.Nick() + " got no name");
}

// The TOKEN of "seat(TOKEN,SECONDS)" in `text`.
std::string SeatToken(const std::string& text) {
    const std::string head = Cmd("seat(");
    const auto at = text.find(head);
    if (at == std::string::npos) {
        return {};
    }
    const auto start = at + head.size();
    return text.substr(start, text.find(',', start) - start);
}

// Reconnects until the seat is back, asking again after a refusal (resumed()), as a
// program would while the lobby catches up. Returns the connections it took.
int Resume(Player& player, unsigned short port, const std::string& token,
           SteadyClock::time_point deadline) {
    for (int attempt = 1; SteadyClock::now() < deadline; ++attempt) {
        player.Connect(port);
        player.Send(Cmd("clientver(2.6.4)") + Cmd("keep(1)") +
                    Cmd("resume(" + player.Nick() + "," + token + ")") +
                    Cmd("nick(" + player.Nick() + ")"));
        // resumed(OPPONENT): the seat is back; resumed(): none to take yet.
        std::string opponent;
        if (player.Expect(Cmd("resumed("), 10s) && player.Expect(")", 1s, &opponent) &&
            !opponent.empty()) {
            return attempt;
        }
        player.Close();
        std::this_thread::sleep_for(20ms);
    }
    throw std::runtime_error(player.Nick() + " never got its seat back");
}

double SecondsSince(SteadyClock::time_point from) {
    return std::chrono::duration<double>(SteadyClock::now() - from).count();
}

// One kill: a fresh pair in a kept game on the node the proxy picks, that node killed.
DeathRound OneRound(LobbyNodes& nodes, FrontProxy& proxy, int round) {
    Player blue("Ann" + std::to_string(round));
    Player red("Bob" + std::to_string(round));
    JoinKeeping(blue, proxy.Port());
    JoinKeeping(red, proxy.Port());
    const int node = proxy.LastBackend();
    blue.Send(Cmd("invite(" + red.Nick() + "," + blue.Nick() + ")"));
    Require(red.Expect(Cmd("invite(" + red.Nick() + "," + blue.Nick() + ")"), 10s),
            "the invitation did not arrive");
    red.Send(Cmd("accept(" + blue.Nick() + "," + red.Nick() + ",ok)"));
    const std::string playing = Cmd("changenick(" + red.Nick() + "," + red.Nick() + ",1)");
    std::string blueStart, redStart;
    Require(blue.Expect(playing, 10s, &blueStart) && red.Expect(playing, 10s, &redStart),
            "the game did not start");
    const std::string blueToken = SeatToken(blueStart);
    const std::string redToken = SeatToken(redStart);
    Require(!blueToken.empty() && !redToken.empty(), "the game is not kept (no seat tokens)");

    DeathRound figures;
    const auto killed = SteadyClock::now();
    nodes.Kill(static_cast<std::size_t>(node));
    // The proxy closes each program's side once its node has gone.
    Require(blue.ExpectClosed(10s) && red.ExpectClosed(10s), "the proxy kept a dead connection");
    const auto deadline = killed + 30s;
    // Both come back at once, as two programs would.
    int attempts[2] = {0, 0};
    std::string errors[2];
    const auto comeBack = [&](int which, Player& player, const std::string& token) {
        try {
            attempts[which] = Resume(player, proxy.Port(), token, deadline);
        } catch (const std::exception& e) {
            errors[which] = e.what();
        }
    };
    std::thread redBack(comeBack, 1, std::ref(red), std::cref(redToken));
    comeBack(0, blue, blueToken);
    redBack.join();
    Require(errors[0].empty(), errors[0]);
    Require(errors[1].empty(), errors[1]);
    figures.resumed = SecondsSince(killed);
    figures.attempts = attempts[0] + attempts[1];
    // Blue is to move: it picks up a Pawn, which the kept game lets through.
    blue.Send(Cmd("play(" + red.Nick() + ",M(4, 5))"));
    Require(red.Expect(Cmd("play(" + red.Nick() + ",M(4, 5))"), 10s),
            "the move after the resume was not relayed");
    figures.playing = SecondsSince(killed);
    blue.Send(Cmd("end(" + red.Nick() + "," + blue.Nick() + ")"));
    red.Expect(Cmd("end("), 5s);
    blue.Close();
    red.Close();
    nodes.Restart(static_cast<std::size_t>(node));
    return figures;
}

} // namespace

DeathFigures MeasureNodeDeath(LobbyNodes& nodes, int kills) {
    DeathFigures figures;
    FrontProxy proxy(nodes.Ports());
    for (int round = 0; round < kills; ++round) {
        try {
            figures.rounds.push_back(OneRound(nodes, proxy, round));
        } catch (const std::exception& e) {
            figures.error = "round " + std::to_string(round + 1) + ": " + e.what();
            break;
        }
    }
    return figures;
}

} // namespace dorvash::bench
