// SPDX-License-Identifier: GPL-3.0-or-later
#include "Motd.h"

#include "ChatText.h"
#include "net/protocol/CommandForm.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace dorvash::server {

// Turns a message of the day into framed sys commands ready to send. ReadMotd loads the start of
// the file, or sets Error, and passes the text here to be split, cut, cleaned and framed.
MotdText MotdFromText(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size() && lines.size() < kMaxMotdLines) {
        // A last line without a newline ends at the end of the text, and a final newline adds no
        // empty line.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(CleanCommandText(line.substr(0, kMaxChatBytes)));
        at = end + 1;
    }
    while (!lines.empty() && lines.back().empty()) {
        lines.pop_back();
    }
    MotdText motd;
    for (const std::string& line : lines) {
        motd.Commands += FrameCommand(CommandText("sys", line));
    }
    motd.Lines = lines.size();
    return motd;
}

MotdText ReadMotd(const std::string& path) {
    std::error_code ignored;
    std::ifstream in(path, std::ios::binary);
    // On Linux a folder can be opened as a stream, so it needs its own check.
    if (!in || std::filesystem::is_directory(path, ignored)) {
        MotdText failed;
        failed.Error =
            "cannot read " + path + ": " + (in ? "it is a folder" : std::strerror(errno));
        return failed;
    }
    // Only the start can be shown: a huge file costs no more than that.
    std::string text(kMaxMotdLines * (kMaxChatBytes + 2), '\0');
    // The buffer allows each line two bytes for its line ending; an overlong line uses up room of
    // later ones.
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return MotdFromText(text);
}

} // namespace dorvash::server
