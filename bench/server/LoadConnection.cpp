// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoadConnection.h"

#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>

namespace dorvash::bench {

namespace {

// Drives one client socket through connecting, taking a name, pairing and an echo loop, all by
// asio callbacks. Received bytes gather in input_, are cut into IRC lines or separator-led
// segments, and recognised messages move shared counters or trigger replies through Write.
// Relaying paces itself: one arrival triggers one new message, so BeginRelay fixes how many
// circulate. Pending handlers hold a shared_ptr to the connection, so a shared_ptr has to own it
// before Start. The plain members have no lock and rely on a single thread running the io_context.
constexpr char kSep = '\xA9';

// The steady clock does not jump when the system time is set. Sender and receiver must read the
// same clock; in a chat run over several processes the stamp can come from another process.
std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A command at the start of `segment` whose ")" has arrived, and after it nothing or
// plain text ending in a line end.
bool IsComplete(std::string_view segment) {
    std::size_t i = 0;
    if (!segment.empty() && segment[0] == kSep) {
        const std::size_t open = segment.find('(');
        if (open == std::string_view::npos) {
            return false;
        }
        // Parentheses nest, so the first ")" need not end the command: in "play(L1,Z(12))" the
        // depth runs 1, 2, 1, 0 and the loop stops at the last one. If it never returns to 0, i
        // reaches the end and the segment waits for more bytes.
        int depth = 0;
        for (i = open; i < segment.size(); ++i) {
            depth += segment[i] == '(' ? 1 : segment[i] == ')' ? -1 : 0;
            if (depth == 0) {
                break;
            }
        }
        if (i == segment.size()) {
            return false;
        }
        ++i;
    }
    // Text without its line end may be cut inside a number: a chat stamp 12345 that has arrived as
    // far as 123 would parse as a wrong time.
    return i == segment.size() || segment.back() == '\n';
}

} // namespace

LoadConnection::LoadConnection(asio::io_context& io, LoadShared& shared, int index,
                               asio::ip::tcp::endpoint server, std::function<void()> onConnected)
    : shared_(shared), index_(index), server_(server), socket_(io),
      onConnected_(std::move(onConnected)) {}

void LoadConnection::Start() {
    if (shared_.sourceAddresses > 1) {
        // One source address has about 28,000 ports towards one server; the port is taken
        // at connect, so that another source address gets a range of its own.
        asio::error_code error;
        socket_.open(asio::ip::tcp::v4(), error);
        socket_.set_option(
            asio::detail::socket_option::boolean<IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT>(true), error);
        // With three source addresses, connection 7 gets 7 % 3 = 1 and binds to 127.0.0.2.
        const auto source =
            asio::ip::address_v4(asio::ip::address_v4::loopback().to_uint() +
                                 static_cast<unsigned>(index_ % shared_.sourceAddresses));
        socket_.bind({source, 0}, error);
        if (error) {
            Fail("bind: " + error.message());
            return;
        }
    }
    socket_.async_connect(server_, [self = shared_from_this()](const asio::error_code& error) {
        if (error) {
            self->Fail("connect: " + error.message());
            return;
        }
        asio::error_code ignored;
        // Otherwise small messages could be held back to be merged, and the wait would show up as
        // relay latency.
        self->socket_.set_option(asio::ip::tcp::no_delay(true), ignored);
        self->Connected();
        if (self->shared_.joinOnConnect) {
            self->Join();
        }
        self->Read();
    });
}

void LoadConnection::Join() {
    const std::string name = Name(index_);
    if (shared_.protocol == Protocol::Dorvash) {
        Write(std::string(1, kSep) + "clientver(2.6.4)" +
              (shared_.keepGames ? std::string(1, kSep) + "keep(1)" : std::string()) + kSep +
              "nick(" + name + ")");
    } else {
        Write("NICK " + name + "\r\nUSER u 0 * :load\r\n");
    }
}

void LoadConnection::Invite() {
    Write(std::string(1, kSep) + "invite(" + Name(index_ ^ 1) + ",x)");
}

void LoadConnection::BeginRelay() {
    if (shared_.chatters > 0 && !IsChatter()) {
        return;
    }
    // Both partners of a pair do this, so with a window of 2 four messages circulate between them.
    for (int i = 0; i < shared_.window; ++i) {
        SendRelay();
    }
}

void LoadConnection::Close() {
    asio::error_code ignored;
    socket_.close(ignored);
}

void LoadConnection::Read() {
    socket_.async_read_some(
        asio::buffer(readBuffer_),
        [self = shared_from_this()](const asio::error_code& error, std::size_t n) {
            if (error) {
                // Close ends the pending read with operation_aborted, which is no failure; a
                // disconnect after the name was taken is not counted either.
                if (error != asio::error::operation_aborted && !self->isReady_) {
                    self->Fail("read: " + error.message());
                }
                return;
            }
            self->shared_.bytesIn.fetch_add(n, std::memory_order_relaxed);
            self->input_.append(self->readBuffer_.data(), n);
            // This view points into input_, so the handlers called below must leave input_ alone;
            // their replies go to queued_, and the consumed part is erased after the loop.
            std::string_view in(self->input_);
            std::size_t start = 0;
            if (self->shared_.protocol == Protocol::Irc) {
                for (auto end = in.find("\r\n"); end != std::string_view::npos;
                     end = in.find("\r\n", start)) {
                    self->OnIrcLine(in.substr(start, end - start));
                    start = end + 2;
                }
            } else {
                for (;;) {
                    // The search starts one past the separator that opens the current segment. The
                    // last segment has no successor to end it, so IsComplete decides whether to
                    // handle it now or keep it for the next read.
                    const std::size_t next = in.find(kSep, start + 1);
                    if (next == std::string_view::npos) {
                        if (IsComplete(in.substr(start))) {
                            self->OnSegment(in.substr(start));
                            start = in.size();
                        }
                        break;
                    }
                    self->OnSegment(in.substr(start, next - start));
                    start = next;
                }
            }
            self->input_.erase(0, start);
            self->Read();
        });
}

void LoadConnection::OnSegment(std::string_view segment) {
    const auto starts = [&](std::string_view head) {
        return segment.substr(0, head.size()) == head;
    };
    if (shared_.chatters > 0) {
        OnChatLines(segment);
    } else if (starts("\xA9play(")) {
        auto stamp = segment.find("Z(");
        if (stamp == std::string_view::npos) {
            stamp = segment.find("X(");
        }
        if (stamp != std::string_view::npos) {
            OnRelayed(segment.substr(stamp + 2));
        }
    } else if (starts("\xA9invite(")) {
        Write(std::string(1, kSep) + "accept(" + Name(index_ ^ 1) + ",x,ok)");
        shared_.paired.fetch_add(1, std::memory_order_relaxed);
    } else if (starts("\xA9"
                      "accept(")) {
        // The literal is split because "acce" are hex digits and would be read into the \xA9
        // escape. The invited side counts on the invite and this side on the accept, so a pair
        // adds 2.
        shared_.paired.fetch_add(1, std::memory_order_relaxed);
    }
    if (!isReady_ && segment.find("nickname set to ") != std::string_view::npos) {
        MarkReady();
    }
}

void LoadConnection::OnIrcLine(std::string_view line) {
    if (line.substr(0, 5) == "PING ") {
        Write("PONG " + std::string(line.substr(5)) + "\r\n");
        return;
    }
    const auto privmsg = line.find(" PRIVMSG ");
    if (privmsg != std::string_view::npos) {
        const auto text = line.find(" :Z", privmsg);
        if (text != std::string_view::npos) {
            OnRelayed(line.substr(text + 3));
        }
        return;
    }
    if (!isReady_ && line.find(" 001 ") != std::string_view::npos) {
        MarkReady();
    } else if (!isReady_ && line.substr(0, 5) == "ERROR") {
        Fail(std::string(line));
    }
}

void LoadConnection::OnChatLines(std::string_view text) {
    for (auto at = text.find(": Z"); at != std::string_view::npos; at = text.find(": Z", at + 3)) {
        // The name runs back to the line's start or to the command in front of it.
        std::size_t from = at;
        // In "L12: Z99" the walk stops at "L" and yields "L12". It accepts letters and digits
        // only, so a name prefix with other characters would never match Name and the chatter
        // would not go on.
        while (from > 0 && std::isalnum(static_cast<unsigned char>(text[from - 1]))) {
            --from;
        }
        const bool own = text.substr(from, at - from) == Name(index_);
        if (!IsChatter()) {
            OnRelayed(text.substr(at + 3));
        } else if (own && shared_.relaying.load(std::memory_order_relaxed)) {
            SendRelay();
        }
    }
}

void LoadConnection::OnRelayed(std::string_view stamp) {
    std::int64_t sent = 0;
    std::from_chars(stamp.data(), stamp.data() + stamp.size(), sent);
    // The moment of arrival decides: a message sent during the warm-up counts if it lands inside
    // the measured window.
    if (shared_.measuring.load(std::memory_order_relaxed)) {
        latencies.push_back(NowNs() - sent);
        ++received;
    }
    // A listener only listens; its chatter goes on when its own line comes back.
    if (shared_.chatters == 0 && shared_.relaying.load(std::memory_order_relaxed)) {
        SendRelay();
    }
}

void LoadConnection::SendRelay() {
    const std::string partner = Name(index_ ^ 1);
    const std::string stamp = std::to_string(NowNs());
    if (shared_.chatters > 0) {
        Write("Z" + stamp + "\r\n");
    } else if (shared_.protocol == Protocol::Dorvash) {
        const std::string data = !shared_.keepGames ? "Z(" + stamp + ")"
                                 : index_ % 2 == 0  ? "M(4, 5)X(" + stamp + ")"
                                                    : "X(" + stamp + ")";
        Write(std::string(1, kSep) + "play(" + partner + "," + data + ")");
    } else {
        Write("PRIVMSG " + partner + " :Z" + stamp + "\r\n");
    }
}

void LoadConnection::Write(std::string_view bytes) {
    queued_.append(bytes);
    WriteMore();
}

void LoadConnection::WriteMore() {
    // Two async_write calls on one socket must not overlap, or their bytes could interleave. Text
    // written meanwhile gathers in queued_ and leaves in one later write, while sending_ stays
    // unchanged because asio only refers to its memory.
    if (writing_ || queued_.empty()) {
        return;
    }
    sending_.swap(queued_);
    queued_.clear();
    writing_ = true;
    asio::async_write(socket_, asio::buffer(sending_),
                      [self = shared_from_this()](const asio::error_code& error, std::size_t) {
                          self->writing_ = false;
                          self->sending_.clear();
                          if (!error) {
                              self->WriteMore();
                          }
                      });
}

void LoadConnection::MarkReady() {
    isReady_ = true;
    shared_.ready.fetch_add(1, std::memory_order_relaxed);
}

void LoadConnection::Connected() {
    shared_.connected.fetch_add(1, std::memory_order_relaxed);
    if (onConnected_) {
        // The callback is cleared before it runs, so a later Fail cannot call it again and start
        // one more waiting connection.
        std::exchange(onConnected_, nullptr)();
    }
}

void LoadConnection::Fail(const std::string& why) {
    // fetch_add returns the old count, so only the first failure among the connections sharing it
    // is printed.
    if (shared_.failed.fetch_add(1, std::memory_order_relaxed) == 0) {
        std::fprintf(stderr, "connection %d failed: %s\n", index_, why.c_str());
    }
    if (onConnected_) {
        std::exchange(onConnected_, nullptr)();
    }
}

} // namespace dorvash::bench
