// SPDX-License-Identifier: GPL-3.0-or-later
// Two programs play through the real server, one of them behind a proxy that the test cuts
// at many points of the game: during the board transfer, in the middle of a move, right
// after a capture, while the return dialog is open. Each time the program comes back by
// itself and both boards, jails, histories and sides to move agree again; the game is
// played to its end. A seat that does not come back in time ends the game as a Break does.

#include "Boards.h"
#include "CuttableProxy.h"
#include "LobbyServerProcess.h"
#include "OriginalProgramProxy.h"
#include "Player.h"

#include "ui/ReturnDialog.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace dorvash;
using namespace dorvash::testing;

namespace {

int Count(const QPlainTextEdit* view, const QString& line) {
    return view->toPlainText().split('\n').count(line);
}

// Ann and Bob, each through a proxy of its own, have met in the lobby.
struct Table {
    explicit Table(const QString& resumeSeconds)
        : server({"--resume-seconds", resumeSeconds}), proxy(server.Port()),
          bobProxy(server.Port()), ann("Ann", proxy.Port()), bob("Bob", bobProxy.Port()) {
        ann.Connect();
        bob.Connect();
        met = RunUntil({&ann, &bob},
                       [&] { return ann.Users().contains("Bob") && bob.Users().contains("Ann"); });
    }

    bool Agree() {
        bob.dialogs.BoxAnswers.push_back(DialogService::Answer::Yes);
        ann.SelectUser("Bob");
        QTest::mouseClick(ann.client()->btnInvite, Qt::LeftButton);
        return RunUntil({&ann, &bob}, [&] {
            return ann.game.InGame && bob.game.InGame && bob.game.GameState == kStatePickPiece &&
                   Settled(ann, bob);
        });
    }

    // Waits for Ann's program to notice the cut, come back and be settled with Bob; `runAnn`
    // false while Ann's program is inside a modal question.
    QString Resumed(bool runAnn = true) {
        ++cuts;
        const QString back = "Ann is back.";
        std::initializer_list<Player*> players = {&ann, &bob};
        std::initializer_list<Player*> bobOnly = {&bob};
        if (!RunUntil(runAnn ? players : bobOnly,
                      [&] { return ann.client()->Reconnecting->IsShown(); })) {
            return "no reconnect bar";
        }
        const bool done = RunUntil(
            runAnn ? players : bobOnly,
            [&] {
                return Count(ann.client()->txtRX[0], back) == cuts &&
                       Count(bob.client()->txtRX[0], back) == cuts &&
                       (!runAnn || Settled(ann, bob));
            },
            8000);
        if (!done) {
            return "not back after cut " + QString::number(cuts) + ": " +
                   BoardDifference(ann.game, bob.game);
        }
        return ann.client()->Reconnecting->IsShown() ? "the bar stays" : "";
    }

    LobbyServerProcess server;
    CuttableProxy proxy;
    CuttableProxy bobProxy;
    Player ann;
    Player bob;
    bool met = false;
    int cuts = 0;
};

} // namespace

class ResumeGameTest : public QObject {
    Q_OBJECT

private slots:
    void gameGoesOnAfterCutsAtManyPoints() {
        Table t("30");
        QVERIFY(t.met);
        Player& ann = t.ann;
        Player& bob = t.bob;
        // Ann's position: a Blue Officer and a Red Master jailed, two Red Masters in reach.
        Engine& annEngine = ann.engine();
        annEngine.SendToJail(4);
        annEngine.SendToJail(14);
        annEngine.SetPiecePosition(15, ToFixed(7), ToFixed(7), 7, 7);
        annEngine.SetPiecePosition(16, ToFixed(8), ToFixed(7), 8, 7);

        // Cut in the middle of the board transfer.
        t.proxy.CutBefore("P(13,");
        bob.dialogs.BoxAnswers.push_back(DialogService::Answer::Yes);
        ann.SelectUser("Bob");
        QTest::mouseClick(ann.client()->btnInvite, Qt::LeftButton);
        QCOMPARE(t.Resumed(), QString());
        QVERIFY(ann.game.InGame && bob.game.InGame);
        QVERIFY(bob.client()->txtRX[0]->toPlainText().contains(
            "Ann lost the connection; waiting up to 30 seconds."));
        QVERIFY(ann.client()->txtRX[0]->toPlainText().contains("Connection lost: "));

        // Cut in the middle of a move: the picked Pawn is picked again on both boards.
        QCOMPARE(Play(ann, bob, 4, 5), QString());
        t.proxy.Cut();
        QCOMPARE(t.Resumed(), QString());
        QCOMPARE(ann.game.GameState, kStatePlacePiece);
        QCOMPARE(Play(ann, bob, 4, 4), QString());

        // Cut right after Red's capture.
        QCOMPARE(Play(bob, ann, 3, 4), QString());
        QCOMPARE(Play(bob, ann, 4, 4), QString());
        QCOMPARE(bob.game.JailCount(), 3);
        t.proxy.Cut();
        QCOMPARE(t.Resumed(), QString());

        // Cut while Ann's return dialog is open; she chooses once she is back.
        QString whileAsking = "the dialog did not open";
        ann.dialogs.DialogHandlers.push_back([&](QDialog& dialog) {
            t.proxy.Cut();
            whileAsking = t.Resumed(false);
            auto* ask = qobject_cast<frmReturn*>(&dialog);
            QTest::mouseClick(ask->picReturnOfficer, Qt::LeftButton);
            return ask->result();
        });
        QCOMPARE(Play(ann, bob, 6, 7), QString());
        QCOMPARE(Play(ann, bob, 7, 7), QString());
        QCOMPARE(whileAsking, QString());
        QCOMPARE(ann.game.GameState, kStateReturnPiece);
        QCOMPARE(Play(ann, bob, 8, 8), QString());
        QCOMPARE(bob.game.Pieces[4].X, ToFixed(8));

        // The rest of the game, with one more cut before the winning move.
        QCOMPARE(Play(bob, ann, 5, 4), QString());
        QCOMPARE(Play(bob, ann, 5, 5), QString());
        QCOMPARE(Play(ann, bob, 7, 7), QString());
        t.proxy.Cut();
        QCOMPARE(t.Resumed(), QString());
        QCOMPARE(Play(ann, bob, 8, 7), QString());
        QCOMPARE(ann.game.GameState, kStateGameOver);
        QCOMPARE(bob.window->lblMessage->text(),
                 QString("Blue has captured all Red's Masters, and wins!"));
        QCOMPARE(ann.game.History.size(), 6u);
        QCOMPARE(ann.dialogs.Unanswered + bob.dialogs.Unanswered, 0);
        // No board had to be put right by a digest on the way.
        QCOMPARE(Count(bob.client()->txtRX[0], "Ann is back."), t.cuts);
    }

    // Both links drop after Ann's pick. The first program back gets its board while the
    // other is away and runs no pass before the second is back too, as when both answers
    // reach it together: the pick is in effect once on each board, and Ann's place is the
    // same move on both.
    void bothCutInTheMiddleOfAMove_data() {
        QTest::addColumn<bool>("annFirst");
        QTest::newRow("the mover back first") << true;
        QTest::newRow("the other back first") << false;
    }
    void bothCutInTheMiddleOfAMove() {
        QFETCH(bool, annFirst);
        Table t("30");
        QVERIFY(t.met);
        QVERIFY(t.Agree());
        QCOMPARE(Play(t.ann, t.bob, 4, 5), QString());
        for (CuttableProxy* link : {&t.proxy, &t.bobProxy}) {
            link->Shut();
            link->Cut();
        }
        QVERIFY(RunUntil({&t.ann, &t.bob}, [&] {
            return t.ann.client()->Reconnecting->IsShown() &&
                   t.bob.client()->Reconnecting->IsShown();
        }));
        Player& first = annFirst ? t.ann : t.bob;
        Player& second = annFirst ? t.bob : t.ann;
        const auto backs = [](Player& at, Player& who) {
            return Count(at.client()->txtRX[0],
                         QString::fromLatin1(who.settings.Nickname.c_str()) + " is back.");
        };
        (annFirst ? t.proxy : t.bobProxy).Open();
        QVERIFY(RunUntil(
            {&second}, [&] { return backs(first, first) == 1; }, 20000));
        (annFirst ? t.bobProxy : t.proxy).Open();
        QVERIFY(RunUntil(
            {&second}, [&] { return backs(first, second) == 1 && backs(second, second) == 1; },
            20000));
        QVERIFY2(RunUntil({&t.ann, &t.bob}, [&] { return Settled(t.ann, t.bob); }),
                 qPrintable(BoardDifference(t.ann.game, t.bob.game)));
        QCOMPARE(t.ann.game.GameState, kStatePlacePiece);
        QCOMPARE(Play(t.ann, t.bob, 4, 4), QString());
        QCOMPARE(t.bob.game.CurPlayer, kRed);
        QCOMPARE(t.bob.game.History.size(), 1u);
    }

    // Bob's program speaks the original protocol and has a return to place when Ann's link
    // drops: her resume leaves his board as it is, and the return he places, while she is
    // away or after, reaches her board.
    void originalPeerWithAReturnDue_data() {
        QTest::addColumn<bool>("whileAway");
        QTest::newRow("placed after the resume") << false;
        QTest::newRow("placed while she is away") << true;
    }
    void originalPeerWithAReturnDue() {
        QFETCH(bool, whileAway);
        LobbyServerProcess server({"--resume-seconds", "30"});
        CuttableProxy proxy(server.Port());
        OriginalProgramProxy original(server.Port());
        Player ann("Ann", proxy.Port());
        Player bob("Bob", original.Port());
        // A Red Pawn in the jail, a Blue Officer where a Red Pawn takes it.
        ann.engine().SendToJail(21);
        ann.engine().SetPiecePosition(4, ToFixed(4), ToFixed(4), 4, 4);
        QVERIFY(ConnectAndAgreeGame(ann, bob, [&] { return Settled(ann, bob); }));
        QCOMPARE(original.Stripped(), 1);
        QCOMPARE(Play(ann, bob, 3, 6), QString());
        QCOMPARE(Play(ann, bob, 3, 5), QString());
        QCOMPARE(Play(bob, ann, 3, 4), QString());
        QCOMPARE(Play(bob, ann, 4, 4), QString());
        QCOMPARE(bob.game.GameState, kStateReturnPiece);

        proxy.Shut();
        proxy.Cut();
        QVERIFY(RunUntil({&ann, &bob}, [&] {
            return bob.client()->txtRX[0]->toPlainText().contains("Ann lost the connection");
        }));
        if (whileAway) {
            bob.Click(2, 3);
            QVERIFY(RunUntil({&ann, &bob}, [&] { return bob.game.CurPlayer == kBlue; }));
        }
        proxy.Open();
        QVERIFY2(RunUntil(
                     {&ann, &bob},
                     [&] {
                         return Count(bob.client()->txtRX[0], "Ann is back.") == 1 &&
                                Settled(ann, bob);
                     },
                     20000),
                 qPrintable(BoardDifference(ann.game, bob.game)));
        if (!whileAway) {
            QCOMPARE(bob.game.GameState, kStateReturnPiece);
            QCOMPARE(Play(bob, ann, 2, 3), QString());
        }
        QCOMPARE(ann.game.CurPlayer, kBlue);
        QCOMPARE(ann.game.Pieces[21].X, ToFixed(2));
        QCOMPARE(Play(ann, bob, 3, 5), QString());
    }

    void seatThatDoesNotComeBackEndsTheGame() {
        Table t("2");
        QVERIFY(t.met);
        QVERIFY(t.Agree());
        QCOMPARE(Play(t.ann, t.bob, 4, 5), QString());
        t.proxy.Shut();
        t.proxy.Cut();
        QVERIFY(RunUntil(
            {&t.ann, &t.bob}, [&] { return !t.bob.game.InGame; }, 6000));
        QVERIFY(t.bob.client()->txtRX[0]->toPlainText().contains(
            "Ann did not come back; the game is over."));
        // Ann's program gives up once the seat's wait is over, and keeps its board.
        QVERIFY(RunUntil(
            {&t.ann, &t.bob}, [&] { return t.ann.client()->IsDead(); }, 6000));
        QVERIFY(!t.ann.game.InGame);
        QVERIFY(!t.ann.client()->Reconnecting->IsShown());
        QCOMPARE(t.ann.game.GameState, kStatePlacePiece);
        QVERIFY(t.ann.client()->txtRX[0]->toPlainText().contains("Disconnected from the server."));
        // Back through File > Reconnect, as a new user in the lobby.
        t.proxy.Open();
        t.ann.client()->mnuFileReconnect->trigger();
        QVERIFY(RunUntil({&t.ann, &t.bob}, [&] { return t.ann.Users().contains("Bob"); }));
        QCOMPARE(t.ann.client()->NickName(), std::string("Ann"));
    }

    void cancelEndsTheGameAtHome() {
        Table t("30");
        QVERIFY(t.met);
        QVERIFY(t.Agree());
        frmClient* client = t.ann.client();
        const int heightBefore = client->height();
        t.proxy.Shut();
        t.proxy.Cut();
        QVERIFY(
            RunUntil({&t.ann, &t.bob}, [&] { return t.ann.client()->Reconnecting->IsShown(); }));
        QVERIFY(t.ann.client()->Reconnecting->lblReconnect->text().startsWith(
            "Connection lost. Reconnecting in "));
        // The bar brings its own room: the chat line stays whole above it.
        QVERIFY(RunUntil(
            {&t.ann, &t.bob}, [&] { return client->height() > heightBefore; }, 1000));
        QVERIFY2(client->centralWidget()->rect().contains(client->txtTX->geometry()),
                 "the chat line is cut off by the bar");
        QVERIFY(t.ann.game.InGame);
        QTest::mouseClick(t.ann.client()->Reconnecting->cmdCancelReconnect, Qt::LeftButton);
        QVERIFY(!t.ann.game.InGame);
        QVERIFY(t.ann.client()->IsDead());
        QVERIFY(!t.ann.client()->Reconnecting->IsShown());
        QVERIFY(RunUntil(
            {&t.ann, &t.bob}, [&] { return client->height() == heightBefore; }, 1000));
        QCOMPARE(t.ann.dialogs.Boxes.size(), 0u);
    }
};

QTEST_MAIN(ResumeGameTest)
#include "tst_ResumeGame.moc"
