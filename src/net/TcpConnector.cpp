// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/TcpConnector.h"

#include <QHostInfo>
#include <QSocketNotifier>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <net/if.h>

namespace dorvash {

namespace {

// Longer than any handshake that is going to succeed, shorter than the kernel's own give-up.
constexpr int kAddressTimeoutMs = 20000;

// The socket address of `address`:port; its length, 0 for an address of no known family.
socklen_t SocketAddress(const QHostAddress& address, quint16 port, sockaddr_storage& storage) {
    std::memset(&storage, 0, sizeof storage);
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        auto& in = reinterpret_cast<sockaddr_in&>(storage);
        in.sin_family = AF_INET;
        in.sin_port = htons(port);
        // toIPv4Address() returns host byte order, hence htonl. The IPv6 bytes below are already
        // in network order and are copied as they are.
        in.sin_addr.s_addr = htonl(address.toIPv4Address());
        return sizeof in;
    }
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        auto& in6 = reinterpret_cast<sockaddr_in6&>(storage);
        in6.sin6_family = AF_INET6;
        in6.sin6_port = htons(port);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&in6.sin6_addr, bytes.c, sizeof in6.sin6_addr);
        const QString scope = address.scopeId();
        if (!scope.isEmpty()) {
            bool number = false;
            const uint index = scope.toUInt(&number);
            // A scope may be an interface number or a name: "2" is used directly, "eth0" is looked
            // up. An unknown name gives 0, which means no scope.
            in6.sin6_scope_id = number ? index : if_nametoindex(scope.toLatin1().constData());
        }
        return sizeof in6;
    }
    return 0;
}

} // namespace

TcpConnector::TcpConnector(QObject* parent) : QObject(parent) {
    timeout_.setSingleShot(true);
    // A timeout is treated like a refused connection, so the next address gets its turn.
    connect(&timeout_, &QTimer::timeout, this, [this] { AddressFailed(ETIMEDOUT); });
}

TcpConnector::~TcpConnector() {
    Stop();
}

void TcpConnector::Start(const QString& host, quint16 port) {
    Stop();
    busy_ = true;
    port_ = port;
    lastError_.clear();
    addresses_.clear();
    QHostAddress literal;
    if (literal.setAddress(host)) {
        addresses_.push_back(literal);
        const unsigned generation = generation_;
        // Queued, so that no signal is emitted before Start has returned. Stop, and so a new
        // Start, raises generation_: a call queued at generation 5 finds 6 and does nothing.
        QTimer::singleShot(0, this, [this, generation] {
            if (generation == generation_) {
                TryNext();
            }
        });
        return;
    }
    lookupId_ = QHostInfo::lookupHost(host, this, &TcpConnector::Looked);
}

void TcpConnector::Stop() {
    ++generation_;
    busy_ = false;
    timeout_.stop();
    if (lookupId_ >= 0) {
        QHostInfo::abortHostLookup(lookupId_);
        lookupId_ = -1;
    }
    CloseSocket();
}

void TcpConnector::Looked(const QHostInfo& info) {
    // A result from a lookup that was replaced or aborted carries another id and must not disturb
    // the present attempt.
    if (info.lookupId() != lookupId_) {
        return;
    }
    lookupId_ = -1;
    addresses_ = info.addresses();
    if (info.error() != QHostInfo::NoError || addresses_.isEmpty()) {
        busy_ = false;
        emit HostNotFound(info.errorString());
        return;
    }
    TryNext();
}

// Takes the addresses in order and returns as soon as one connect is under way; Writable or the
// timeout carries on from there. Failures known at once move straight to the next address. When
// the list runs out, Failed reports only the latest error.
void TcpConnector::TryNext() {
    while (!addresses_.isEmpty()) {
        const QHostAddress address = addresses_.takeFirst();
        sockaddr_storage storage;
        const socklen_t length = SocketAddress(address, port_, storage);
        if (length == 0) {
            lastError_ = QStringLiteral("Unsupported address");
            continue;
        }
        // Non-blocking, so a slow handshake does not stall the event loop; close-on-exec keeps the
        // descriptor from programs started later.
        fd_ = ::socket(storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd_ < 0) {
            lastError_ = QString::fromLocal8Bit(std::strerror(errno));
            continue;
        }
        if (::connect(fd_, reinterpret_cast<const sockaddr*>(&storage), length) != 0 &&
            errno != EINPROGRESS) {
            // errno is read before CloseSocket, whose close call may change it.
            lastError_ = QString::fromLocal8Bit(std::strerror(errno));
            CloseSocket();
            continue;
        }
        // Made or under way: the socket turns writable when the handshake has ended.
        notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Write);
        connect(notifier_.get(), &QSocketNotifier::activated, this, &TcpConnector::Writable);
        // Each address gets the full time: three that never answer take about 60 seconds before
        // Failed.
        timeout_.start(kAddressTimeoutMs);
        return;
    }
    // Cleared before the signal, so a handler that calls Start again does not have its new state
    // overwritten.
    busy_ = false;
    emit Failed(lastError_.isEmpty() ? QStringLiteral("No address to connect to") : lastError_);
}

void TcpConnector::Writable() {
    int error = 0;
    socklen_t length = sizeof error;
    // Being writable only says that the handshake has ended; SO_ERROR tells whether it succeeded.
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
        error = errno;
    }
    if (error != 0) {
        AddressFailed(error);
        return;
    }
    timeout_.stop();
    notifier_.reset();
    const int descriptor = fd_;
    // The descriptor now belongs to the receiver of Connected. Forgetting it before the signal
    // means that a Stop or Start in the handler cannot close it.
    fd_ = -1;
    busy_ = false;
    emit Connected(descriptor);
}

void TcpConnector::AddressFailed(int error) {
    timeout_.stop();
    lastError_ = QString::fromLocal8Bit(std::strerror(error));
    CloseSocket();
    TryNext();
}

void TcpConnector::CloseSocket() {
    // The notifier goes before the descriptor is closed, as it must not watch a closed or reused
    // number. With fd_ at -1 a repeated call does nothing.
    notifier_.reset();
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

} // namespace dorvash
