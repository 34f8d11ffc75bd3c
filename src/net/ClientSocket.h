// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The client's one connection to a lobby server: an asynchronous TCP socket that reports
// "connect finished", "data arrived" and "closed by the peer", and sends single-byte text.

#include "net/TcpConnector.h"
#include "net/protocol/CommandSink.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>

#include <string>

namespace dorvash {

inline constexpr quint16 kLobbyPort = 9090;

class ClientSocket : public QObject, public CommandSink {
    Q_OBJECT
public:
    explicit ClientSocket(QObject* parent = nullptr);

    std::string RemoteHost;
    quint16 RemotePort = kLobbyPort;

    // Starts connecting to RemoteHost:RemotePort and returns at once. Returns "" when the
    // attempt is under way, else the description of why it could not even start.
    std::string Connect();
    // Sends the bytes unchanged; nothing happens when there is no connection.
    void SendText(const std::string& text);
    void SendCommand(const std::string& commandText) override;
    void SendRawText(const std::string& text) override { SendText(text); }
    // Until the connection ends: a ping after `ping` without output; after `silent` without
    // input the connection is dropped and reported as closed (ClosedByPeer).
    void KeepAlive(std::chrono::milliseconds ping, std::chrono::milliseconds silent) override;
    // Drops the connection without reporting it as closed by the peer.
    void Close();
    // Like Close, but what was sent still reaches the server: the connection ends in
    // order rather than with a reset.
    void CloseAfterSending();

    // Why the keep-alive dropped the connection, why the last attempt failed, or the
    // socket's own description of its last error.
    std::string ErrorText() const;

    bool IsConnected() const { return socket_.state() == QAbstractSocket::ConnectedState; }

signals:
    // The attempt has ended; `peer` is false when no connection was made.
    void ConnectFinished(bool peer);
    // The address named no host, so no attempt was made; `description` says why.
    void HostNotFound(const std::string& description);
    // All bytes received so far; never empty.
    void DataArrived(const std::string& text);
    void ClosedByPeer();

private:
    void OnConnected(qintptr descriptor);
    void OnReadyRead();
    void OnDisconnected();
    void StopKeepAlive();
    // Waits for the next ping or silence deadline, whichever comes first.
    void WatchSilence();
    void CheckSilence();

    QTcpSocket socket_;
    // Makes the connection that socket_ then carries: one connect call per attempt.
    TcpConnector connector_;
    std::string connectError_;
    // The keep-alive; off while pingMs_ is 0. Times in milliseconds of clock_.
    QTimer liveness_;
    QElapsedTimer clock_;
    qint64 pingMs_ = 0;
    qint64 silentMs_ = 0;
    qint64 lastInput_ = 0;
    qint64 lastOutput_ = 0;
    std::string silence_;
    bool connecting_ = false;
    bool closing_ = false;
};

} // namespace dorvash
