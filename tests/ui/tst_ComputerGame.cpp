// SPDX-License-Identifier: GPL-3.0-or-later
// Playing the computer in the real window: whole games driven by the menus and real mouse
// clicks to their end, checked against a second engine fed the same moves by clicks;
// cancelled searches whose answers must never arrive; take back restoring the saved-game
// bytes of the turn before; the hint; the computer switched off by a lobby connection.
#include "WindowFixture.h"
#include "ai/ClickPath.h"
#include "engine/ScriptedGame.h"
#include "storage/GameFile.h"
#include "ui/computer/ComputerCommands.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <optional>

using namespace dorvash;
using namespace dorvash::testing;

namespace {

ai::Position PositionOf(const Game& game) {
    ai::Position pos;
    // QVERIFY returns from the function it stands in without a value, so it is wrapped in a lambda
    // here. A failed conversion marks the test as failed, yet the function still hands back pos
    // and the caller runs on.
    [&] { QVERIFY(ai::PositionFromGame(game, pos)); }();
    return pos;
}

// The move that turned `before` into `after`.
std::optional<ai::Move> MoveBetween(const ai::Position& before, const ai::Position& after) {
    // Works backwards from the result: each legal move is tried on `before`, and the one that
    // yields `after` in board, jail, Prev and side to move is the answer.
    ai::MoveList moves;
    ai::GenerateMoves(before, moves);
    for (const ai::Move& m : moves) {
        const ai::Position q = ai::ApplyMove(before, m);
        // A won game keeps the winner as the side to move.
        if (q.Board == after.Board && q.Jailed == after.Jailed && q.Prev == after.Prev &&
            (q.ToMove == after.ToMove || after.Winner() != 0)) {
            return m;
        }
    }
    // Also the outcome when more than one move lies between the two positions, so callers must
    // compare turn by turn.
    return std::nullopt;
}

// Passes of the main loop until the computer has played (its side no longer to move and
// nothing left to do) or the game is over; false on time-out.
bool WaitForComputer(WindowFixture& f, int ms = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        RunOnePass(f.engine(), *f.window);
        // Read after the pass, so that work the pass itself left behind still counts as pending.
        const bool idle = !f.engine().HasPendingWork();
        if (f.game.GameState == kStateGameOver ||
            (idle && f.game.GameState == kStatePickPiece && !f.game.ComputerToMove())) {
            return true;
        }
        // With nothing pending and the computer still to move, its answer is being awaited. qWait
        // processes events while it waits, where a bare loop would only spin.
        if (idle) {
            QTest::qWait(1);
        }
    }
    return false;
}

// Plays one move for the side to move with real clicks: the generator's first move, and
// for a return the first free square.
void ClickFirstMove(WindowFixture& f) {
    ai::MoveList moves;
    ai::GenerateMoves(PositionOf(f.game), moves);
    // A failure here leaves only this helper, not the test that called it.
    QVERIFY(!moves.empty());
    f.Click(ai::ColumnOf(moves[0].From), ai::RowOf(moves[0].From));
    f.Click(ai::ColumnOf(moves[0].To), ai::RowOf(moves[0].To));
    // The turn is not over while a captured piece's return is owed, so the move is completed
    // before the helper ends.
    if (f.game.GameState == kStateReturnPiece) {
        for (int16 row = 1; row <= 8; ++row) {
            for (int16 column = 1; column <= 8; ++column) {
                // The loops have no break: once a click has placed the piece the state changes,
                // and this test skips the squares that remain. A click that does not complete the
                // return simply leads on to the next free square.
                if (f.engine().FindPieceAt(column, row) == 0 &&
                    f.game.GameState == kStateReturnPiece) {
                    f.Click(column, row);
                }
            }
        }
    }
}

// A hot-seat engine that replays every move of the window's game by clicks.
struct Mirror {
    Settings settings;
    Game game;
    FakeEngineHost host;
    // Declared last because it works on the three members above: members are built in the order of
    // declaration and destroyed in reverse.
    Engine engine{game, settings, host};
    explicit Mirror(int16 board) {
        settings.AnimateMoves = 0;
        // Must be the window's board and be set before NewGame, or the piece positions compared in
        // Follow could differ from the first move on.
        settings.GameBoard = board;
        engine.NewGame();
    }

    // Takes the move from the two positions instead of from clicks or the search's answer, so the
    // same check serves the user's moves and the computer's. `before` must be read just before one
    // whole move, its return included, and Follow be called right after it.
    void Follow(const ai::Position& before, const Game& window) {
        const std::optional<ai::Move> move = MoveBetween(before, PositionOf(window));
        QVERIFY2(move.has_value(), "the window's game made a move the generator does not know");
        QVERIFY(PlayByClicks(engine, host, *move));
        QCOMPARE(game.Pieces, window.Pieces);
        QCOMPARE(game.Jail, window.Jail);
        QCOMPARE(game.History, window.History);
        // Only whether the game has ended is compared, not the state value itself.
        QCOMPARE(game.GameState == kStateGameOver, window.GameState == kStateGameOver);
    }
};

// Reads what the list widget shows, not game.History, so a list that lags behind the game is
// noticed.
QStringList HistoryItems(const frmMain& window) {
    QStringList items;
    for (int i = 0; i < window.lstHistory->count(); ++i) {
        items << window.lstHistory->item(i)->text();
    }
    return items;
}

void ExpectGameOverAgrees(WindowFixture& f, const Mirror& mirror) {
    QCOMPARE(f.game.GameState, kStateGameOver);
    QCOMPARE(f.Status(), QStringLiteral("Game Over"));
    QCOMPARE(mirror.game.GameState, kStateGameOver);
    // The second engine has no window: its last message is taken from the fake host it reports to.
    QCOMPARE(f.Message(), QString::fromStdString(mirror.host.Message));
    QStringList expected;
    for (const std::string& line : mirror.game.History) {
        expected << QString::fromStdString(line);
    }
    QCOMPARE(HistoryItems(*f.window), expected);
}

} // namespace

// Qt Test runs the private slots in the order declared here, and a slot ending in _data only
// supplies rows to its namesake. Each test builds its own WindowFixture, so none depends on what
// another left behind.
class ComputerGameTest : public QObject {
    Q_OBJECT
private slots:
    void computerMenuItemsAndChecks();
    void computerAsRedAgainstScriptedBlueToTheEnd();
    void computerAgainstComputerToAWin();
    void sideHandedOverMidReturnIsFinishedByTheComputer();
    void computerBringsBackTheOfficerItPlanned();
    void cancelledSearchNeverMoves_data();
    void cancelledSearchNeverMoves();
    void takeBackRestoresTheSavedBytesOfEveryTurn();
    void takeBackAgainstTheComputerReturnsTheUsersTurn();
    void redoPlaysTakenBackMovesAgainUntilAnotherMove();
    void hintMarksALegalMoveUntilTheNextClick();
    void positionWithoutMovesLeavesTheComputerIdle();
    void lobbyConnectionSwitchesTheComputerOff();
};

void ComputerGameTest::computerMenuItemsAndChecks() {
    WindowFixture f;
    ComputerCommands& c = f.window->Computer();
    QStringList seen;
    for (QAction* item : c.mnuOptionsComputer->actions()) {
        seen << (item->isSeparator() ? QStringLiteral("-") : item->text());
    }
    QCOMPARE(seen, (QStringList{"Computer Plays &Blue", "Computer Plays &Red", "Computer &Off", "-",
                                "&Easy", "&Medium", "&Hard"}));
    QCOMPARE(c.mnuOptionsComputer->title(), QStringLiteral("&Computer"));
    // The state before anything is chosen: no computer side, and the middle level.
    QVERIFY(c.mnuComputerOff->isChecked());
    QVERIFY(c.mnuComputerMedium->isChecked());

    // No two commands of the window share a shortcut.
    QList<QKeySequence> shortcuts;
    for (QAction* action : f.window->findChildren<QAction*>()) {
        // Commands without a shortcut are left out, as two empty sequences would otherwise count
        // as a clash.
        if (!action->shortcut().isEmpty()) {
            QVERIFY2(!shortcuts.contains(action->shortcut()),
                     qPrintable(action->shortcut().toString()));
            shortcuts << action->shortcut();
        }
    }

    c.mnuComputerHard->trigger();
    QCOMPARE(f.settings.Level, int16{3});
    QVERIFY(c.mnuComputerHard->isChecked() && !c.mnuComputerMedium->isChecked());
    c.mnuComputerEasy->trigger();
    QCOMPARE(f.settings.Level, int16{1});
    c.mnuComputerRed->trigger();
    QCOMPARE(f.game.ComputerSide, kRed);
    QVERIFY(c.mnuComputerRed->isChecked() && !c.mnuComputerOff->isChecked());
    c.mnuComputerOff->trigger();
    // Side 0 stands for no computer player.
    QCOMPARE(f.game.ComputerSide, int16{0});
}

void ComputerGameTest::computerAsRedAgainstScriptedBlueToTheEnd() {
    WindowFixture f;
    f.Settle();
    ComputerCommands& c = f.window->Computer();
    c.mnuComputerEasy->trigger();
    c.mnuComputerRed->trigger();
    QSignalSpy queued(&c.Player(), &ComputerPlayer::MoveQueued);
    Mirror mirror(f.settings.GameBoard);
    // The limit keeps a game that never ends from hanging the test. Reaching it fails in
    // ExpectGameOverAgrees, which requires the game to be over.
    for (int move = 0; move < 300 && f.game.GameState != kStateGameOver; ++move) {
        const ai::Position before = PositionOf(f.game);
        if (f.game.CurPlayer == kRed) {
            // The user may not play the computer's side. The search is dropped first so
            // that its answer cannot land before the click; the next pass starts it again.
            c.Player().Cancel();
            // Holds the column only; the row is read from the same entry in the click below.
            const int redSquare = ai::ColumnOf(before.At[21]);
            f.Click(redSquare, ai::RowOf(before.At[21]));
            QCOMPARE(f.Message(), QStringLiteral("Not your turn."));
            QVERIFY(WaitForComputer(f));
        } else {
            ClickFirstMove(f);
        }
        mirror.Follow(before, f.game);
        // A failed check inside Follow returns from Follow alone. Without this test the loop would
        // go on with two games that no longer match.
        if (QTest::currentTestFailed()) {
            return;
        }
    }
    ExpectGameOverAgrees(f, mirror);
    // Guards against a run in which the game ended without the computer ever having queued a move.
    QVERIFY(queued.count() > 0);
}

void ComputerGameTest::computerAgainstComputerToAWin() {
    WindowFixture f;
    f.Settle();
    ComputerCommands& c = f.window->Computer();
    c.mnuComputerEasy->trigger();
    Mirror mirror(f.settings.GameBoard);
    for (int move = 0; move < 300 && f.game.GameState != kStateGameOver; ++move) {
        // Read before the side is handed over, since a later pass may already play the move.
        const ai::Position before = PositionOf(f.game);
        // The side to move is handed to the computer from the position as it stands.
        (f.game.CurPlayer == kBlue ? c.mnuComputerBlue : c.mnuComputerRed)->trigger();
        // Only the side to move belongs to the computer, so after its move the turn is the user's
        // and the wait ends. Each round therefore holds exactly one move, as Follow needs.
        QVERIFY(WaitForComputer(f));
        mirror.Follow(before, f.game);
        if (QTest::currentTestFailed()) {
            return;
        }
    }
    ExpectGameOverAgrees(f, mirror);
    QVERIFY2(f.dialogs.DialogsRun.empty(), "the computer's returns never ask the user");
}

void ComputerGameTest::sideHandedOverMidReturnIsFinishedByTheComputer() {
    WindowFixture f;
    f.Settle();
    std::size_t i = 0;
    // Stops at the first capture that brings a return, with the piece not yet placed. The state is
    // checked after the loop because the script could also simply run out.
    while (i < kScriptedGame.size() && f.game.GameState != kStateReturnPiece) {
        f.Click(kScriptedGame[i].X, kScriptedGame[i].Y);
        ++i;
    }
    QCOMPARE(f.game.GameState, kStateReturnPiece);
    // During a return the turn has not passed yet, so this is the side that still has to place its
    // piece.
    const int16 side = f.game.CurPlayer;
    const std::size_t lines = f.game.History.size();
    ComputerCommands& c = f.window->Computer();
    (side == kBlue ? c.mnuComputerBlue : c.mnuComputerRed)->trigger();
    QVERIFY(WaitForComputer(f));
    // The move that led here already has its line; finishing the return adds one more and nothing
    // else.
    QCOMPARE(f.game.History.size(), lines + 1);
    // A return's line starts with two spaces instead of the side, then the piece: "  BP" or "  RP"
    // in the first four characters.
    QCOMPARE(f.game.History.back().substr(0, 4), std::string("  ") + (side == kBlue ? "BP" : "RP"));
    QVERIFY(f.game.CurPlayer != side);
    QVERIFY(f.dialogs.DialogsRun.empty());
}

// Red's Officer and a Pawn wait in the jail and a Blue Master stands where Red can take it:
// the window plays the very move and return the search plans, an Officer.
void ComputerGameTest::computerBringsBackTheOfficerItPlanned() {
    WindowFixture f;
    f.Settle();
    Engine& engine = f.engine();
    engine.SendToJail(17);
    engine.SendToJail(21);
    const ai::Position start = PositionOf(f.game);
    const int16 masterX = ai::ColumnOf(start.At[14]);
    // The same column as the piece in slot 14 and one row further, so the Blue Master stands
    // directly next to it.
    const int16 masterY = static_cast<int16>(ai::RowOf(start.At[14]) + 1);
    // The position is passed twice, in fixed point and as whole squares, and the two must name the
    // same square.
    engine.SetPiecePosition(1, ToFixed(masterX), ToFixed(masterY), masterX, masterY);
    engine.SetPlayer(kRed);
    // Read only after the jail, the Master and the side to move are set, because both the plan and
    // the check of the played move start from it.
    const ai::Position pos = PositionOf(f.game);
    // The computer's first search uses seed 1; Easy does not depend on time.
    ai::Searcher searcher(16);
    const ai::Choice planned = ai::ChooseMove(searcher, pos, ai::Level::Easy, 1);
    QVERIFY(planned.HasMove);
    // Confirms that the position really calls for an Officer with a Pawn also in the jail;
    // otherwise the rest of the test would prove nothing about the choice.
    QCOMPARE(int(planned.Best.ReturnKind), int(kOfficer));

    ComputerCommands& c = f.window->Computer();
    c.mnuComputerEasy->trigger();
    c.mnuComputerRed->trigger();
    QVERIFY(WaitForComputer(f));
    const std::optional<ai::Move> played = MoveBetween(pos, PositionOf(f.game));
    QVERIFY(played.has_value());
    // Compared before the whole move because QCOMPARE prints both values, while the QVERIFY below
    // can only say that the moves differ.
    QCOMPARE(int(played->ReturnKind), int(planned.Best.ReturnKind));
    QVERIFY(*played == planned.Best);
    QCOMPARE(f.game.History.back().substr(0, 4), std::string("  RO"));
    QVERIFY(f.dialogs.DialogsRun.empty());
}

void ComputerGameTest::cancelledSearchNeverMoves_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("new game") << "new game";
    QTest::newRow("computer off") << "off";
    QTest::newRow("take back") << "take back";
    QTest::newRow("load game") << "load";
}

void ComputerGameTest::cancelledSearchNeverMoves() {
    QFETCH(QString, how);
    WindowFixture f;
    f.Settle();
    ComputerCommands& c = f.window->Computer();
    c.mnuComputerHard->trigger();
    c.mnuComputerRed->trigger();
    f.game.GameFilePath = f.folder.filePath("start.dsg").toStdString();
    // WriteGameFile returns an empty optional on success. The start is saved for every row, though
    // only the load row reads it back.
    QVERIFY(!WriteGameFile(f.game).has_value());
    // A copy, not a reference, as the game's own pieces change with the clicks below.
    const auto startPieces = f.game.Pieces;
    QSignalSpy queued(&c.Player(), &ComputerPlayer::MoveQueued);

    // Blue's Pawn moves from (4, 5) to (4, 4), which passes the turn to Red and sets the computer
    // thinking.
    f.Click(4, 5);
    f.Click(4, 4);
    QVERIFY(c.Player().Thinking());
    QCOMPARE(f.Status(), QStringLiteral("Thinking..."));
    // The window answers while the computer thinks.
    QVERIFY(c.mnuOptionsComputer->isEnabled());
    if (how == "new game") {
        f.window->mnuFileNew->trigger();
    } else if (how == "off") {
        c.mnuComputerOff->trigger();
    } else if (how == "take back") {
        QVERIFY(c.mnuFileTakeBack->isEnabled());
        c.mnuFileTakeBack->trigger();
    } else {
        // The answer has to be waiting before the command runs, because the file dialog takes it
        // during the trigger.
        f.dialogs.FileAnswers.push_back(QString::fromStdString(f.game.GameFilePath));
        f.window->mnuFileLoad->trigger();
    }
    // The search must be dropped by the command itself, before any further pass of the main loop.
    QVERIFY(!c.Player().Thinking());
    // Longer than Hard's budget: a late answer would have arrived by now.
    QElapsedTimer timer;
    timer.start();
    // The passes and waits give a late answer every chance to be delivered. No new search is due
    // meanwhile: either Blue is to move, or the computer is off.
    while (timer.elapsed() < 1000) {
        RunOnePass(f.engine(), *f.window);
        QTest::qWait(5);
    }
    QCOMPARE(queued.count(), 0);
    // Checked besides the signal: no click may be left waiting to be played either.
    QVERIFY(f.game.NetClickX.empty());
    QCOMPARE(f.game.GameState, kStatePickPiece);
    QCOMPARE(f.Status(), QStringLiteral("Pick piece"));
    if (how == "off") {
        // Red is the user's again, to move after Blue's one move.
        QCOMPARE(f.game.CurPlayer, kRed);
        QCOMPARE(f.game.History.size(), std::size_t{1});
    } else {
        QCOMPARE(f.game.CurPlayer, kBlue);
        QVERIFY(f.game.History.empty());
        QCOMPARE(f.game.Pieces, startPieces);
    }
}

void ComputerGameTest::takeBackRestoresTheSavedBytesOfEveryTurn() {
    WindowFixture f;
    f.Settle();
    QAction* takeBack = f.window->Computer().mnuFileTakeBack;
    QVERIFY(!takeBack->isEnabled());
    // Index of the first click of the current turn, needed to play the turn again after it is
    // taken back.
    std::size_t turnStart = 0;
    std::string before = FormatGameFile(f.game);
    QString message = f.Message();
    int16 player = f.game.CurPlayer;
    int returnsChecked = 0;
    for (std::size_t i = 0; i < kScriptedGame.size(); ++i) {
        f.Click(kScriptedGame[i].X, kScriptedGame[i].Y);
        // The second condition is needed for the last move, since a won game keeps the winner as
        // the side to move.
        const bool turnOver = f.game.CurPlayer != player || f.game.GameState == kStateGameOver;
        if (!turnOver) {
            continue;
        }
        // rfind with position 0 tests whether the line starts with two spaces, the mark of a
        // return; the result adds 0 or 1.
        returnsChecked += f.game.History.back().rfind("  ", 0) == 0;
        QVERIFY(takeBack->isEnabled());
        takeBack->trigger();
        // The text of the saved game covers all that a file would keep, so a single comparison
        // checks the whole turn.
        QCOMPARE(FormatGameFile(f.game), before);
        QCOMPARE(f.Message(), message);
        QCOMPARE(f.Status(), QStringLiteral("Pick piece"));
        QCOMPARE(HistoryItems(*f.window).size(), int(f.game.History.size()));
        // Play the move again and go on.
        for (std::size_t j = turnStart; j <= i; ++j) {
            f.Click(kScriptedGame[j].X, kScriptedGame[j].Y);
        }
        turnStart = i + 1;
        before = FormatGameFile(f.game);
        message = f.Message();
        player = f.game.CurPlayer;
    }
    QCOMPARE(f.game.GameState, kStateGameOver);
    // Makes sure the script did exercise take back across returns, not only across plain moves.
    QCOMPARE(returnsChecked, 3);
}

void ComputerGameTest::takeBackAgainstTheComputerReturnsTheUsersTurn() {
    WindowFixture f;
    f.Settle();
    ComputerCommands& c = f.window->Computer();
    c.mnuComputerEasy->trigger();
    c.mnuComputerRed->trigger();
    ClickFirstMove(f);
    QVERIFY(WaitForComputer(f));
    const std::string beforeSecond = FormatGameFile(f.game);
    const QStringList historyBefore = HistoryItems(*f.window);
    ClickFirstMove(f);
    QVERIFY(WaitForComputer(f));
    // One line for Blue's move and one for Red's. A return would add a third, so none is expected
    // this early.
    QCOMPARE(f.game.History.size(), std::size_t(historyBefore.size() + 2));
    // A single take back removes both the computer's answer and the user's move; removing only the
    // answer would set the computer thinking again.
    c.mnuFileTakeBack->trigger();
    QCOMPARE(FormatGameFile(f.game), beforeSecond);
    QCOMPARE(HistoryItems(*f.window), historyBefore);
    QCOMPARE(f.game.CurPlayer, kBlue);
    // Once more: back to the very start, and no further.
    c.mnuFileTakeBack->trigger();
    QVERIFY(f.game.History.empty());
    RunOnePass(f.engine(), *f.window);
    QVERIFY(!c.mnuFileTakeBack->isEnabled());
}

void ComputerGameTest::redoPlaysTakenBackMovesAgainUntilAnotherMove() {
    WindowFixture f;
    f.Settle();
    ComputerCommands& c = f.window->Computer();
    QVERIFY(!c.mnuFileRedo->isEnabled());
    // turns[n] holds the saved text after n turns, with turns[0] the start. Two take backs from
    // turns[3] therefore lead to turns[1].
    std::vector<std::string> turns{FormatGameFile(f.game)};
    for (int turn = 0; turn < 3; ++turn) {
        ClickFirstMove(f);
        RunOnePass(f.engine(), *f.window);
        turns.push_back(FormatGameFile(f.game));
    }
    c.mnuFileTakeBack->trigger();
    c.mnuFileTakeBack->trigger();
    QCOMPARE(FormatGameFile(f.game), turns[1]);
    RunOnePass(f.engine(), *f.window);
    QVERIFY(c.mnuFileRedo->isEnabled());
    // From the keyboard, as the menu shows it.
    QTest::keyClick(f.window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(FormatGameFile(f.game), turns[2]);
    QCOMPARE(HistoryItems(*f.window).size(), int(f.game.History.size()));
    RunOnePass(f.engine(), *f.window);
    c.mnuFileRedo->trigger();
    QCOMPARE(FormatGameFile(f.game), turns[3]);
    RunOnePass(f.engine(), *f.window);
    QVERIFY(!c.mnuFileRedo->isEnabled());

    // Another move after a take back: the moves taken back are gone.
    c.mnuFileTakeBack->trigger();
    RunOnePass(f.engine(), *f.window);
    QVERIFY(c.mnuFileRedo->isEnabled());
    // The generator is asked about the same position as in the third turn, so a move made by
    // clicks empties the redo list even if it repeats the one taken back.
    ClickFirstMove(f);
    RunOnePass(f.engine(), *f.window);
    QVERIFY(!c.mnuFileRedo->isEnabled());

    // Against the computer, redo brings back the user's move with the computer's answer.
    c.mnuComputerEasy->trigger();
    // Three turns have been played, so Red is to move and the computer starts at once.
    c.mnuComputerRed->trigger();
    QVERIFY(WaitForComputer(f));
    if (f.game.CurPlayer != kBlue) {
        QSKIP("the computer's side is not to move after the hand-over");
    }
    ClickFirstMove(f);
    QVERIFY(WaitForComputer(f));
    const std::string answered = FormatGameFile(f.game);
    c.mnuFileTakeBack->trigger();
    RunOnePass(f.engine(), *f.window);
    c.mnuFileRedo->trigger();
    // One redo restores both moves, just as one take back removed both; the computer does not
    // search for its answer anew.
    QCOMPARE(FormatGameFile(f.game), answered);
    QCOMPARE(f.game.CurPlayer, kBlue);
}

void ComputerGameTest::hintMarksALegalMoveUntilTheNextClick() {
    WindowFixture f;
    f.Settle();
    ComputerCommands& c = f.window->Computer();
    QVERIFY(c.mnuHelpHint->isEnabled());
    c.mnuHelpHint->trigger();
    // The hint comes from a search, so the mark appears some time after the command. The macro
    // keeps processing events until it is visible or three seconds have passed.
    QTRY_VERIFY_WITH_TIMEOUT(c.shpHintPick->isVisible(), 3000);
    QVERIFY(c.shpHintPlace->isVisible());
    const int size = f.window->Display().PieceSize();
    const auto square = [size](const QWidget* w) {
        // Turns a mark's place in pixels back into a board square counted from 1: with squares of
        // 32, x = 96 gives 96 / 32 + 1 = column 4.
        return ai::SquareAt(w->x() / size + 1, w->y() / size + 1);
    };
    QCOMPARE(c.shpHintPick->width(), size);
    ai::MoveList moves;
    ai::GenerateMoves(PositionOf(f.game), moves);
    const ai::Move hinted{square(c.shpHintPick), square(c.shpHintPlace)};
    // Only the two squares are compared, since the marks say nothing about a return that may
    // belong to the move.
    QVERIFY(std::any_of(moves.begin(), moves.end(), [&](const ai::Move& m) {
        return m.From == hinted.From && m.To == hinted.To;
    }));
    // Showing the hint must not pick the piece; the user still starts the move.
    QCOMPARE(f.Status(), QStringLiteral("Pick piece"));
    f.Click(ai::ColumnOf(hinted.From), ai::RowOf(hinted.From));
    QVERIFY(!c.shpHintPick->isVisible() && !c.shpHintPlace->isVisible());
}

void ComputerGameTest::positionWithoutMovesLeavesTheComputerIdle() {
    WindowFixture f;
    // A received board in which Red has nothing on the board and nothing in the jail.
    for (int16 slot = 14; slot <= kPieceSlots; ++slot) {
        // Minus one takes the piece off the board, and without SendToJail it does not enter the
        // jail either.
        f.engine().SetPiecePosition(slot, ToFixed(-1), ToFixed(-1), -1, -1);
    }
    f.engine().SetPlayer(kRed);
    f.window->Computer().mnuComputerRed->trigger();
    QSignalSpy queued(&f.window->Computer().Player(), &ComputerPlayer::MoveQueued);
    // Fifty passes with 2 ms of waiting each give a search about a tenth of a second in which to
    // start or answer by mistake.
    for (int i = 0; i < 50; ++i) {
        RunOnePass(f.engine(), *f.window);
        QTest::qWait(2);
    }
    QCOMPARE(queued.count(), 0);
    QVERIFY(!f.window->Computer().Player().Thinking());
    QCOMPARE(f.Status(), QStringLiteral("No legal move"));
    QCOMPARE(f.Message(), QStringLiteral("Red (the computer) has no legal move."));
    // Having no move is reported but does not end the game.
    QCOMPARE(f.game.GameState, kStatePickPiece);
}

void ComputerGameTest::lobbyConnectionSwitchesTheComputerOff() {
    WindowFixture f;
    ComputerCommands& c = f.window->Computer();
    c.mnuComputerBlue->trigger();
    // Set directly on the game, without a lobby; the next pass has to notice it and switch the
    // computer off.
    f.game.Connected = true;
    RunOnePass(f.engine(), *f.window);
    QCOMPARE(f.game.ComputerSide, int16{0});
    QVERIFY(c.mnuComputerOff->isChecked());
    QVERIFY(!c.mnuOptionsComputer->isEnabled());
    // A game over the network additionally rules out take back and the hint.
    f.game.InGame = true;
    RunOnePass(f.engine(), *f.window);
    QVERIFY(!c.mnuFileTakeBack->isEnabled());
    QVERIFY(!c.mnuHelpHint->isEnabled());
}

// Supplies main with a QApplication for the widgets. The moc file is included after it because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(ComputerGameTest)
#include "tst_ComputerGame.moc"
