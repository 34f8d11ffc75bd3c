// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One simulated player of the load generator: it joins the server, is paired with its
// neighbour (index ^ 1), then answers every game message from its partner with a new one
// carrying the time it was sent, so that the relay's latency can be taken on arrival.

#include <asio.hpp>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dorvash::bench {

enum class Protocol {
    // dorvash-server: nick, invite/accept, play(PARTNER,Z(TIME)).
    Dorvash,
    // An IRC server: NICK/USER, then PRIVMSG PARTNER :ZTIME.
    Irc,
};

// What every connection of a run shares, across the generator's threads.
struct LoadShared {
    Protocol protocol = Protocol::Dorvash;
    // Messages each connection keeps in flight towards its partner.
    int window = 1;
    // Join as soon as connected, instead of all together once every connection is open.
    bool joinOnConnect = false;
    // dorvash-server: announce kept games, so that the server checks every message. The
    // inviting side then plays real clicks (picking up and putting back a Pawn) with each
    // stamp, which the server runs through its rules engine; stamps travel as X( text.
    bool keepGames = false;
    // The first `chatters` connections chat, see LoadSettings.
    int chatters = 0;
    // Names are this and the index: runs one after another on one lobby take new names.
    std::string namePrefix = "L";
    // Connections spread over 127.0.0.1 and the loopback addresses after it.
    int sourceAddresses = 1;
    std::atomic<int> connected{0};
    std::atomic<int> ready{0};
    std::atomic<int> paired{0};
    std::atomic<int> failed{0};
    std::atomic<std::uint64_t> bytesIn{0};
    std::atomic<bool> measuring{false};
    std::atomic<bool> relaying{true};
};

class LoadConnection : public std::enable_shared_from_this<LoadConnection> {
public:
    LoadConnection(asio::io_context& io, LoadShared& shared, int index,
                   asio::ip::tcp::endpoint server, std::function<void()> onConnected);
    // The lobby name of connection `index`.
    std::string Name(int index) const { return shared_.namePrefix + std::to_string(index); }

    // Connects; onConnected runs once, when connected or failed.
    void Start();
    // Takes a name (dorvash-server) or registers (IRC).
    void Join();
    // Invites the partner (even indices only; the odd one accepts).
    void Invite();
    // Sends the first messages of the relay, or the first chat lines of a chatter.
    void BeginRelay();
    void Close();
    int Index() const { return index_; }

    // Relay latencies in nanoseconds and messages received, while measuring.
    std::vector<std::int64_t> latencies;
    std::uint64_t received = 0;

private:
    void Read();
    void OnSegment(std::string_view segment);
    void OnIrcLine(std::string_view line);
    void OnChatLines(std::string_view text);
    void OnRelayed(std::string_view stamp);
    void SendRelay();
    bool IsChatter() const { return index_ < shared_.chatters; }
    void Write(std::string_view bytes);
    void WriteMore();
    void MarkReady();
    void Connected();
    void Fail(const std::string& why);

    LoadShared& shared_;
    int index_;
    asio::ip::tcp::endpoint server_;
    asio::ip::tcp::socket socket_;
    std::function<void()> onConnected_;
    bool isReady_ = false;
    std::array<char, 16384> readBuffer_{};
    std::string input_;
    std::string queued_;
    std::string sending_;
    bool writing_ = false;
};

} // namespace dorvash::bench
