// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerConfig.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvash::server {

namespace {

// Reads a configuration file and sets the server's options from it. LoadServerConfig opens the
// path, checks what it opened, reads it up to a size limit and hands the text to
// ApplyServerConfig, which sets one option a line. Both return an empty text on success and the
// error otherwise. Lines before a bad one stay applied, so the options are not to be used after an
// error.
std::string_view Trim(std::string_view text) {
    // With "\r" among the blanks, files with Windows line ends read the same.
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Closes the descriptor on every way out.
struct Descriptor {
    // Owned by this object alone: a copy would close the same number twice.
    int Fd;
    ~Descriptor() {
        if (Fd >= 0) {
            close(Fd);
        }
    }
};

} // namespace

std::string ApplyServerConfig(std::string_view text, const std::string& fileName,
                              ServerOptions& options, std::vector<std::string>& warnings) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        text.remove_prefix(kByteOrderMark.size());
    }
    std::map<std::string, std::size_t> seen;
    std::size_t number = 0;
    while (!text.empty()) {
        // Without a newline find gives npos, and the minimum makes the last line end with the
        // text.
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = Trim(text.substr(0, end));
        // Capped because the last line may have no newline to skip: "a=1" has end 3, and removing
        // 4 of 3 bytes is undefined.
        text.remove_prefix(std::min(end + 1, text.size()));
        // Counted before blank lines and comments are skipped, so that messages give the line an
        // editor shows.
        ++number;
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const std::string where = fileName + ":" + std::to_string(number) + ": ";
        // The first "=" splits the line, so a value may contain more of them.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            return where + "expected KEY = VALUE, got " + Quoted(line);
        }
        const std::string key(Trim(line.substr(0, equals)));
        const std::string value(Trim(line.substr(equals + 1)));
        switch (SetServerOption(options, key, value)) {
        case OptionResult::Set:
            break;
        case OptionResult::UnknownName:
            return where + "unknown key " + Quoted(key);
        case OptionResult::BadValue: {
            const std::string range = OptionRange(key);
            return where + "bad value for " + key + ": " + Quoted(value) +
                   (range.empty() ? "" : " (" + range + ")");
        }
        }
        if (const std::string folded = FoldedOptionWarning(key); !folded.empty()) {
            warnings.push_back(where + folded);
        }
        const auto [first, isNew] = seen.emplace(key, number);
        if (!isNew) {
            warnings.push_back(where + key + " given again: this line wins over " + fileName + ":" +
                               std::to_string(first->second));
            first->second = number;
        }
    }
    return {};
}

std::string LoadServerConfig(const std::string& path, ServerOptions& options,
                             std::vector<std::string>& warnings) {
    const std::string cannot = "cannot read " + path + ": ";
    // Not blocking: opening a FIFO would otherwise wait for a writer.
    const Descriptor file{open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (file.Fd < 0) {
        return cannot + std::strerror(errno);
    }
    struct stat status {};
    // Asks about the open descriptor, not the path, so the file checked is the file read.
    if (fstat(file.Fd, &status) != 0) {
        return cannot + std::strerror(errno);
    }
    if (S_ISDIR(status.st_mode)) {
        return cannot + "it is a folder";
    }
    // /dev/null stands for an empty file, as on every command line.
    struct stat null {};
    // Compares device numbers, so another path to the same device counts too.
    const bool isNull =
        S_ISCHR(status.st_mode) && stat("/dev/null", &null) == 0 && null.st_rdev == status.st_rdev;
    if (!S_ISREG(status.st_mode) && !isNull) {
        return cannot + "not a regular file";
    }
    std::string text;
    char chunk[16384];
    for (;;) {
        const ssize_t got = read(file.Fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return cannot + std::strerror(errno);
        }
        if (got == 0) {
            break;
        }
        text.append(chunk, static_cast<std::size_t>(got));
        // Checked as the bytes arrive, which also bounds a file that grows meanwhile.
        if (text.size() > kMaxConfigBytes) {
            return cannot + "larger than " + std::to_string(kMaxConfigBytes / 1024) + " KiB";
        }
    }
    return ApplyServerConfig(text, path, options, warnings);
}

} // namespace dorvash::server
