// SPDX-License-Identifier: GPL-3.0-or-later
// Nothing is thrown away without asking: New Game, Load Game and Exit offer to save moves
// that are in no file, and a won game ends with a dialog offering a new game or a save.
#include "WindowFixture.h"
#include "ui/GameEndDialog.h"

using namespace dorvash;
using namespace dorvash::testing;

namespace {

using Answer = DialogService::Answer;
const QString kQuestion = QStringLiteral("Save the current game first?");

struct SafetyFixture : WindowFixture {
    SafetyFixture() {
        settings.AskToSaveGame = -1;
        settings.GameEndDialog = -1;
    }
    // Blue's Pawn from (4, 5) to (4, 4): one unsaved move.
    void Move() {
        Click(4, 5);
        Click(4, 4);
    }
    int Questions() const {
        return int(std::count_if(dialogs.Boxes.begin(), dialogs.Boxes.end(),
                                 [](const auto& box) { return box.Text == kQuestion; }));
    }
    bool NewGameStarted() const { return game.History.empty() && game.Pieces[12].Y == ToFixed(5); }
};

} // namespace

class SafetyNetsTest : public QObject {
    Q_OBJECT
private slots:
    void newGameAsksOnlyWithUnsavedMoves_data();
    void newGameAsksOnlyWithUnsavedMoves();
    void savingFromTheQuestionKeepsTheMovesAndAsksNoMore();
    void exitAndLoadAskToo();
    void gameEndDialogOffersANewGameOrASave_data();
    void gameEndDialogOffersANewGameOrASave();
};

void SafetyNetsTest::newGameAsksOnlyWithUnsavedMoves_data() {
    QTest::addColumn<bool>("move");
    QTest::addColumn<bool>("asking");
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("started");
    QTest::newRow("no move yet") << false << true << QList<Answer>{} << 0 << true;
    QTest::newRow("a move, Cancel") << true << true << QList<Answer>{Answer::Cancel} << 1 << false;
    QTest::newRow("a move, Discard") << true << true << QList<Answer>{Answer::No} << 1 << true;
    QTest::newRow("a move, question switched off") << true << false << QList<Answer>{} << 0 << true;
}

void SafetyNetsTest::newGameAsksOnlyWithUnsavedMoves() {
    QFETCH(bool, move);
    QFETCH(bool, asking);
    QFETCH(QList<Answer>, answers);
    QFETCH(int, questions);
    QFETCH(bool, started);
    SafetyFixture fixture;
    fixture.settings.AskToSaveGame = asking ? -1 : 0;
    if (move) {
        fixture.Move();
    }
    fixture.dialogs.BoxAnswers.assign(answers.begin(), answers.end());
    fixture.window->mnuFileNew->trigger();
    QCOMPARE(fixture.Questions(), questions);
    if (questions > 0) {
        QCOMPARE(fixture.dialogs.Boxes.back().Kind, DialogService::Buttons::SaveDiscardCancel);
    }
    QCOMPARE(fixture.NewGameStarted(), started);
    QCOMPARE(fixture.dialogs.Unanswered, 0);
}

void SafetyNetsTest::savingFromTheQuestionKeepsTheMovesAndAsksNoMore() {
    SafetyFixture fixture;
    fixture.Move();
    const QString path = fixture.folder.filePath("kept.dsg");

    // Save, but the file dialog is cancelled: nothing saved, so the game stays.
    fixture.dialogs.BoxAnswers = {Answer::Yes};
    fixture.window->mnuFileNew->trigger();
    QVERIFY(!fixture.NewGameStarted());
    QVERIFY(!QFile::exists(path));

    // Save into a file: the game is written, then the new game starts.
    fixture.dialogs.BoxAnswers = {Answer::Yes};
    fixture.dialogs.FileAnswers = {path};
    fixture.window->mnuFileNew->trigger();
    QVERIFY(QFile::exists(path));
    QVERIFY(fixture.NewGameStarted());

    // A game loaded from its file holds no unsaved moves until the next one.
    fixture.dialogs.FileAnswers = {path};
    fixture.window->mnuFileLoad->trigger();
    QCOMPARE(fixture.game.History.size(), size_t{1});
    QVERIFY(!fixture.window->HasUnsavedMoves());
    fixture.Click(3, 4);
    fixture.Click(3, 5);
    QVERIFY(fixture.window->HasUnsavedMoves());
    fixture.window->mnuFileSave->trigger();
    QVERIFY(!fixture.window->HasUnsavedMoves());
    const int asked = fixture.Questions();
    fixture.window->mnuFileNew->trigger();
    QCOMPARE(fixture.Questions(), asked);
    QVERIFY(fixture.NewGameStarted());
}

void SafetyNetsTest::exitAndLoadAskToo() {
    SafetyFixture fixture;
    fixture.Move();
    // Load Game, Cancel: no file dialog opens.
    fixture.dialogs.BoxAnswers = {Answer::Cancel};
    fixture.window->mnuFileLoad->trigger();
    QCOMPARE(fixture.Questions(), 1);
    QVERIFY(fixture.dialogs.FileRequests.empty());
    // Exit, Cancel: the window stays; Exit, Discard: it closes.
    fixture.dialogs.BoxAnswers = {Answer::Cancel};
    fixture.window->mnuFileExit->trigger();
    QCOMPARE(fixture.Questions(), 2);
    QVERIFY(!fixture.window->Closed());
    QVERIFY(fixture.window->isVisible());
    fixture.dialogs.BoxAnswers = {Answer::No};
    fixture.window->mnuFileExit->trigger();
    QCOMPARE(fixture.Questions(), 3);
    QVERIFY(fixture.window->Closed());
}

void SafetyNetsTest::gameEndDialogOffersANewGameOrASave_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("started");
    QTest::addColumn<bool>("saved");
    QTest::newRow("New Game") << "cmdNewGame" << true << false;
    QTest::newRow("Save Game") << "cmdSaveGame" << false << true;
    QTest::newRow("Close") << "cmdClose" << false << false;
}

void SafetyNetsTest::gameEndDialogOffersANewGameOrASave() {
    QFETCH(QString, button);
    QFETCH(bool, started);
    QFETCH(bool, saved);
    SafetyFixture fixture;
    // Two Red Masters are jailed; Blue's Officer on (4, 7) takes the third on (3, 7).
    fixture.engine().SendToJail(14);
    fixture.engine().SendToJail(15);
    fixture.engine().SetPiecePosition(16, ToFixed(3), ToFixed(7), 3, 7);
    fixture.window->DrawBoard();
    QString announced;
    fixture.dialogs.DialogHandlers.push_back([&](QDialog& dialog) {
        auto* end = qobject_cast<frmGameEnd*>(&dialog);
        announced = end->lblResult->text();
        QTest::mouseClick(dialog.findChild<QPushButton*>(button), Qt::LeftButton);
        return dialog.result();
    });
    const QString path = fixture.folder.filePath("won.dsg");
    fixture.dialogs.FileAnswers = {path};
    fixture.Click(4, 7);
    fixture.Click(3, 7);
    QCOMPARE(fixture.Status(), QStringLiteral("Game Over"));
    // The dialog follows the pass that ended the game.
    QVERIFY(fixture.dialogs.DialogsRun.empty());
    QCoreApplication::processEvents();
    QCOMPARE(fixture.dialogs.DialogsRun, std::vector<QString>{"frmGameEnd"});
    QCOMPARE(announced, QStringLiteral("Blue has captured all Red's Masters, and wins!"));
    QCOMPARE(fixture.NewGameStarted(), started);
    QCOMPARE(QFile::exists(path), saved);
    QCOMPARE(fixture.Questions(), 0);
}

QTEST_MAIN(SafetyNetsTest)
#include "tst_SafetyNets.moc"
