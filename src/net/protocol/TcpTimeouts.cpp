// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/protocol/TcpTimeouts.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace dorvash {

namespace {

// Linux 6.15 and later; the C library's headers may not have it yet.
constexpr int kTcpRtoMaxMs = 44;

bool SetTcpOption(int fd, int option, int value) {
    return setsockopt(fd, IPPROTO_TCP, option, &value, sizeof value) == 0;
}

} // namespace

RetransmitCap BoundSilentDrops(int fd, std::chrono::milliseconds unacknowledged) {
    SetTcpOption(fd, TCP_USER_TIMEOUT, static_cast<int>(unacknowledged.count()));
    if (SetTcpOption(fd, kTcpRtoMaxMs, static_cast<int>(kMaxRetransmitWait.count()))) {
        return RetransmitCap::MaxWait;
    }
    return SetTcpOption(fd, TCP_THIN_LINEAR_TIMEOUTS, 1) ? RetransmitCap::ThinLinear
                                                         : RetransmitCap::None;
}

} // namespace dorvash
