// SPDX-License-Identifier: GPL-3.0-or-later
// Two people at two machines: both programs connect to the real lobby server, find each
// other, chat, agree a game and play it to the end through the server, swap colours and
// break; after every step the two boards agree.

#include "Boards.h"
#include "LobbyServerProcess.h"
#include "Player.h"

#include "ui/ReturnDialog.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace dorvash;
using namespace dorvash::testing;

namespace {

QStringList Lines(const QPlainTextEdit* view) {
    QStringList lines = view->toPlainText().split('\n', Qt::SkipEmptyParts);
    return lines;
}

QColor LabelColour(const QLabel* label) {
    return label->palette().color(QPalette::WindowText);
}

} // namespace

class InternetGameTest : public QObject {
    Q_OBJECT

private slots:
    void wholeGameThroughTheServer() {
        LobbyServerProcess server;
        QVERIFY(server.Port() != 0);
        Player ann("Ann", server.Port());
        Player bob("Bob", server.Port());

        // Both connect and find each other in the users list.
        ann.Connect();
        bob.Connect();
        QVERIFY(ann.client() && bob.client());
        QVERIFY(RunUntil({&ann, &bob}, [&] {
            return ann.Users().contains("Bob") && bob.Users().contains("Ann");
        }));
        QCOMPARE(ann.client()->windowTitle(), QString("Internet Dorvash (Ann vs. <nobody>)"));

        // General chat reaches both transcripts, in the writer's own colour at home.
        ann.Say("hello everyone");
        QVERIFY(RunUntil({&ann, &bob}, [&] {
            return Lines(bob.client()->txtRX[0]).contains("Ann: hello everyone") &&
                   Lines(ann.client()->txtRX[0]).contains("Ann: hello everyone");
        }));
        QVERIFY(Lines(ann.client()->txtRX[1]).contains("Ann: hello everyone"));
        QVERIFY(!Lines(bob.client()->txtRX[1]).contains("Ann: hello everyone"));

        // Ann sets up her board before inviting: a Blue Officer and a Red Master already
        // jailed, the other two Red Masters within reach of her Officers. Bob's board becomes
        // hers when he accepts.
        Engine& annEngine = ann.engine();
        annEngine.SendToJail(4);
        annEngine.SendToJail(14);
        annEngine.SetPiecePosition(15, ToFixed(7), ToFixed(7), 7, 7);
        annEngine.SetPiecePosition(16, ToFixed(8), ToFixed(7), 8, 7);
        ann.window->DrawBoard();

        bob.dialogs.BoxAnswers.push_back(DialogService::Answer::Yes);
        ann.SelectUser("Bob");
        QTest::mouseClick(ann.client()->btnInvite, Qt::LeftButton);
        QVERIFY(RunUntil({&ann, &bob}, [&] {
            return bob.game.InGame && ann.game.InGame && bob.game.GameState == kStatePickPiece &&
                   Settled(ann, bob);
        }));
        QCOMPARE(bob.dialogs.Boxes.back().Text, QString("Ann is inviting you to a game."));
        QCOMPARE(bob.dialogs.Boxes.back().Title, QString("Join Game?"));
        QCOMPARE(bob.game.JailCount(), 2);
        QCOMPARE(bob.window->lblMessage->text(), QString("Play may commence."));
        QVERIFY(ann.game.LocalIsBlue);
        QVERIFY(!bob.game.LocalIsBlue);
        QCOMPARE(LabelColour(ann.window->Label1[1]), QColor(0, 0, 255));
        QCOMPARE(LabelColour(bob.window->Label1[1]), QColor(255, 0, 0));
        QCOMPARE(ann.window->lblLocalSide->text(), QString("You play Blue"));
        QCOMPARE(bob.window->lblLocalSide->text(), QString("You play Red"));
        QCOMPARE(ann.window->Label1[1]->text(), QString("Player is..."));
        QVERIFY(Lines(ann.client()->txtRX[0]).contains("Invitation sent to Bob."));
        QCOMPARE(ann.client()->windowTitle(), QString("Internet Dorvash (Ann vs. Bob)"));
        QCOMPARE(bob.client()->windowTitle(), QString("Internet Dorvash (Bob vs. Ann)"));

        // Private chat goes to the opponent alone.
        bob.Say("/p good luck");
        QVERIFY(RunUntil({&ann, &bob}, [&] {
            return Lines(ann.client()->txtRX[1]).contains("Bob:[p] good luck");
        }));
        QVERIFY(Lines(bob.client()->txtRX[1]).contains("Bob:[p] good luck"));
        // A parenthesis without its partner would hold the command open at the server and
        // swallow every click Bob sends after it.
        bob.Say("/p see you (later");
        QVERIFY(RunUntil({&ann, &bob}, [&] {
            return Lines(ann.client()->txtRX[1]).contains("Bob:[p] see you later");
        }));

        // Blue's Pawn steps forward and Red's Pawn takes it.
        QCOMPARE(Play(ann, bob, 4, 5), QString());
        QCOMPARE(Play(ann, bob, 4, 4), QString());
        // A click on the board of the side not to move changes nothing anywhere.
        QCOMPARE(Play(ann, bob, 6, 7), QString());
        QCOMPARE(Play(ann, bob, 6, 7), QString());
        QCOMPARE(Play(bob, ann, 3, 4), QString());
        QCOMPARE(Play(bob, ann, 4, 4), QString());
        QCOMPARE(bob.game.JailCount(), 3);

        // Ann's Officer takes a Master; she brings her Officer back to play on (8, 8).
        ann.dialogs.DialogHandlers.push_back([](QDialog& dialog) {
            auto* ask = qobject_cast<frmReturn*>(&dialog);
            QTest::mouseClick(ask->picReturnOfficer, Qt::LeftButton);
            return ask->result();
        });
        QCOMPARE(Play(ann, bob, 6, 7), QString());
        QCOMPARE(Play(ann, bob, 7, 7), QString());
        QCOMPARE(ann.game.GameState, kStateReturnPiece);
        QCOMPARE(ann.dialogs.DialogsRun.back(), QString("frmReturn"));
        QCOMPARE(Play(ann, bob, 8, 8), QString());
        QCOMPARE(bob.game.Pieces[4].X, ToFixed(8));
        QCOMPARE(bob.window->lblMessage->text(), QString("Blue Officer returned to play."));
        QCOMPARE(std::count(bob.dialogs.DialogsRun.begin(), bob.dialogs.DialogsRun.end(),
                            QString("frmReturn")),
                 0);

        // Red moves a Pawn; Blue takes the last Red Master and wins on both boards.
        QCOMPARE(Play(bob, ann, 5, 4), QString());
        QCOMPARE(Play(bob, ann, 5, 5), QString());
        QCOMPARE(Play(ann, bob, 7, 7), QString());
        QCOMPARE(Play(ann, bob, 8, 7), QString());
        QCOMPARE(ann.game.GameState, kStateGameOver);
        QCOMPARE(bob.window->lblMessage->text(),
                 QString("Blue has captured all Red's Masters, and wins!"));
        QCOMPARE(ann.game.History.size(), 6u);
        // The announcement goes to the lobby and comes back to both.
        const QString announcement = "*** Ann (playing Blue) has defeated Bob! ***";

        QVERIFY(RunUntil({&ann, &bob}, [&] {
            return Lines(bob.client()->txtRX[0]).contains(announcement) &&
                   Lines(ann.client()->txtRX[0]).contains(announcement);
        }));
        QVERIFY(Lines(ann.client()->txtRX[0]).contains("The game is over."));
        QVERIFY(Lines(bob.client()->txtRX[0]).contains("The game is over."));

        // Swapping colours changes the sides on both machines and nothing on the boards.
        ann.client()->mnuActionsSwap->trigger();
        QVERIFY(RunUntil({&ann, &bob}, [&] { return bob.game.LocalIsBlue; }));
        QVERIFY(!ann.game.LocalIsBlue);
        QCOMPARE(LabelColour(ann.window->Label1[1]), QColor(255, 0, 0));
        QCOMPARE(LabelColour(bob.window->Label1[1]), QColor(0, 0, 255));
        QCOMPARE(ann.window->lblLocalSide->text(), QString("You play Red"));
        QCOMPARE(Lines(ann.client()->txtRX[0]).last(), QString("You now play Red."));
        QCOMPARE(Lines(bob.client()->txtRX[0]).last(), QString("You now play Blue."));
        QCOMPARE(BoardDifference(ann.game, bob.game), QString());

        // Ann breaks the game; both are back in the lobby with their boards as they were.
        QTest::mouseClick(ann.client()->btnBreak, Qt::LeftButton);
        QVERIFY(RunUntil({&ann, &bob}, [&] { return !bob.game.InGame; }));
        QVERIFY(!ann.game.InGame);
        QCOMPARE(Lines(ann.client()->txtRX[0]).last(),
                 QString("You have broken the connection with Bob."));
        QCOMPARE(Lines(bob.client()->txtRX[0]).last(),
                 QString("Ann has broken the connection with you."));
        QCOMPARE(bob.client()->windowTitle(), QString("Internet Dorvash (Bob vs. <nobody>)"));
        QVERIFY(bob.game.LocalIsBlue);
        QCOMPARE(LabelColour(bob.window->Label1[1]), QColor(0, 0, 0));
        QCOMPARE(bob.window->lblLocalSide->text(), QString());
        QCOMPARE(BoardDifference(ann.game, bob.game), QString());
        QCOMPARE(ann.dialogs.Unanswered + bob.dialogs.Unanswered, 0);

        // The server goes away: both lobby windows stay with their conversations and say so,
        // the boards stay.
        server.Stop();
        QVERIFY(RunUntil({&ann, &bob}, [&] {
            return ann.client() && ann.client()->IsDead() && bob.client() && bob.client()->IsDead();
        }));
        QVERIFY(Lines(ann.client()->txtRX[0]).contains("Disconnected from the server."));
        QVERIFY(Lines(bob.client()->txtRX[0]).contains("Ann: hello everyone"));
        QCOMPARE(ann.game.History.size(), 6u);
    }
};

QTEST_MAIN(InternetGameTest)
#include "tst_InternetGame.moc"
