// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the lobby protocol sends its bytes; the socket layer implements it.

#include <chrono>
#include <string>

namespace dorvash {

class CommandSink {
public:
    virtual ~CommandSink() = default;

    // Sends byte 169 followed by `commandText` (see FrameCommand), in one write.
    virtual void SendCommand(const std::string& commandText) = 0;
    // Sends `text` unchanged: chat lines and the end-of-game announcement.
    virtual void SendRawText(const std::string& text) = 0;
    // Both ends speak the keep-alive: send a ping after `ping` without output, and take the
    // connection for dropped after `silent` without input.
    virtual void KeepAlive(std::chrono::milliseconds /*ping*/,
                           std::chrono::milliseconds /*silent*/) {}
};

} // namespace dorvash
