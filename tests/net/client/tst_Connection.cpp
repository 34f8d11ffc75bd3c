// SPDX-License-Identifier: GPL-3.0-or-later
// The lobby connection: opening from the main window's command, the server dialog's
// answers, failures to connect, the server closing, and the bytes on the wire.

#include "ClientFixture.h"

#include "net/InternetPlay.h"
#include "support/ObservedDialogs.h"

#include <QApplication>
#include <QEventLoop>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTimer>

using namespace dorvash;
using namespace dorvash::testing;

namespace {

// Answers the server dialog by pressing Esc in it.
int PressEscape(QDialog& dialog) {
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    return dialog.result();
}

int VisibleLobbyWindows() {
    int count = 0;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<frmClient*>(window) && window->isVisible()) {
            ++count;
        }
    }
    return count;
}

// A port on 127.0.0.1 where nothing listens.
quint16 ClosedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// Lets events run in a loop of its own, as a real message box does while it waits.
void WaitAsAMessageBoxWould() {
    QEventLoop wait;
    QTimer::singleShot(300, &wait, &QEventLoop::quit);
    wait.exec();
}

} // namespace

class ConnectionTest : public QObject {
    Q_OBJECT
private slots:
    void cancelledServerDialogLeavesNoWindow_data() {
        QTest::addColumn<int>("answer"); // 0 Esc, 1 Cancel, 2 OK with an empty address
        QTest::newRow("Esc") << 0;
        QTest::newRow("Cancel") << 1;
        QTest::newRow("OK with no address") << 2;
    }

    void cancelledServerDialogLeavesNoWindow() {
        QFETCH(int, answer);
        ClientFixture f;
        InternetPlay play(f.State, f.Options, *f.GameEngine, f.Dialogs, f.AppDir, nullptr, nullptr);
        if (answer == 0) {
            f.Dialogs.DialogHandlers.push_back(PressEscape);
        } else if (answer == 1) {
            f.Dialogs.DialogHandlers.push_back([](QDialog& dialog) {
                static_cast<frmEnterIP&>(dialog).cmdCancel->click();
                return dialog.result();
            });
        } else {
            f.Dialogs.DialogHandlers.push_back(AnswerServerDialog("   "));
        }
        play.ConnectToInternet();
        QCOMPARE(f.Dialogs.DialogsRun, std::vector<QString>{"frmEnterIP"});
        QVERIFY(play.Client() == nullptr);
        QVERIFY(!f.State.Connected);
        QTRY_COMPARE(VisibleLobbyWindows(), 0);

        // The next command makes a fresh window and asks again.
        LoopbackServer server;
        play.SetServerPort(server.Port());
        f.Dialogs.DialogHandlers.push_back(AnswerServerDialog("127.0.0.1"));
        play.ConnectToInternet();
        QVERIFY(play.Client() != nullptr);
        QCOMPARE(f.Dialogs.DialogsRun.size(), 2u);
        QTRY_VERIFY(!server.Peer.isNull());
    }

    void connectOnADeadWindowAsksForTheServerAgain() {
        ClientFixture f;
        LoopbackServer server;
        InternetPlay play(f.State, f.Options, *f.GameEngine, f.Dialogs, f.AppDir, nullptr, nullptr);
        play.SetServerPort(server.Port());
        f.Dialogs.DialogHandlers.push_back(AnswerServerDialog("127.0.0.1"));
        play.ConnectToInternet();
        frmClient* window = play.Client();
        QTRY_VERIFY(!server.Peer.isNull());
        server.Peer->disconnectFromHost();
        QTRY_VERIFY_WITH_TIMEOUT(window->IsDead(), 5000);
        server.Peer.clear();
        f.Dialogs.DialogHandlers.push_back(AnswerServerDialog("127.0.0.1"));
        play.ConnectToInternet();
        // The same window, with its transcript, connects anew after the server dialog.
        QCOMPARE(play.Client(), window);
        QCOMPARE(f.Dialogs.DialogsRun.size(), 2u);
        QTRY_VERIFY(!server.Peer.isNull());
        QVERIFY(window->txtRX[0]->toPlainText().contains("Disconnected from the server."));
    }

    void secondCommandOnlyBringsTheWindowForward() {
        ClientFixture f;
        LoopbackServer server;
        InternetPlay play(f.State, f.Options, *f.GameEngine, f.Dialogs, f.AppDir, nullptr, nullptr);
        play.SetServerPort(server.Port());
        f.Dialogs.DialogHandlers.push_back(AnswerServerDialog("127.0.0.1"));
        play.ConnectToInternet();
        frmClient* first = play.Client();
        QVERIFY(first != nullptr);
        QTRY_VERIFY(!server.Peer.isNull());
        play.ConnectToInternet();
        QCOMPARE(play.Client(), first);
        QCOMPARE(f.Dialogs.DialogsRun.size(), 1u);
        QCOMPARE(server.Listener.hasPendingConnections(), false);
        QCOMPARE(VisibleLobbyWindows(), 1);
    }

    void refusedConnectionSaysSo() {
        ClientFixture f;
        frmClient* client = new frmClient(f.Environment(ClosedPort()));
        f.Client = client;
        f.Dialogs.DialogHandlers.push_back(AnswerServerDialog("127.0.0.1"));
        client->Open();
        QTRY_COMPARE_WITH_TIMEOUT(f.Dialogs.Boxes.size(), 1u, 5000);
        // The address and the socket's own reason, in the box and in the transcript.
        const QString text = f.Dialogs.Boxes[0].Text;
        QVERIFY2(text.startsWith("Could not connect to 127.0.0.1: ") &&
                     text.size() > QString("Could not connect to 127.0.0.1: ").size(),
                 qPrintable(text));
        const QStringList lines = client->txtRX[0]->toPlainText().split('\n', Qt::SkipEmptyParts);
        QVERIFY(lines.contains(text));
        QCOMPARE(lines.last(), QString("Choose Reconnect in the File menu to connect again."));
        QVERIFY(client->mnuFileReconnect->isEnabled());
        QCOMPARE(f.Dialogs.Boxes[0].Title, QString("Dorvash"));
        QCOMPARE(f.Dialogs.Boxes[0].Kind, DialogService::Buttons::Ok);
        // The window stays open and the flag stays on until the user closes it.
        QTest::qWait(50);
        QVERIFY(!f.Client.isNull());
        QVERIFY(client->isVisible());
        QVERIFY(f.State.Connected);
        QCOMPARE(f.Dialogs.Boxes.size(), 1u);
    }

    void addressNamingNoHostIsReported() {
        ClientFixture f;
        f.Client = new frmClient(f.Environment());
        // Empty labels make the name invalid before any lookup is sent.
        f.Dialogs.DialogHandlers.push_back(AnswerServerDialog("no..such..host"));
        f.Client->Open();
        QTRY_COMPARE_WITH_TIMEOUT(f.Dialogs.Boxes.size(), 1u, 5000);
        QVERIFY(f.Dialogs.Boxes[0].Text != "Could not connect.");
        QVERIFY(!f.Dialogs.Boxes[0].Text.isEmpty());
        QTest::qWait(20);
        QCOMPARE(f.Dialogs.Boxes.size(), 1u);
        QVERIFY(!f.Client.isNull());
    }

    // The window used to close here and lose the conversation; now it stays and says so.
    void serverClosingKeepsTheWindowAndItsTranscript() {
        ClientFixture f;
        LoopbackServer server;
        QVERIFY(f.Connect(server));
        f.State.InGame = true;
        f.State.OpponentNick = "Bob";
        QVERIFY(!f.Client->mnuFileReconnect->isEnabled());
        f.Client->AddUser("Bob");
        server.Send("\xA9sys(bye)");
        server.Peer->disconnectFromHost();
        QTRY_VERIFY_WITH_TIMEOUT(f.Client->IsDead(), 5000);
        QVERIFY(!f.Client.isNull());
        QCOMPARE(f.Client->txtRX[0]->toPlainText().split('\n', Qt::SkipEmptyParts),
                 (QStringList{"bye", "Disconnected from the server.",
                              "Choose Reconnect in the File menu to connect again."}));
        QVERIFY(!f.State.InGame);
        QVERIFY(f.State.OpponentNick.empty());
        QVERIFY(f.Dialogs.Boxes.empty());
        // Nobody is left to invite in a lobby the window has left.
        QCOMPARE(f.Client->lstUsers->count(), 0);
        // File > Reconnect goes to the same server, and the greeting is answered afresh.
        QVERIFY(f.Client->mnuFileReconnect->isEnabled());
        server.Peer.clear();
        f.Client->mnuFileReconnect->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!server.Peer.isNull(), 5000);
        QVERIFY(!f.Client->IsDead());
        QVERIFY(!f.Client->mnuFileReconnect->isEnabled());
        server.Received.clear();
        server.Send("\xA9update(1.0.37)");
        QTRY_VERIFY_WITH_TIMEOUT(server.Received.contains("nick(Ann)"), 5000);
    }

    void serverLeavingWhileAQuestionIsOpen_data() {
        QTest::addColumn<QByteArray>("chunk");
        QTest::newRow("invitation answered Yes")
            << QByteArray("\xA9invite(Ann,Bob)\xA9play(Ann,M(1, 1))");
        QTest::newRow("alert") << QByteArray("\xA9"
                                             "alert(hi)\xA9invite(Ann,Bob)");
    }

    // The answer comes after the connection has gone: it starts nothing, and the rest of the
    // chunk is dropped.
    void serverLeavingWhileAQuestionIsOpen() {
        QFETCH(QByteArray, chunk);
        ClientFixture f;
        LoopbackServer server;
        ObservedDialogs dialogs(f.Dialogs);
        dialogs.BeforeMessageBox = [&](const QString&) {
            server.Peer->disconnectFromHost(); // the server goes away meanwhile
            WaitAsAMessageBoxWould();
        };
        ClientEnvironment environment = f.Environment(server.Port());
        f.Client = new frmClient(ClientEnvironment{
            environment.Lobby, environment.State, environment.Options, environment.GameEngine,
            dialogs, environment.AppDir, nullptr, nullptr, server.Port()});
        f.Dialogs.DialogHandlers.push_back(AnswerServerDialog("127.0.0.1"));
        f.Client->Open();
        QTRY_VERIFY_WITH_TIMEOUT(f.Client->AsyncSocket1.IsConnected(), 5000);
        f.Dialogs.BoxAnswers.push_back(DialogService::Answer::Yes);
        f.Dialogs.BoxAnswers.push_back(DialogService::Answer::Yes);
        server.Send(chunk);
        QTRY_VERIFY_WITH_TIMEOUT(f.Client->IsDead(), 5000);
        QTest::qWait(50);
        QCOMPARE(f.Dialogs.Boxes.size(), 1u);
        QVERIFY(!f.State.InGame);
        QVERIFY(f.State.OpponentNick.empty());
        QVERIFY(f.State.NetClickX.empty());
        QCOMPARE(f.Lobby.InviteState, kInviteIdle);
    }

    void incompatibleServerClosesTheWindow_data() {
        QTest::addColumn<QByteArray>("chunk");
        QTest::newRow("server too old") << QByteArray("\xA9update(1.0.36)\xA9sys(after)");
        QTest::newRow("client too old") << QByteArray("\xA9oldver()\xA9sys(after)");
    }

    void incompatibleServerClosesTheWindow() {
        QFETCH(QByteArray, chunk);
        ClientFixture f;
        LoopbackServer server;
        QVERIFY(f.Connect(server));
        server.Send(chunk);
        QTRY_VERIFY_WITH_TIMEOUT(f.Client.isNull(), 5000);
        QCOMPARE(f.Dialogs.Boxes.size(), 1u);
        QCOMPARE(f.Dialogs.Boxes[0].Title, QString("Incompatible"));
        QCOMPARE(f.Dialogs.Boxes[0].Symbol, DialogService::Icon::Critical);
        QVERIFY(!f.State.Connected);
        // Nothing was answered to the greeting.
        QCOMPARE(server.Received, QByteArray());
    }

    void closingTheWindowDropsTheConnection() {
        ClientFixture f;
        LoopbackServer server;
        QVERIFY(f.Connect(server));
        QPointer<QTcpSocket> peer = server.Peer;
        f.Client->btnExit->click();
        QTRY_VERIFY(f.Client.isNull());
        QTRY_COMPARE_WITH_TIMEOUT(peer->state(), QAbstractSocket::UnconnectedState, 5000);
        // Nothing is said to the server on the way out.
        QCOMPARE(server.Received, QByteArray());
        QVERIFY(!f.State.Connected);
    }

    void greetingAndCommandsTravelAsSingleBytes() {
        ClientFixture f("Andr\xE9");
        LoopbackServer server;
        QVERIFY(f.Connect(server));
        server.Send("\xA9update(1.0.37)");
        QTRY_COMPARE_WITH_TIMEOUT(
            server.Received,
            QByteArray("\xA9"
                       "clientver(2.6.4)\xA9keep(2)\xA9nick(Andr\xE9)\xA9sendnicks()"),
            5000);
        server.Received.clear();
        f.Client->AsyncSocket1.SendRawText("caf\xE9 \xA9 \xAE");
        QTRY_COMPARE_WITH_TIMEOUT(server.Received, QByteArray("caf\xE9 \xA9 \xAE"), 5000);
    }

    // A click for the opponent is on the wire when the send returns, not when the event loop
    // next gets round to the socket: the window repaints before that.
    void sentTextLeavesWithoutWaitingForTheEventLoop() {
        ClientFixture f;
        LoopbackServer server;
        QVERIFY(f.Connect(server));
        f.Client->AsyncSocket1.SendText("\xA9play(Bob,M(4, 5))");
        // Waits on the server's socket alone; the client's socket gets no events meanwhile.
        QVERIFY(server.Peer->waitForReadyRead(2000));
        QCOMPARE(server.Received, QByteArray("\xA9play(Bob,M(4, 5))"));
    }

    void receivedTextReachesTheTranscript_data() {
        QTest::addColumn<QByteArray>("chunk");
        QTest::addColumn<QString>("shown");
        QTest::newRow("lone carriage return is ignored") << QByteArray("\r") << "";
        QTest::newRow("chat line")
            << QByteArray("Bob: caf\xE9") << QString::fromLatin1("Bob: caf\xE9\n");
        QTest::newRow("command cut by the transport") << QByteArray("\xA9sys(hel") << "hello\n";
    }

    void receivedTextReachesTheTranscript() {
        QFETCH(QByteArray, chunk);
        QFETCH(QString, shown);
        ClientFixture f;
        LoopbackServer server;
        QVERIFY(f.Connect(server));
        server.Send(chunk);
        if (chunk.startsWith('\xA9')) {
            QTest::qWait(20);
            server.Send("lo)");
        }
        if (shown.isEmpty()) {
            QTest::qWait(20);
            server.Send("\xA9sys(end)");
            shown = "end\n";
        }
        QTRY_COMPARE_WITH_TIMEOUT(f.Client->txtRX[0]->toPlainText(), shown, 5000);
    }
};

QTEST_MAIN(ConnectionTest)
#include "tst_Connection.moc"
