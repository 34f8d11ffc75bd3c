#include "CuttableProxy.h"

#include <QTcpSocket>

namespace dorvash::testing {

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
            p->Server->write(p->Waiting);
            p->Waiting.clear();
            FromProgram(p);
        });
        connect(p->Server, &QTcpSocket::readyRead, this,
                [p] { p->Program->write(p->Server->readAll()); });
        connect(program, &QTcpSocket::readyRead, this, [this, p] { FromProgram(p); });
        // Either side closing closes the other, as a dead link does.
        connect(
            program, &QTcpSocket::disconnected, this, [this, p] { Drop(p); }, Qt::QueuedConnection);
        connect(
            p->Server, &QTcpSocket::disconnected, this, [this, p] { Drop(p); },
            Qt::QueuedConnection);
        p->Server->connectToHost(QHostAddress::LocalHost, serverPort_);
        pairs_.push_back(std::move(pair));
    }
}

void CuttableProxy::FromProgram(Pair* pair) {
    QByteArray bytes = pair->Program->readAll();
    bool cut = false;
    if (!marker_.isEmpty()) {
        if (const qsizetype at = bytes.indexOf(marker_); at >= 0) {
            bytes.truncate(at);
            marker_.clear();
            cut = true;
        }
    }
    if (pair->Server->state() == QAbstractSocket::ConnectedState) {
        pair->Server->write(bytes);
        pair->Server->flush();
    } else {
        pair->Waiting += bytes;
    }
    if (cut) {
        Cut();
    }
}

void CuttableProxy::Drop(Pair* pair) {
    for (auto it = pairs_.begin(); it != pairs_.end(); ++it) {
        if (it->get() != pair) {
            continue;
        }
        std::unique_ptr<Pair> gone = std::move(*it);
        pairs_.erase(it);
        for (QTcpSocket* socket : {gone->Program, gone->Server}) {
            socket->disconnect(this);
            socket->abort();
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
