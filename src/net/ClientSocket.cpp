#include "net/ClientSocket.h"

#include "net/protocol/CommandForm.h"

namespace dorvash {

ClientSocket::ClientSocket(QObject* parent) : QObject(parent) {
    // Errors are handled after the socket has finished its own work: the handler may show a
    // modal box.
    connect(&socket_, &QAbstractSocket::errorOccurred, this, &ClientSocket::OnError,
            Qt::QueuedConnection);
    connect(&socket_, &QAbstractSocket::connected, this, [this] {
        connecting_ = false;
        // Moves are a few bytes each and latency is what the players feel.
        socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        emit ConnectFinished(true);
    });
    connect(&socket_, &QIODevice::readyRead, this, &ClientSocket::OnReadyRead);
    connect(&socket_, &QAbstractSocket::disconnected, this, &ClientSocket::OnDisconnected,
            Qt::QueuedConnection);
}

std::string ClientSocket::Connect() {
    closing_ = false;
    connecting_ = true;
    socket_.abort();
    socket_.connectToHost(QString::fromLatin1(RemoteHost), RemotePort);
    if (socket_.state() == QAbstractSocket::UnconnectedState &&
        socket_.error() != QAbstractSocket::ConnectionRefusedError) {
        connecting_ = false;
        return socket_.errorString().toStdString();
    }
    return {};
}

void ClientSocket::SendText(const std::string& text) {
    if (socket_.state() != QAbstractSocket::ConnectedState || text.empty()) {
        return;
    }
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
    socket_.abort();
}

void ClientSocket::OnError(QAbstractSocket::SocketError error) {
    if (closing_ || !connecting_) {
        return;
    }
    connecting_ = false;
    // Qt looks host names up in the background; a name that resolves to nothing is the
    // failure of the connect call itself, not of a connection attempt.
    if (error == QAbstractSocket::HostNotFoundError) {
        emit HostNotFound(socket_.errorString().toStdString());
        return;
    }
    emit ConnectFinished(false);
}

void ClientSocket::OnReadyRead() {
    // Bytes that arrive while a handler shows a modal box do not raise readyRead again, so
    // take them here before returning to the event loop.
    for (int round = 0; round < 1000 && socket_.bytesAvailable() > 0 && !closing_; ++round) {
        const QByteArray bytes = socket_.readAll();
        if (!bytes.isEmpty()) {
            emit DataArrived(
                std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        }
    }
}

void ClientSocket::OnDisconnected() {
    if (!closing_) {
        emit ClosedByPeer();
    }
}

} // namespace dorvash
