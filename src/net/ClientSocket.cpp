// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/ClientSocket.h"

#include "net/protocol/CommandForm.h"
#include "net/protocol/KeptGames.h"
#include "net/protocol/TcpTimeouts.h"

#include <unistd.h>

#include <algorithm>

namespace dorvash {

ClientSocket::ClientSocket(QObject* parent) : QObject(parent) {
    // The connector reports from the event loop, never inside Connect: the handlers may
    // show a modal box.
    connect(&connector_, &TcpConnector::Connected, this, &ClientSocket::OnConnected);
    connect(&connector_, &TcpConnector::Failed, this, [this](const QString& reason) {
        connecting_ = false;
        connectError_ = reason.toStdString();
        emit ConnectFinished(false);
    });
    connect(&connector_, &TcpConnector::HostNotFound, this, [this](const QString& reason) {
        connecting_ = false;
        connectError_ = reason.toStdString();
        emit HostNotFound(connectError_);
    });
    connect(&socket_, &QIODevice::readyRead, this, &ClientSocket::OnReadyRead);
    connect(&socket_, &QAbstractSocket::disconnected, this, &ClientSocket::OnDisconnected,
            Qt::QueuedConnection);
    clock_.start();
    liveness_.setSingleShot(true);
    connect(&liveness_, &QTimer::timeout, this, &ClientSocket::CheckSilence);
}

std::string ClientSocket::Connect() {
    closing_ = false;
    connecting_ = true;
    StopKeepAlive();
    silence_.clear();
    connectError_.clear();
    socket_.abort();
    // Starting again drops the attempt under way: never two at once.
    connector_.Start(QString::fromLatin1(RemoteHost), RemotePort);
    return {};
}

void ClientSocket::OnConnected(qintptr descriptor) {
    connecting_ = false;
    if (!socket_.setSocketDescriptor(descriptor)) {
        ::close(static_cast<int>(descriptor));
        connectError_ = socket_.errorString().toStdString();
        emit ConnectFinished(false);
        return;
    }
    // Moves are a few bytes each and latency is what the players feel.
    socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    emit ConnectFinished(true);
}

std::string ClientSocket::ErrorText() const {
    if (!silence_.empty()) {
        return silence_;
    }
    return connecting_ || !connectError_.empty() ? connectError_
                                                 : socket_.errorString().toStdString();
}

void ClientSocket::SendText(const std::string& text) {
    if (socket_.state() != QAbstractSocket::ConnectedState || text.empty()) {
        return;
    }
    lastOutput_ = clock_.elapsed();
    socket_.write(text.data(), static_cast<qint64>(text.size()));
    // Out now rather than when the event loop next looks at the socket: by then the window
    // may be busy repainting, and the opponent is waiting for these bytes.
    socket_.flush();
}

void ClientSocket::SendCommand(const std::string& commandText) {
    SendText(FrameCommand(commandText));
}

void ClientSocket::Close() {
    closing_ = true;
    connecting_ = false;
    StopKeepAlive();
    connector_.Stop();
    socket_.abort();
}

void ClientSocket::CloseAfterSending() {
    closing_ = true;
    connecting_ = false;
    StopKeepAlive();
    connector_.Stop();
    socket_.flush();
    // Unread bytes would turn the close into a reset, which may overtake what was sent.
    socket_.readAll();
    socket_.disconnectFromHost();
}

void ClientSocket::KeepAlive(std::chrono::milliseconds ping, std::chrono::milliseconds silent) {
    if (!IsConnected() || ping.count() <= 0) {
        return;
    }
    pingMs_ = ping.count();
    silentMs_ = silent.count();
    lastInput_ = lastOutput_ = clock_.elapsed();
    // Our clicks sent into a hole arrive soon after it heals, and never wait unacknowledged
    // longer than the server waits for us.
    BoundSilentDrops(static_cast<int>(socket_.socketDescriptor()), silent);
    WatchSilence();
}

void ClientSocket::StopKeepAlive() {
    pingMs_ = 0;
    liveness_.stop();
}

// Set once per deadline rather than on every byte: when it fires early because of traffic
// since, it is only set again.
void ClientSocket::WatchSilence() {
    const qint64 due = std::min(lastOutput_ + pingMs_, lastInput_ + silentMs_);
    liveness_.start(static_cast<int>(std::max<qint64>(0, due - clock_.elapsed())));
}

void ClientSocket::CheckSilence() {
    if (pingMs_ == 0) {
        return;
    }
    const qint64 now = clock_.elapsed();
    if (now - lastInput_ >= silentMs_) {
        // A silent drop: no reset came and none will. Reported as the peer's close.
        silence_ = "Nothing heard from the server for " + std::to_string((silentMs_ + 999) / 1000) +
                   " seconds.";
        StopKeepAlive();
        socket_.abort();
        return;
    }
    if (now - lastOutput_ >= pingMs_) {
        SendCommand(kPingCommand);
    }
    WatchSilence();
}

void ClientSocket::OnReadyRead() {
    // Bytes that arrive while a handler shows a modal box do not raise readyRead again, so
    // take them here before returning to the event loop.
    for (int round = 0; round < 1000 && socket_.bytesAvailable() > 0 && !closing_; ++round) {
        const QByteArray bytes = socket_.readAll();
        if (!bytes.isEmpty()) {
            lastInput_ = clock_.elapsed();
            emit DataArrived(
                std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        }
    }
}

void ClientSocket::OnDisconnected() {
    StopKeepAlive();
    if (!closing_) {
        emit ClosedByPeer();
    }
}

} // namespace dorvash
