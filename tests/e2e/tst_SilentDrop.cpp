// SPDX-License-Identifier: GPL-3.0-or-later
// Two programs play through the real server, one of them behind a proxy that turns into a
// black hole: nothing passes, nothing is closed, as when a Wi-Fi link is lost. The server
// runs the keep-alive with short intervals (ping after 1 s, silence of 6 s) so that the test
// is quick; the defaults are 5 s and 28 s. A hole that lasts is noticed by both ends and the
// game goes on once the program finds a path; a short one heals without anyone noticing.

#include "Boards.h"
#include "CuttableProxy.h"
#include "LobbyServerProcess.h"
#include "Player.h"

#include <QPlainTextEdit>

using namespace dorvash;
using namespace dorvash::testing;

namespace {

constexpr int kSilentMs = 6000;

bool Says(Player& player, const QString& text) {
    return player.client()->txtRX[0]->toPlainText().contains(text);
}

// Ann, through the proxy, and Bob, straight to the server, in a kept game.
struct Table {
    Table()
        : server({"--resume-seconds", "60", "--ping-after", "1", "--drop-after",
                  QString::number(kSilentMs / 1000)}),
          proxy(server.Port()), ann("Ann", proxy.Port()), bob("Bob", server.Port()) {
        agreed = ConnectAndAgreeGame(ann, bob, [&] {
            return bob.game.InGame && bob.game.GameState == kStatePickPiece && Settled(ann, bob);
        });
    }

    LobbyServerProcess server;
    CuttableProxy proxy;
    Player ann;
    Player bob;
    bool agreed = false;
};

} // namespace

class SilentDropTest : public QObject {
    Q_OBJECT

private slots:
    void lastingHoleIsNoticedOnBothEndsAndTheGameGoesOn() {
        Table t;
        QVERIFY(t.agreed);
        QCOMPARE(Play(t.ann, t.bob, 4, 5), QString());
        QCOMPARE(Play(t.ann, t.bob, 4, 4), QString());
        // No path at all: the open connection black-holed, new ones refused.
        t.proxy.BlackHole();
        t.proxy.Shut();
        QElapsedTimer since;
        since.start();
        qint64 barAt = -1, toldAt = -1;
        QVERIFY2(
            RunUntil(
                {&t.ann, &t.bob},
                [&] {
                    if (barAt < 0 && t.ann.client()->Reconnecting->IsShown()) {
                        barAt = since.elapsed();
                    }
                    if (toldAt < 0 &&
                        Says(t.bob, "Ann lost the connection; waiting up to 60 seconds.")) {
                        toldAt = since.elapsed();
                    }
                    return barAt >= 0 && toldAt >= 0;
                },
                4 * kSilentMs),
            qPrintable(QString("bar after %1 ms, Bob told after %2 ms").arg(barAt).arg(toldAt)));
        qInfo("bar after %lld ms, Bob told after %lld ms", barAt, toldAt);
        // Each end on its own: neither heard of the other's close through the hole.
        QVERIFY(barAt >= kSilentMs - 1500);
        QVERIFY(toldAt >= kSilentMs - 1500);
        QVERIFY(Says(t.ann, "Connection lost: Nothing heard from the server for 6 seconds."));
        QVERIFY(t.ann.game.InGame && t.bob.game.InGame);
        // A new path: the program takes its seat back and the game goes on.
        t.proxy.Open();
        QVERIFY(RunUntil(
            {&t.ann, &t.bob},
            [&] {
                return Says(t.ann, "Ann is back.") && Says(t.bob, "Ann is back.") &&
                       !t.ann.client()->Reconnecting->IsShown() && Settled(t.ann, t.bob);
            },
            40000));
        // Red's Pawn takes Blue's.
        QCOMPARE(Play(t.bob, t.ann, 3, 4), QString());
        QCOMPARE(Play(t.bob, t.ann, 4, 4), QString());
        QCOMPARE(t.ann.game.CurPlayer, kBlue);
    }

    void shortHoleHealsWithoutAResume() {
        Table t;
        QVERIFY(t.agreed);
        t.proxy.BlackHole();
        // Ann moves into the hole; it reaches Bob once the path is back.
        bool noticed = false;
        const auto watch = [&] {
            noticed = noticed || t.ann.client()->Reconnecting->IsShown() ||
                      Says(t.bob, "lost the connection");
            return false;
        };
        t.ann.Click(4, 5);
        QVERIFY(
            RunUntil({&t.ann, &t.bob}, [&] { return t.ann.game.GameState == kStatePlacePiece; }));
        t.ann.Click(4, 4);
        QVERIFY(RunUntil({&t.ann, &t.bob}, [&] { return t.ann.game.CurPlayer == kRed; }));
        RunUntil({&t.ann, &t.bob}, watch, kSilentMs / 3);
        QCOMPARE(t.bob.game.CurPlayer, kBlue);
        t.proxy.Heal();
        QVERIFY(RunUntil({&t.ann, &t.bob}, [&] {
            watch();
            return t.bob.game.CurPlayer == kRed && Settled(t.ann, t.bob);
        }));
        // And on past the silence limit, with pings only: the connection is the first one.
        RunUntil({&t.ann, &t.bob}, watch, kSilentMs + 1000);
        QVERIFY(!noticed);
        QVERIFY(!Says(t.ann, "Ann is back.") && !Says(t.bob, "Ann is back."));
        QCOMPARE(Play(t.bob, t.ann, 3, 4), QString());
        QCOMPARE(Play(t.bob, t.ann, 4, 4), QString());
        QCOMPARE(t.ann.game.CurPlayer, kBlue);
    }
};

QTEST_MAIN(SilentDropTest)
#include "tst_SilentDrop.moc"
