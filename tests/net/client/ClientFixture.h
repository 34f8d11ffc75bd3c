// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One program's worth of Internet-play state for window tests: settings, game, a recording
// engine host, the engine, answered dialogs and a lobby window. A QTcpServer on 127.0.0.1
// stands in for the lobby server where a test needs the bytes on the wire.

#include "engine/Engine.h"
#include "net/client/ServerDialogAnswer.h"
#include "net/frmClient.h"
#include "net/protocol/LobbyState.h"
#include "support/FakeDialogService.h"
#include "support/FakeEngineHost.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>
#include <string>

namespace dorvash::testing {

// A stand-in lobby server: accepts one client and collects what it sends.
struct LoopbackServer {
    QTcpServer Listener;
    QPointer<QTcpSocket> Peer;
    QByteArray Received;

    LoopbackServer() {
        Listener.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&Listener, &QTcpServer::newConnection, [this] {
            Peer = Listener.nextPendingConnection();
            QObject::connect(Peer, &QTcpSocket::readyRead, [this] { Received += Peer->readAll(); });
        });
    }
    quint16 Port() const { return Listener.serverPort(); }
    void Send(const QByteArray& bytes) {
        Peer->write(bytes);
        Peer->flush();
    }
};

struct ClientFixture {
    Settings Options;
    Game State;
    FakeEngineHost Host;
    std::unique_ptr<Engine> GameEngine;
    FakeDialogService Dialogs;
    LobbyState Lobby;
    std::string AppDir;
    QPointer<frmClient> Client;

    explicit ClientFixture(const std::string& nickname = "Ann",
                           const std::string& appDir = "/nonexistent/") {
        Options.Nickname = nickname;
        AppDir = appDir;
        GameEngine = std::make_unique<Engine>(State, Options, Host);
        GameEngine->NewGame();
    }
    ~ClientFixture() { delete Client.data(); }

    ClientEnvironment Environment(quint16 port = kLobbyPort) {
        return ClientEnvironment{Lobby,  State,   Options, *GameEngine, Dialogs,
                                 AppDir, nullptr, nullptr, port};
    }

    // A lobby window that is shown but not connected.
    frmClient& OpenWindow() {
        Client = new frmClient(Environment());
        Client->show();
        return *Client;
    }

    // A lobby window connected to `server`; false when the connection was not made.
    bool Connect(LoopbackServer& server) {
        Client = new frmClient(Environment(server.Port()));
        Dialogs.DialogHandlers.push_back(AnswerServerDialog("127.0.0.1"));
        Client->Open();
        return QTest::qWaitFor([&] { return !server.Peer.isNull(); }, 5000) &&
               QTest::qWaitFor([&] { return Client->AsyncSocket1.IsConnected(); }, 5000);
    }
};

} // namespace dorvash::testing
