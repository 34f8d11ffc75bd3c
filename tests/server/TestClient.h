// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A lobby client for the tests: a plain blocking socket on 127.0.0.1 whose every wait has
// a deadline.

#include "net/protocol/KeptGames.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>

namespace dorvash::server::test {

// Byte 169, which starts every command.
inline const std::string kSep = "\xA9";

// The bytes of a command as sent: byte 169, the text.
inline std::string Cmd(std::string_view text) {
    return kSep + std::string(text);
}

class TestClient {
public:
    // Connects to 127.0.0.1:port, from `sourceAddress` (another loopback address) if given;
    // a small receive buffer makes a reader that falls behind quickly.
    explicit TestClient(unsigned short port, const char* sourceAddress = nullptr,
                        int receiveBuffer = 0);
    ~TestClient();
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    void Send(std::string_view bytes);
    // clientver, nick and sendnicks, as the lobby client answers the greeting; returns the
    // name the server gives.
    std::string Join(std::string_view nick);
    // The greeting of a program with the kept-games extension: keep(version) after
    // clientver, and resume with the seat's token before the nick command when `token` is
    // given.
    std::string JoinKeeping(std::string_view nick, std::string_view token = {},
                            int version = kKeepVersion);
    // Sends nick(wanted); returns the name the server gives.
    std::string Rename(std::string_view wanted);

    // Waits (at most `wait`) until `expected` has arrived; consumes the input up to it and
    // hands back, if asked, what came in front of it.
    ::testing::AssertionResult Expect(std::string_view expected, std::string* before = nullptr,
                                      std::chrono::milliseconds wait = std::chrono::seconds(3));
    // The server has handled everything sent so far: a nick command for the name we
    // already have is answered to us alone. Returns what arrived before that answer.
    std::string Sync();
    // Waits (at most 5 s) for the server to close the connection.
    ::testing::AssertionResult ExpectClosed();
    // Input received and not yet consumed.
    const std::string& Pending() const { return input_; }
    // Waits at most `wait` for input; returns and consumes all there is.
    std::string TakeInput(std::chrono::milliseconds wait);
    const std::string& Nick() const { return nick_; }
    // Every byte sent and received so far.
    std::size_t SentBytes() const { return sent_; }
    std::size_t ReceivedBytes() const { return received_; }
    // Keeps every byte received from now on, consumed or not, for tests that compare whole
    // conversations.
    void KeepTranscript() { keepTranscript_ = true; }
    const std::string& Transcript() const { return transcript_; }

private:
    // Reads what is there, waiting at most `wait`; false on EOF or error.
    bool ReadSome(std::chrono::milliseconds wait);
    // The name in the server's next "nickname set to" notice.
    std::string ReadNickNotice();

    int fd_ = -1;
    bool closed_ = false;
    std::string input_;
    std::string nick_;
    std::size_t sent_ = 0;
    std::size_t received_ = 0;
    bool keepTranscript_ = false;
    std::string transcript_;
};

} // namespace dorvash::server::test
