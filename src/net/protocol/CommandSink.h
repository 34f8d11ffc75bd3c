#pragma once
// Where the lobby protocol sends its bytes; the socket layer implements it.

#include <string>

namespace dorvash {

class CommandSink {
public:
    virtual ~CommandSink() = default;

    // Sends byte 169 followed by `commandText` (see FrameCommand), in one write.
    virtual void SendCommand(const std::string& commandText) = 0;
    // Sends `text` unchanged: chat lines and the end-of-game announcement.
    virtual void SendRawText(const std::string& text) = 0;
};

} // namespace dorvash
