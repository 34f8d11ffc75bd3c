// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace dorvash::server::test {

namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

// Shows bytes 169 as {169} and line ends as \r\n in failure messages.
std::string Printable(std::string_view bytes) {
    std::string shown;
    for (char c : bytes) {
        // Both sides are plain char, so this holds whether char is signed or not; a comparison
        // with the number 169 would fail where it is signed.
        if (c == '\xA9') {
            shown += "{169}";
        } else if (c == '\r') {
            shown += "\\r";
        } else if (c == '\n') {
            shown += "\\n";
        } else {
            shown += c;
        }
    }
    return shown;
}

} // namespace

TestClient::TestClient(unsigned short port, const char* sourceAddress, int receiveBuffer) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    if (fd_ < 0) {
        throw std::runtime_error("socket failed");
    }
    const int on = 1;
    // Small commands go out at once instead of waiting to be joined with later ones.
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // Has to come before connect, because the window scaling is settled in the TCP handshake.
    if (receiveBuffer > 0) {
        setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    }
    // The port stays 0, so the system picks a free one and only the address is fixed.
    if (sourceAddress != nullptr) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, sourceAddress, &local.sin_addr);
        if (bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            throw std::runtime_error("bind failed");
        }
    }
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
        throw std::runtime_error("connect failed");
    }
}

TestClient::~TestClient() {
    close(fd_);
}

void TestClient::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        // Without MSG_NOSIGNAL, writing to a connection the server has closed would raise SIGPIPE
        // and end the test program.
        const ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        // A failed send is not reported here; sent_ counts only the bytes the system accepted.
        if (n <= 0) {
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
        sent_ += static_cast<std::size_t>(n);
    }
}

std::string TestClient::Join(std::string_view nick) {
    Send(Cmd("clientver(2.6.4)") + Cmd("nick(" + std::string(nick) + ")") + Cmd("sendnicks()"));
    return ReadNickNotice();
}

std::string TestClient::JoinKeeping(std::string_view nick, std::string_view token, int version) {
    const std::string name(nick);
    // As the program does: resume, then nick, which changes nothing once the seat is back.
    Send(Cmd("clientver(2.6.4)") + Cmd("keep(" + std::to_string(version) + ")") +
         (token.empty() ? "" : Cmd("resume(" + name + "," + std::string(token) + ")")) +
         Cmd("nick(" + name + ")") + Cmd("sendnicks()"));
    // Without a token no resume was sent, so there is no answer to wait for.
    if (token.empty()) {
        return ReadNickNotice();
    }
    // A seat given back brings no nickname notice: the name is the seat's. What the answer
    // says is left in the input for the test to read.
    std::string before, opponent;
    // The text between the brackets is the opponent; the first closing bracket ends it.
    if (!Expect(Cmd("resumed("), &before) || !Expect(")", &opponent)) {
        ADD_FAILURE() << "no answer to resume";
        return {};
    }
    // Expect consumed the answer and what came before it, so both go back in front of the input
    // that followed.
    input_.insert(0, before + Cmd("resumed(" + opponent + ")"));
    // An empty opponent means no seat was given back, so the nick command counts and its notice
    // follows. Reading that notice consumes the input in front of it.
    if (opponent.empty()) {
        return ReadNickNotice();
    }
    // Set by hand as no notice is read on this path; Sync needs the name.
    nick_ = name;
    return name;
}

std::string TestClient::Rename(std::string_view wanted) {
    Send(Cmd("nick(" + std::string(wanted) + ")"));
    return ReadNickNotice();
}

std::string TestClient::ReadNickNotice() {
    std::string name;
    // The name runs to the line end, since it may contain blanks. On failure nick_ keeps its old
    // value.
    if (!Expect("nickname set to ", nullptr) || !Expect("\r\n", &name)) {
        ADD_FAILURE() << "no nickname notice";
        return {};
    }
    nick_ = name;
    return name;
}

bool TestClient::ReadSome(std::chrono::milliseconds wait) {
    if (closed_) {
        return false;
    }
    pollfd p{fd_, POLLIN, 0};
    // Running out of time returns true like a read does: false is kept for a connection that has
    // ended, and callers watch their own deadlines.
    if (poll(&p, 1, static_cast<int>(wait.count())) <= 0) {
        return true;
    }
    char buffer[65536];
    const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
    // Zero is the orderly end and a negative value an error; both close the client for good, while
    // unread input stays available.
    if (n <= 0) {
        closed_ = true;
        return false;
    }
    input_.append(buffer, static_cast<std::size_t>(n));
    if (keepTranscript_) {
        transcript_.append(buffer, static_cast<std::size_t>(n));
    }
    received_ += static_cast<std::size_t>(n);
    return true;
}

::testing::AssertionResult TestClient::Expect(std::string_view expected, std::string* before,
                                              std::chrono::milliseconds wait) {
    // Fixed once, so input that trickles in cannot stretch the wait.
    const auto deadline = SteadyClock::now() + wait;
    for (;;) {
        // Searching before reading finds text that is already here without waiting, and searching
        // from the front again finds text split over two reads.
        const auto at = input_.find(expected);
        if (at != std::string::npos) {
            if (before != nullptr) {
                *before = input_.substr(0, at);
            }
            input_.erase(0, at + expected.size());
            return ::testing::AssertionSuccess();
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
        // Less than a millisecond left rounds down to 0 and counts as over. A failure leaves the
        // input as it is.
        if (left <= 0ms || !ReadSome(left)) {
            return ::testing::AssertionFailure()
                   << "expected \"" << Printable(expected) << "\", have \"" << Printable(input_)
                   << "\"" << (closed_ ? " and the connection is closed" : "");
        }
    }
}

std::string TestClient::Sync() {
    Send(Cmd("nick(" + nick_ + ")"));
    std::string before;
    // The line end belongs to the match: without it, Ann would also match a notice for Ann2.
    if (!Expect("nickname set to " + nick_ + "\r\n", &before)) {
        ADD_FAILURE() << "no answer to the sync of " << nick_;
    }
    return before;
}

std::string TestClient::TakeInput(std::chrono::milliseconds wait) {
    // A single read, so this returns once something arrives, not after the full wait, and waits
    // even when input is already pending.
    ReadSome(wait);
    return std::exchange(input_, {});
}

::testing::AssertionResult TestClient::ExpectClosed() {
    const auto deadline = SteadyClock::now() + 5s;
    while (SteadyClock::now() < deadline) {
        // Short waits let the loop look at the deadline often; a quiet 100 ms returns true and the
        // loop goes on.
        if (!ReadSome(100ms)) {
            return ::testing::AssertionSuccess();
        }
        // A closed connection may first hand over a lot of queued input; only the end counts.
        if (input_.size() > (1u << 20)) {
            input_.erase(0, input_.size() - 1024);
        }
    }
    return ::testing::AssertionFailure() << "the connection is still open";
}

} // namespace dorvash::server::test
