// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/AtomicFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvash {
namespace {

// Nothing the program reads comes near this; it keeps a wrong pick (a huge file, a device)
// from eating the memory.
constexpr off_t kMaxFileBytes = 16 * 1024 * 1024;

// Takes the code as a value, so that callers can save errno before close or unlink overwrites it.
FileError ErrorOf(int code, const std::string& what) {
    return {code, what + ": " + std::strerror(code)};
}

// Replacing through a symbolic link updates the file it names and keeps the link.
std::string ResolvedTarget(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // Given no buffer, realpath allocates the result, which is freed here once copied.
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            std::string target(real);
            std::free(real);
            return target;
        }
    }
    return path;
}

// An existing file keeps its permission bits; a new one gets what a plain create would give, such
// as 0644 under a mask of 022.
mode_t NewFileMode(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        return st.st_mode & 07777;
    }
    // The mask can only be read by setting it, so the next line puts the old one back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// One write may take only part of the bytes, so the view shrinks by what was taken until it is
// empty. On false, errno still holds the reason, which ReplaceFile reports.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

std::optional<std::string> ReadFileBytes(const std::string& path, FileError* error) {
    auto fail = [&](int code, const std::string& what) -> std::optional<std::string> {
        if (error != nullptr) {
            *error = ErrorOf(code, what);
        }
        return std::nullopt;
    };
    // Non-blocking, so that opening a named pipe by mistake cannot hang the program.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return fail(errno, "Cannot open " + path);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // Saved first, since close may change errno.
        const int code = errno;
        ::close(fd);
        return fail(code, "Cannot read " + path);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, "Cannot read " + path);
    }
    // Refuses an oversized file before reading any of it; exactly 16 MiB still passes.
    if (st.st_size > kMaxFileBytes) {
        ::close(fd);
        return fail(EFBIG, "Cannot read " + path);
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) {
            break;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int code = errno;
            ::close(fd);
            return fail(code, "Cannot read " + path);
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
        // Checked again after each chunk, because the file can grow after fstat.
        if (bytes.size() > static_cast<std::size_t>(kMaxFileBytes)) {
            ::close(fd);
            return fail(EFBIG, "Cannot read " + path);
        }
    }
    ::close(fd);
    return bytes;
}

std::optional<FileError> ReplaceFile(const std::string& path, std::string_view bytes) {
    const std::string target = ResolvedTarget(path);
    // The rename would replace a file the user may not write, such as a game kept read-only;
    // refuse as writing it in place would.
    if (::access(target.c_str(), F_OK) == 0 && ::access(target.c_str(), W_OK) != 0) {
        return ErrorOf(errno, "Cannot write " + target);
    }
    // The temporary file sits beside the target because a rename cannot cross file systems.
    // mkstemp replaces the six X characters in place, so temp then holds the real name.
    std::string temp = target + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        return ErrorOf(errno, "Cannot create a file beside " + target);
    }
    auto fail = [&](const std::string& what) {
        const int code = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return ErrorOf(code, what);
    };
    // mkstemp creates the file with mode 0600, hence the fchmod. The sync comes before the rename,
    // so that a crash cannot leave the target's name on content that never reached the disk. The
    // chain stops at the first failure, whose errno fail then reports.
    if (::fchmod(fd, NewFileMode(target)) != 0 || !WriteAll(fd, bytes) || ::fsync(fd) != 0) {
        return fail("Cannot write " + target);
    }
    // Some file systems report a write error only at close. The descriptor is not closed a second
    // time, so this path does not use fail.
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(temp.c_str());
        return ErrorOf(code, "Cannot write " + target);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int code = errno;
        ::unlink(temp.c_str());
        return ErrorOf(code, "Cannot replace " + target);
    }
    return std::nullopt;
}

} // namespace dorvash
