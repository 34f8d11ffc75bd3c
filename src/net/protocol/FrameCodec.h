// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Cuts the byte stream from a peer into commands and plain text.
//
// Wire format (single-byte text; SEP is byte 0xA9):
//
//   stream    = { command | plain } ;
//   command   = SEP name "(" arguments ")" ;
//   name      = the bytes up to the first "(" (in practice letters, case-sensitive) ;
//   arguments = bytes in which "(" and ")" balance; the ")" that closes the command is the
//               first one at which the depth, starting at 1, reaches 0 ;
//   plain     = any bytes that are not part of a command (chat lines, server notices).
//
// There is no terminator, length or checksum. Within one chunk the commands come out in
// their order, then the plain text of the chunk, all pieces joined, as one text.
//
// TCP may cut a command anywhere, so an unfinished trailing command is held and put in
// front of the next chunk: SEP followed only by letters, or SEP letters "(" with arguments
// whose closing ")" has not come yet. At most `maxHeld` bytes are held; a longer tail is
// dropped so that a peer cannot make us hold unbounded memory. Names never hold a SEP, so
// a new SEP before the "(" ends a held name: what was held is handled as a chunk that ends
// there, and the rest as the next chunk.
//
// Any other SEP that does not begin a complete command is handled by the mode:
// - Client: as the lobby client always has: SEP without any later "(" drops the whole text
//   collected so far and yields an empty plain text; SEP name "(" without its ")" drops the
//   command; an empty name ends the parsing and yields the rest as plain text.
// - Server: a SEP not followed by letters and "(" starts nothing and is dropped from the
//   plain text; everything else stays.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dorvash {

enum class FramingMode { Client, Server };

struct FrameCodecOptions {
    FramingMode Mode = FramingMode::Client;
    std::size_t MaxHeld = 64 * 1024;
};

// One piece of a received chunk.
struct FrameEvent {
    enum class Kind { Command, Text };
    Kind Type = Kind::Text;
    std::string Name;      // Command: the command name
    std::string Arguments; // Command: the text between "(" and the closing ")"
    std::string Text;      // Text: the plain text of the chunk

    bool operator==(const FrameEvent&) const = default;
};

class FrameCodec {
public:
    explicit FrameCodec(FrameCodecOptions options = {}) : options_(options) {}

    // Feeds one chunk; returns its commands in order, then at most one plain text (the
    // events of a held name that the chunk ends come first).
    std::vector<FrameEvent> Push(std::string_view chunk);
    // Forgets a held unfinished command (a new connection).
    void Reset() {
        held_.clear();
        scan_ = {};
    }
    // Bytes of the unfinished command waiting for the next chunk.
    std::size_t HeldBytes() const { return held_.size(); }

private:
    // How far the held command has been read, so that each new byte is looked at once.
    struct TailScan {
        std::size_t NameLength = 0;
        bool InArguments = false;
        long Depth = 0;
    };
    // Continues `scan` over `bytes`; false once they finish the command or show that it
    // cannot be one.
    static bool StillUnfinished(std::string_view bytes, TailScan& scan);
    // The framing loop over one buffer; with `holdTail` an unfinished trailing command is
    // kept for the next chunk.
    std::vector<FrameEvent> Frame(std::string_view view, bool holdTail);

    FrameCodecOptions options_;
    std::string held_;
    TailScan scan_;
};

// Splits plain text into transcript lines at CR, LF or CR LF, keeping the non-empty ones;
// a text without any line end is one line, even when empty.
std::vector<std::string> SplitTranscriptLines(std::string_view text);

} // namespace dorvash
