// SPDX-License-Identifier: GPL-3.0-or-later
#include "OriginalProgramProxy.h"

#include <QTcpSocket>

#include <utility>

namespace dorvash::testing {

namespace {

// Relays connections to the server but takes the complete keep commands out of what the program
// sends; the server's bytes pass unchanged. Program bytes gather in a link's Pending, WithoutKeep
// moves the settled part to Ready, and Ready is written once the server connection is up. One
// handler serves both new data and the connected signal, so early bytes are not left behind.
const QByteArray kKeep = QByteArray("\xA9") + "keep(";

} // namespace

// With M for the marker byte, "xMkeep(7)yMke" returns "xy", adds one to stripped and leaves "Mke"
// in pending for the next call.
QByteArray WithoutKeep(QByteArray& pending, int& stripped) {
    QByteArray out;
    for (;;) {
        const qsizetype at = pending.indexOf(kKeep);
        if (at < 0) {
            break;
        }
        const qsizetype end = pending.indexOf(')', at);
        if (end < 0) {
            // The closing parenthesis is still to come: the command stays at the front of pending.
            out += pending.left(at);
            pending.remove(0, at);
            return out;
        }
        out += pending.left(at);
        pending.remove(0, end + 1);
        ++stripped;
    }
    // A tail that may be the start of the command waits for the next bytes.
    qsizetype keep = 0;
    // A whole opening was ruled out above, so at most five of its six bytes can end the text.
    for (qsizetype n = std::min(pending.size(), kKeep.size() - 1); n > 0; --n) {
        if (pending.endsWith(kKeep.left(n))) {
            keep = n;
            break;
        }
    }
    out += pending.left(pending.size() - keep);
    pending.remove(0, pending.size() - keep);
    return out;
}

OriginalProgramProxy::OriginalProgramProxy(quint16 serverPort) : serverPort_(serverPort) {
    listener_.listen(QHostAddress::LocalHost, 0);
    connect(&listener_, &QTcpServer::newConnection, this, &OriginalProgramProxy::Accept);
}

void OriginalProgramProxy::Accept() {
    while (QTcpSocket* program = listener_.nextPendingConnection()) {
        program->setParent(this);
        auto link = std::make_unique<Link>();
        Link* l = link.get();
        l->Program = program;
        l->Server = new QTcpSocket(this);
        const auto forward = [this, l] {
            l->Pending += l->Program->readAll();
            l->Ready += WithoutKeep(l->Pending, stripped_);
            if (l->Server->state() == QAbstractSocket::ConnectedState) {
                // Emptying Ready here keeps bytes from being sent twice.
                l->Server->write(std::exchange(l->Ready, {}));
            }
        };
        connect(program, &QTcpSocket::readyRead, this, forward);
        connect(l->Server, &QTcpSocket::connected, this, forward);
        connect(l->Server, &QTcpSocket::readyRead, this,
                [l] { l->Program->write(l->Server->readAll()); });
        connect(program, &QTcpSocket::disconnected, l->Server, &QTcpSocket::disconnectFromHost);
        connect(l->Server, &QTcpSocket::disconnected, program, &QTcpSocket::disconnectFromHost);
        l->Server->connectToHost(QHostAddress::LocalHost, serverPort_);
        links_.push_back(std::move(link));
    }
}

} // namespace dorvash::testing
