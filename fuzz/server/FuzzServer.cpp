// SPDX-License-Identifier: GPL-3.0-or-later
// Drives the lobby with up to four connections that connect, send and leave in any order,
// on a clock the input moves forward. Besides crashes, it checks what the lobby sends: a
// client must be able to read every message as the commands the server meant, and no text
// from a user may pass for a command.
#include "Lobby.h"
#include "net/protocol/FrameCodec.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

namespace {

using namespace dorvash;
using namespace dorvash::server;

constexpr int kSlots = 4;

// Pieces of the lobby's language, so that the fuzzer reaches past the framing quickly.
constexpr std::array<std::string_view, 36> kTokens = {
    "\xA9",       "nick(",    "clientver(", "sendnicks()",
    "invite(",    "accept(",  "refuse(",    "end(",
    "play(",      ")",        "(",          ",",
    "Ann",        "Bob",      "ann",        "Carl",
    "*** ",       "C(board)", "M(3, 4)",    "\r\n",
    " ",          "2.6.4",    "1.0.0",      "\xAE",
    "\"",         "sys(",     "x",          "Guest1",
    "Ann,Bob,ok", "Bob,Ann",  "\x01",       "0123456789abcdef",
    "keep(1)",    "resume(",  "digest(",    "M(4, 5)",
};

void Fail(const char* what, std::string_view bytes) {
    std::fprintf(stderr, "%s: %.*s\n", what, static_cast<int>(bytes.size()), bytes.data());
    std::abort();
}

// Every message the lobby sends is either commands only, each one the server sends, or
// one chat or notice line without separator that ends in CR LF.
void CheckMessage(std::string_view bytes) {
    static const std::set<std::string> known = {
        "update", "oldver", "addnick", "changenick", "removenick", "invite",  "accept", "refuse",
        "end",    "play",   "sys",     "keep",       "seat",       "resumed", "board"};
    if (bytes.empty()) {
        Fail("empty message", bytes);
    }
    if (bytes.front() != '\xA9') {
        if (bytes.find('\xA9') != std::string_view::npos || bytes.size() < 2 ||
            bytes.substr(bytes.size() - 2) != "\r\n") {
            Fail("bad plain line", bytes);
        }
        return;
    }
    FrameCodec client(FrameCodecOptions{FramingMode::Client});
    for (const FrameEvent& event : client.Push(bytes)) {
        if (event.Type != FrameEvent::Kind::Command || known.count(event.Name) == 0) {
            Fail("message does not read as server commands", bytes);
        }
    }
    if (client.HeldBytes() != 0) {
        Fail("unfinished command", bytes);
    }
}

class RecordingOutput : public LobbyOutput {
public:
    void Send(ConnectionId, std::string_view bytes, Delivery) override { CheckMessage(bytes); }
    void Close(ConnectionId id, CloseMode, std::string_view) override { closing.insert(id); }
    void HoldInput(ConnectionId id, Clock::duration) override { held.insert(id); }

    std::set<ConnectionId> closing;
    std::set<ConnectionId> held;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Clock::time_point now{};
    RecordingOutput output;
    EventLog log;
    ServerLimits limits;
    limits.MaxCommandBytes = 512;
    limits.MaxPendingBytes = 256;
    Lobby lobby(
        output, limits, [&now] { return now; }, log);
    std::array<ConnectionId, kSlots> ids{};
    ConnectionId nextId = 1;

    std::size_t at = 0;
    const auto next = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };
    while (at < size) {
        const std::uint8_t op = next();
        const int slot = op % kSlots;
        now += std::chrono::milliseconds(100 * (op >> 6));
        // The server tells the lobby of a closed connection from a later handler.
        for (ConnectionId id : output.closing) {
            lobby.Disconnected(id);
            for (ConnectionId& held : ids) {
                held = held == id ? 0 : held;
            }
        }
        output.closing.clear();
        // Held input goes on whenever the clock has moved, as the server's timer would.
        if (op >> 6) {
            const std::set<ConnectionId> held = std::move(output.held);
            output.held.clear();
            for (ConnectionId id : held) {
                lobby.ResumeInput(id, op & 0xff);
            }
        }
        // The server's timer for seats that wait for their program.
        lobby.Expire();
        switch ((op >> 2) % 8) {
        case 0:
            if (ids[slot] == 0) {
                ids[slot] = nextId++;
                lobby.Connected(ids[slot], "127.0.0.1");
            }
            break;
        case 1:
            if (ids[slot] != 0) {
                lobby.Disconnected(ids[slot]);
                ids[slot] = 0;
            }
            break;
        default: {
            std::string chunk;
            const int pieces = next() % 16 + 1;
            for (int i = 0; i < pieces && at < size; ++i) {
                const std::uint8_t token = next();
                if (token < 0xE0) {
                    chunk += kTokens[token % kTokens.size()];
                } else {
                    chunk += static_cast<char>(next());
                }
            }
            if (ids[slot] != 0) {
                lobby.Received(ids[slot], chunk);
            }
        }
        }
    }
    for (ConnectionId id : ids) {
        if (id != 0) {
            lobby.Disconnected(id);
        }
    }
    // Every seat still waiting gives up.
    now += std::chrono::hours(1);
    lobby.Expire();
    if (lobby.UserCount() != 0) {
        Fail("users left behind", "");
    }
    return 0;
}
