// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Opens one TCP connection: looks the name up, then tries its addresses one after the
// other, each with exactly one connect call, and hands the connected descriptor over.
// QTcpSocket asks a connecting socket again with connect(); when the server resets during
// the handshake (as one at its connection limit does), that call starts a new handshake on
// the same socket, over and over, thousands of connections a second.

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class QHostInfo;
class QSocketNotifier;

namespace dorvash {

class TcpConnector : public QObject {
    Q_OBJECT
public:
    explicit TcpConnector(QObject* parent = nullptr);
    ~TcpConnector() override;

    // Starts connecting to host:port, dropping any attempt under way. Everything is reported
    // later, from the event loop.
    void Start(const QString& host, quint16 port);
    // Drops the attempt under way, if any; nothing more is reported for it.
    void Stop();
    // An attempt is under way: a look-up or a handshake.
    bool Busy() const { return busy_; }

signals:
    // The connection is made; the receiver owns `descriptor` from now on.
    void Connected(qintptr descriptor);
    // Every address failed; `reason` is the last address's.
    void Failed(const QString& reason);
    // The name stands for no address; no connection was tried.
    void HostNotFound(const QString& reason);

private:
    void Looked(const QHostInfo& info);
    void TryNext();
    void Writable();
    // The address under way has failed for `error` (an errno value).
    void AddressFailed(int error);
    void CloseSocket();

    QList<QHostAddress> addresses_;
    quint16 port_ = 0;
    int lookupId_ = -1;
    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    // An address that neither answers nor refuses is given up after a while.
    QTimer timeout_;
    QString lastError_;
    bool busy_ = false;
    // Counts attempts, so that a step queued for one that was dropped does nothing.
    unsigned generation_ = 0;
};

} // namespace dorvash
