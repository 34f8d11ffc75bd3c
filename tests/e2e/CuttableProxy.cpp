// SPDX-License-Identifier: GPL-3.0-or-later
#include "CuttableProxy.h"

#include <QTcpSocket>

#include <algorithm>
#include <utility>

namespace dorvash::testing {

// Relays bytes between a local program and the server, one pair of sockets for each connection it
// lets in, and breaks or stalls them on demand. Accept makes a pair, FromProgram and FromServer
// carry its bytes, and Drop takes a whole pair down. The socket handlers hold plain Pair pointers,
// so a pair has to stay in the shared list while they are connected. Listening on port 0 lets the
// system pick a free port.
CuttableProxy::CuttableProxy(quint16 serverPort) : serverPort_(serverPort) {
    clock_.start();
    listener_.listen(QHostAddress::LocalHost, 0);
    connect(&listener_, &QTcpServer::newConnection, this, &CuttableProxy::Accept);
}

CuttableProxy::~CuttableProxy() {
    Cut();
}

void CuttableProxy::Accept() {
    while (QTcpSocket* program = listener_.nextPendingConnection()) {
        if (!open_) {
            program->abort();
            program->deleteLater();
            continue;
        }
        lastAccept_ = clock_.nsecsElapsed();
        auto pair = std::make_unique<Pair>();
        Pair* p = pair.get();
        p->Program = program;
        p->Server = new QTcpSocket(this);
        connect(p->Server, &QTcpSocket::connected, this, [this, p] {
            // What came before the connection was up goes first, so the bytes keep their order.
            p->Server->write(p->Waiting);
            p->Waiting.clear();
            FromProgram(p);
        });
        connect(p->Server, &QTcpSocket::readyRead, this, [this, p] { FromServer(p); });
        connect(program, &QTcpSocket::readyRead, this, [this, p] { FromProgram(p); });
        // Either side closing closes the other, as a dead link does.
        connect(
            program, &QTcpSocket::disconnected, this, [this, p, program] { Closed(p, program); },
            Qt::QueuedConnection);
        // The handler keeps the socket itself, since by the time the queued call runs the pair may
        // be gone or its pointer null.
        QTcpSocket* server = p->Server;
        connect(
            server, &QTcpSocket::disconnected, this, [this, p, server] { Closed(p, server); },
            Qt::QueuedConnection);
        p->Server->connectToHost(QHostAddress::LocalHost, serverPort_);
        pairs_.push_back(std::move(pair));
    }
}

void CuttableProxy::FromProgram(Pair* pair) {
    if (pair->Program == nullptr) {
        return;
    }
    QByteArray bytes = pair->Program->readAll();
    if (pair->Holed) {
        pair->HeldForServer += bytes;
        return;
    }
    bool cut = false;
    if (!marker_.isEmpty()) {
        if (const qsizetype at = bytes.indexOf(marker_); at >= 0) {
            // With the marker "cd", a read of "abcdef" passes on "ab" and loses the rest; clearing
            // the marker makes the cut happen once.
            bytes.truncate(at);
            marker_.clear();
            cut = true;
        }
    }
    if (pair->Server->state() == QAbstractSocket::ConnectedState) {
        pair->Server->write(bytes);
        // Pushes the bytes out now, because the abort in a cut throws away what is still buffered.
        pair->Server->flush();
    } else {
        pair->Waiting += bytes;
    }
    if (cut) {
        // Comes last: it frees this pair as well.
        Cut();
    }
}

void CuttableProxy::FromServer(Pair* pair) {
    if (pair->Server == nullptr) {
        return;
    }
    const QByteArray bytes = pair->Server->readAll();
    if (pair->Holed) {
        pair->HeldForProgram += bytes;
    } else if (pair->Program != nullptr) {
        pair->Program->write(bytes);
    }
}

void CuttableProxy::Closed(Pair* pair, QTcpSocket* side) {
    // The call was queued, so the pair may have been freed since; its address is compared before
    // anything behind it is read.
    const bool known =
        std::any_of(pairs_.begin(), pairs_.end(),
                    [pair](const std::unique_ptr<Pair>& p) { return p.get() == pair; });
    if (!known) {
        return;
    }
    if (!pair->Holed) {
        Drop(pair);
        return;
    }
    // Nothing crosses the hole, not even a reset: the other side stays open.
    (side == pair->Program ? pair->Program : pair->Server) = nullptr;
    side->disconnect(this);
    side->abort();
    side->deleteLater();
    if (pair->Program == nullptr && pair->Server == nullptr) {
        Drop(pair);
    }
}

void CuttableProxy::BlackHole() {
    for (const auto& pair : pairs_) {
        pair->Holed = true;
    }
}

void CuttableProxy::Heal() {
    // Drop erases from pairs_, which would upset the loop below, so the pairs to reset are
    // gathered first.
    std::vector<Pair*> reset;
    for (const auto& pair : pairs_) {
        if (!pair->Holed) {
            continue;
        }
        pair->Holed = false;
        if (pair->Program == nullptr || pair->Server == nullptr) {
            reset.push_back(pair.get());
            continue;
        }
        pair->Server->write(std::exchange(pair->HeldForServer, {}));
        pair->Server->flush();
        pair->Program->write(std::exchange(pair->HeldForProgram, {}));
        pair->Program->flush();
    }
    for (Pair* pair : reset) {
        Drop(pair);
    }
}

void CuttableProxy::Drop(Pair* pair) {
    for (auto it = pairs_.begin(); it != pairs_.end(); ++it) {
        if (it->get() != pair) {
            continue;
        }
        // Keeps the pair alive until its sockets are closed, though the list no longer has it.
        std::unique_ptr<Pair> gone = std::move(*it);
        pairs_.erase(it);
        for (QTcpSocket* socket : {gone->Program, gone->Server}) {
            if (socket == nullptr) {
                continue;
            }
            // Must precede the abort, whose disconnected signal would otherwise queue another
            // Closed for this pair.
            socket->disconnect(this);
            socket->abort();
            // Deletion waits for the event loop, as a cut can start inside this very socket's
            // readyRead.
            socket->deleteLater();
        }
        return;
    }
}

void CuttableProxy::Cut() {
    while (!pairs_.empty()) {
        Drop(pairs_.front().get());
    }
}

} // namespace dorvash::testing
