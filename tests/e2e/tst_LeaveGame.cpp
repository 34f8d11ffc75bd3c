// SPDX-License-Identifier: GPL-3.0-or-later
// Leaving a kept game on purpose is not a drop: Exit, closing the lobby window and Break end
// the game at once, and the opponent reads the one line a Break has always given. Cancel in
// the reconnect bar ends it as soon as the server can be told; a seat that is not given back
// in time ends with one line too, never two.

#include "Boards.h"
#include "CuttableProxy.h"
#include "LobbyServerProcess.h"
#include "Player.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace dorvash;
using namespace dorvash::testing;

namespace {

QStringList Lines(const Player& player) {
    return player.client()->txtRX[0]->toPlainText().split('\n', Qt::SkipEmptyParts);
}

// Ann, through the proxy, and Bob, straight to the server, in a kept game Ann started.
struct KeptTable {
    explicit KeptTable(const QString& resumeSeconds)
        : server({"--resume-seconds", resumeSeconds}), proxy(server.Port()),
          ann("Ann", proxy.Port()), bob("Bob", server.Port()) {
        agreed = ConnectAndAgreeGame(ann, bob, [&] {
            return bob.game.InGame && bob.game.GameState == kStatePickPiece && Settled(ann, bob);
        });
        bobBefore = agreed ? Lines(bob) : QStringList();
    }

    // The lines Bob's transcript has gained since the game was agreed.
    QStringList BobGained() const {
        const QStringList now = Lines(bob);
        return now.mid(std::min(bobBefore.size(), now.size()));
    }

    // Runs both programs (Ann's while its lobby window is open) until Bob's game is over.
    bool BobGameEnds(int timeoutMs) {
        return RunUntil(
            {&bob}, [&] { return !bob.game.InGame; }, timeoutMs);
    }

    LobbyServerProcess server;
    CuttableProxy proxy;
    Player ann;
    Player bob;
    bool agreed = false;
    QStringList bobBefore;
};

const QString kBroken = "Ann has broken the connection with you.";
const QString kLost = "Ann lost the connection; waiting up to 30 seconds.";

} // namespace

class LeaveGameTest : public QObject {
    Q_OBJECT

private slots:
    void leavingOnPurposeEndsTheGameAtOnce_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("lobby File > Exit") << 0;
        QTest::newRow("lobby window closed") << 1;
        // What the main window's Exit does to the lobby; the window itself would also close
        // every other window of this process, Bob's too.
        QTest::newRow("main window Exit") << 2;
        QTest::newRow("Break") << 3;
    }

    void leavingOnPurposeEndsTheGameAtOnce() {
        QFETCH(int, how);
        KeptTable t("30");
        QVERIFY(t.agreed);
        QCOMPARE(t.ann.window->lblLocalSide->text(), QString("You play Blue"));
        QCOMPARE(Play(t.ann, t.bob, 4, 5), QString());
        switch (how) {
        case 0:
            t.ann.client()->mnuFileExit->trigger();
            break;
        case 1:
            t.ann.client()->close();
            break;
        case 2:
            t.ann.play->MainWindowClosing();
            break;
        default:
            t.ann.client()->btnBreak->click();
        }
        // Well before the 30 seconds a dropped seat would wait.
        QVERIFY2(t.BobGameEnds(10000), qPrintable(t.BobGained().join(" | ")));
        // A second line, had one come, would come with the first.
        RunUntil(
            {&t.bob}, [] { return false; }, 300);
        QCOMPARE(t.BobGained(), QStringList{kBroken});
        QVERIFY(t.bob.game.OpponentNick.empty());
        QCOMPARE(t.ann.window->lblLocalSide->text(), QString());
        QVERIFY(!t.ann.game.InGame);
    }

    void cancelEndsTheGameOnceTheServerCanBeTold_data() {
        QTest::addColumn<bool>("breakButton");
        QTest::newRow("Cancel in the bar") << false;
        QTest::newRow("Break while reconnecting") << true;
    }

    // Cancel while the server cannot be reached: the program tells it once the path is back.
    // Break meanwhile gives the seat up just so.
    void cancelEndsTheGameOnceTheServerCanBeTold() {
        QFETCH(bool, breakButton);
        KeptTable t("30");
        QVERIFY(t.agreed);
        t.proxy.Shut();
        t.proxy.Cut();
        QVERIFY(RunUntil({&t.ann, &t.bob}, [&] {
            return t.ann.client()->Reconnecting->IsShown() && t.BobGained().contains(kLost);
        }));
        QTest::mouseClick(breakButton ? t.ann.client()->btnBreak
                                      : t.ann.client()->Reconnecting->cmdCancelReconnect,
                          Qt::LeftButton);
        QVERIFY(!t.ann.game.InGame);
        QVERIFY(t.ann.client()->IsDead());
        QVERIFY(!t.ann.client()->Reconnecting->IsShown());
        QCOMPARE(t.ann.window->lblLocalSide->text(), QString());
        // A while with no way through, then the path heals.
        RunUntil(
            {&t.ann, &t.bob}, [] { return false; }, 1000);
        QVERIFY(t.bob.game.InGame);
        t.proxy.Open();
        QVERIFY2(t.BobGameEnds(10000), qPrintable(t.BobGained().join(" | ")));
        RunUntil(
            {&t.ann, &t.bob}, [] { return false; }, 300);
        QCOMPARE(t.BobGained(), (QStringList{kLost, kBroken}));
        // The program only told the server: it did not come back into the lobby.
        QVERIFY(!t.bob.Users().contains("Ann"));
        QVERIFY(t.ann.client()->IsDead());
        QCOMPARE(t.ann.dialogs.Boxes.size(), 0u);
    }

    // Nobody could tell the server: when the seat's wait is over, Bob reads one line.
    void seatNotGivenBackEndsWithOneLine() {
        KeptTable t("3");
        QVERIFY(t.agreed);
        t.proxy.Shut();
        t.proxy.Cut();
        QVERIFY(
            RunUntil({&t.ann, &t.bob}, [&] { return t.ann.client()->Reconnecting->IsShown(); }));
        QTest::mouseClick(t.ann.client()->Reconnecting->cmdCancelReconnect, Qt::LeftButton);
        QVERIFY(t.BobGameEnds(10000));
        RunUntil(
            {&t.ann, &t.bob}, [] { return false; }, 300);
        QCOMPARE(t.BobGained(), (QStringList{"Ann lost the connection; waiting up to 3 seconds.",
                                             "Ann did not come back; the game is over."}));
    }
};

QTEST_MAIN(LeaveGameTest)
#include "tst_LeaveGame.moc"
