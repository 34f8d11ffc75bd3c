// SPDX-License-Identifier: GPL-3.0-or-later
#include "ResumeTokens.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <sys/random.h>
#include <system_error>

namespace dorvash::server {

// Makes resume tokens from kernel random bytes, and compares two tokens by reading both to the
// end.
std::string NewResumeToken() {
    std::array<std::uint8_t, 16> bits{};
    std::size_t filled = 0;
    while (filled < bits.size()) {
        // getrandom may give fewer bytes than asked or be interrupted by a signal; the loop goes
        // on behind what is filled.
        const ssize_t n = getrandom(bits.data() + filled, bits.size() - filled, 0);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::system_error(errno, std::generic_category(), "getrandom");
        }
        filled += static_cast<std::size_t>(n);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    for (const std::uint8_t byte : bits) {
        // High half first: byte 0x3f becomes "3f".
        token += kHex[byte >> 4];
        token += kHex[byte & 15];
    }
    return token;
}

bool SameToken(const std::string& a, const std::string& b) {
    // Two empty texts do not match either.
    if (a.size() != b.size() || a.empty()) {
        return false;
    }
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Gathers the differing bits without leaving the loop early.
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return difference == 0;
}

} // namespace dorvash::server
