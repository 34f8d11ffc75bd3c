// SPDX-License-Identifier: GPL-3.0-or-later
// Coming back after a drop, against servers that do not let the program in: one that accepts
// and resets at once (as one at its connection limit does) and one that refuses. The program
// has at most one connection attempt under way and waits between tries.

#include "ClientFixture.h"

#include <QElapsedTimer>

#include <sys/socket.h>

#include <algorithm>
#include <vector>

using namespace dorvash;
using namespace dorvash::testing;

namespace {

// After the first connection, accepts each new one and resets it at once, noting when.
struct ResettingServer : LoopbackServer {
    QElapsedTimer Clock;
    std::vector<qint64> AcceptedMs;

    void StartResetting() {
        QObject::disconnect(&Listener, &QTcpServer::newConnection, nullptr, nullptr);
        Clock.start();
        QObject::connect(&Listener, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = Listener.nextPendingConnection()) {
                AcceptedMs.push_back(Clock.elapsed());
                // No lingering: the close is a reset, not an orderly end.
                const linger now{1, 0};
                setsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER,
                           &now, sizeof now);
                socket->abort();
                socket->deleteLater();
            }
        });
    }

    // The shortest time between two accepted connections, in milliseconds.
    qint64 ShortestGapMs() const {
        qint64 shortest = 1'000'000;
        for (std::size_t i = 1; i < AcceptedMs.size(); ++i) {
            shortest = std::min(shortest, AcceptedMs[i] - AcceptedMs[i - 1]);
        }
        return shortest;
    }
};

constexpr const char* kToken = "0123456789abcdef0123456789abcdef";

// Ann's window in a kept game with Bob, through `server`; the seat waits `seconds`.
bool InKeptGame(ClientFixture& f, LoopbackServer& server, int seconds) {
    if (!f.Connect(server)) {
        return false;
    }
    server.Send("\xA9update(2.6.4)\xA9keep(2)");
    if (!QTest::qWaitFor([&] { return f.Lobby.ServerKeepsGames; }, 5000)) {
        return false;
    }
    f.State.InGame = true;
    f.State.OpponentNick = "Bob";
    f.Lobby.InviteState = kInviteInGame;
    server.Send(QByteArray("\xA9seat(") + kToken + "," + QByteArray::number(seconds) + ")");
    return QTest::qWaitFor([&] { return f.Lobby.ResumeToken == kToken; }, 5000);
}

} // namespace

class ReconnectTest : public QObject {
    Q_OBJECT
private slots:
    void waitsAreDrawnAroundEachStep_data() {
        QTest::addColumn<int>("attempt");
        QTest::addColumn<double>("random");
        QTest::addColumn<qint64>("waitMs");
        QTest::newRow("first, shortest") << 0 << 0.0 << qint64(500);
        QTest::newRow("first, middle") << 0 << 0.5 << qint64(1000);
        QTest::newRow("first, longest") << 0 << 0.9999 << qint64(1500);
        QTest::newRow("fourth, middle") << 3 << 0.5 << qint64(8000);
        QTest::newRow("fifth, steps stop growing") << 4 << 0.5 << qint64(15000);
        QTest::newRow("tenth, shortest") << 9 << 0.0 << qint64(7500);
        QTest::newRow("out of range is clamped") << 1 << 7.0 << qint64(3000);
    }

    void waitsAreDrawnAroundEachStep() {
        QFETCH(int, attempt);
        QFETCH(double, random);
        QFETCH(qint64, waitMs);
        QCOMPARE(ReconnectSchedule::WaitBefore(attempt, random), waitMs);
    }

    void countsDownToEachTryAndGivesUpWithTheSeat() {
        ReconnectSchedule schedule(nullptr, [] { return 0.2; });
        std::vector<int> countdown;
        int tries = 0;
        bool gaveUp = false;
        QObject::connect(&schedule, &ReconnectSchedule::Countdown,
                         [&](int seconds) { countdown.push_back(seconds); });
        QObject::connect(&schedule, &ReconnectSchedule::TryNow, [&] {
            ++tries;
            schedule.TryFailed();
        });
        QObject::connect(&schedule, &ReconnectSchedule::GaveUp, [&] { gaveUp = true; });
        QElapsedTimer clock;
        clock.start();
        schedule.Start(3);
        // Waits of 0.7 s and 1.4 s, then 2.8 s would end after the seat's 3 s.
        QVERIFY(QTest::qWaitFor([&] { return gaveUp; }, 10000));
        QCOMPARE(tries, 2);
        QVERIFY2(clock.elapsed() >= 2100, qPrintable(QString::number(clock.elapsed())));
        // Whole seconds left: 1 before the first try, 2 and then 1 before the second (that
        // last one only if the timer was not held up for a second).
        QVERIFY(countdown.size() >= 2 && countdown.size() <= 3);
        QCOMPARE(countdown[0], 1);
        QCOMPARE(countdown[1], 2);
        QVERIFY(!schedule.Active());
    }

    // Programs dropped in the same instant spread their first tries over about a second.
    void programsDroppedTogetherDoNotComeBackTogether() {
        std::vector<std::unique_ptr<ReconnectSchedule>> programs;
        std::vector<qint64> triedMs;
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 20; ++i) {
            programs.push_back(std::make_unique<ReconnectSchedule>());
            QObject::connect(programs.back().get(), &ReconnectSchedule::TryNow,
                             [&] { triedMs.push_back(clock.elapsed()); });
            programs.back()->Start(30);
        }
        QVERIFY(QTest::qWaitFor([&] { return triedMs.size() == programs.size(); }, 5000));
        const auto [first, last] = std::minmax_element(triedMs.begin(), triedMs.end());
        QVERIFY2(*last - *first >= 300,
                 qPrintable(QString("all within %1 ms").arg(*last - *first)));
        QVERIFY(*first >= 450);
    }

    void serverThatResetsAtOnceGetsOneTryAtATime() {
        ClientFixture f;
        ResettingServer server;
        QVERIFY(InKeptGame(f, server, 30));
        server.StartResetting();
        server.Peer->abort();
        // Tries come after about 1 and 2 more seconds: three would be a storm.
        QTest::qWait(4500);
        QVERIFY2(!server.AcceptedMs.empty(), "no try was made");
        QVERIFY2(server.AcceptedMs.size() <= 3,
                 qPrintable(QString("%1 connections").arg(server.AcceptedMs.size())));
        QVERIFY2(server.ShortestGapMs() >= 400,
                 qPrintable(QString("two tries %1 ms apart").arg(server.ShortestGapMs())));
        QVERIFY(f.Client->Reconnecting->IsShown());
        QVERIFY(f.State.InGame);
    }

    // The seat's wait ran out: the server has ended the game, and no later greeting gives up
    // a seat that is gone.
    void seatWaitOverLeavesNothingToTell() {
        ClientFixture f;
        ResettingServer server;
        QVERIFY(InKeptGame(f, server, 2));
        server.StartResetting();
        server.Peer->abort();
        QVERIFY(QTest::qWaitFor([&] { return f.Client->IsDead(); }, 10000));
        QVERIFY(!f.State.InGame);
        QVERIFY(f.Lobby.LeaveToken.empty());
        const std::size_t tries = server.AcceptedMs.size();
        QTest::qWait(1500);
        QCOMPARE(server.AcceptedMs.size(), tries);
    }
};

QTEST_MAIN(ReconnectTest)
#include "tst_Reconnect.moc"
