// SPDX-License-Identifier: GPL-3.0-or-later
// Load Game, Save Game and Save Game As through the File menu, with the file dialogs and the
// overwrite question answered by the test.
#include "WindowFixture.h"
#include "storage/GameFile.h"
#include "storage/GameFileCommands.h"

using namespace dorvash;
using namespace dorvash::testing;

namespace {

// Drives the File menu commands of a real main window and compares the game, the title, the
// history list and the bytes on disk. Each test builds its own WindowFixture, so no game or folder
// carries over. Replies are queued in the fake dialog service's FileAnswers and BoxAnswers before
// a command is triggered, and the requests it recorded are checked afterwards. Contents and Write
// reach the disk directly, without the program's own reader or writer; an unreadable file gives
// empty bytes.
QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bytes are on disk once this returns, because the QFile is closed when it goes out of scope.
// A failed QVERIFY marks the test as failed but leaves only this helper, not the test that called
// it.
void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Blue's Pawn (4, 5) to (4, 4), Red's Pawn (3, 4) takes it.
void PlayOpening(WindowFixture& fixture) {
    fixture.Click(4, 5);
    fixture.Click(4, 4);
    fixture.Click(3, 4);
    fixture.Click(4, 4);
}

} // namespace

// Qt Test runs the private slots in this order, and a slot ending in _data supplies the rows for
// the test of the same name.
class FileCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void saveSaveAgainAndLoadBack();
    void overwriteQuestion_data();
    void overwriteQuestion();
    void cancelledDialogsChangeNothing();
    void fileOutsideTheProgramFolderShowsItsPath();
    void brokenFileLeavesTheGameAlone();
    void saveRightAfterThePlacingClickHoldsAWholeTurn_data();
    void saveRightAfterThePlacingClickHoldsAWholeTurn();
    void titleMarksUnsavedMoves();
};

void FileCommandsTest::saveSaveAgainAndLoadBack() {
    WindowFixture fixture;
    frmMain& window = *fixture.window;
    PlayOpening(fixture);
    const QString path = fixture.folder.filePath("match.dsg");

    // The first Save asks for a name, as Save As would.
    fixture.dialogs.FileAnswers.push_back(fixture.folder.filePath("match"));
    window.mnuFileSave->trigger();
    QCOMPARE(fixture.dialogs.FileRequests.size(), size_t{1});
    const DialogService::FileRequest& asked = fixture.dialogs.FileRequests[0];
    QCOMPARE(asked.Title, QStringLiteral("Save Game As"));
    QVERIFY(asked.Filter.contains(QStringLiteral("*.dsg")));
    QVERIFY(asked.Filter.contains(QStringLiteral("*.DSG")));
    QCOMPARE(asked.Directory, fixture.folder.path());
    QCOMPARE(asked.FileName, QString::fromStdString(DefaultSaveName(fixture.game, LocalToday())));
    QVERIFY(asked.FileName.startsWith(QStringLiteral("Game ")));
    QCOMPARE(window.windowTitle(), QStringLiteral("Dorvash (match.dsg)"));
    // The file opens with a version line and then its own name, each ended by CR LF whatever the
    // platform.
    QVERIFY(Contents(path).startsWith("Dorvash 1.00\r\nmatch.dsg\r\n"));

    // Another move, then Save writes the same file again without a question.
    fixture.Click(5, 6);
    fixture.Click(5, 5);
    const QByteArray before = Contents(path);
    window.mnuFileSave->trigger();
    // Still one request: the second Save took the path remembered from the first.
    QCOMPARE(fixture.dialogs.FileRequests.size(), size_t{1});
    QVERIFY(Contents(path) != before);
    // A copy, because New and Load below overwrite fixture.game. It holds three history entries:
    // Blue's move, Red's capture and Blue's second move.
    const Game saved = fixture.game;
    QCOMPARE(fixture.game.CurPlayer, kRed);

    // A new game forgets the file; loading brings the position, jail and history back.
    window.mnuFileNew->trigger();
    QCOMPARE(window.windowTitle(), QStringLiteral("Dorvash"));
    QCOMPARE(window.lstHistory->count(), 0);
    fixture.dialogs.FileAnswers.push_back(path);
    window.mnuFileLoad->trigger();
    QCOMPARE(fixture.dialogs.FileRequests.size(), size_t{2});
    QCOMPARE(fixture.dialogs.FileRequests[1].Title, QStringLiteral("Load Game"));
    QCOMPARE(fixture.dialogs.FileRequests[1].Directory, fixture.folder.path());
    // Piece slots count from 1, so the loop runs up to and including kPieceSlots.
    for (int slot = 1; slot <= kPieceSlots; ++slot) {
        QCOMPARE(fixture.game.Pieces[slot].X, saved.Pieces[slot].X);
        QCOMPARE(fixture.game.Pieces[slot].Y, saved.Pieces[slot].Y);
    }
    // The one prisoner is the Blue Pawn taken in PlayOpening.
    QCOMPARE(fixture.game.JailCount(), 1);
    QCOMPARE(fixture.game.CurPlayer, kRed);
    QCOMPARE(window.lblCurPlayer->text(), QStringLiteral("Red"));
    QCOMPARE(fixture.Status(), QStringLiteral("Pick piece"));
    QCOMPARE(window.lstHistory->count(), 3);
    QCOMPARE(window.lstHistory->item(2)->text(), QString::fromStdString(saved.History[2]));
    QCOMPARE(window.windowTitle(), QStringLiteral("Dorvash (match.dsg)"));
    // The picture on show must match the freshly drawn board, so loading has to repaint and not
    // just replace the game data.
    QCOMPARE(window.Display().picBoard(), window.picDisplay->Image());
    // The loaded game goes on: Red moves.
    fixture.Click(5, 4);
    fixture.Click(6, 4);
    QCOMPARE(window.lblCurPlayer->text(), QStringLiteral("Blue"));
}

void FileCommandsTest::overwriteQuestion_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("replaced");
    // The answer travels as an int, which a test column takes without registering the enum as a
    // metatype; the test casts it back.
    QTest::newRow("yes replaces") << int(DialogService::Answer::Yes) << true;
    QTest::newRow("no keeps") << int(DialogService::Answer::No) << false;
    QTest::newRow("cancel keeps") << int(DialogService::Answer::Cancel) << false;
}

void FileCommandsTest::overwriteQuestion() {
    QFETCH(int, answer);
    QFETCH(bool, replaced);
    WindowFixture fixture;
    // The upper-case extension counts as one already given: the question and the title both keep
    // old.DSG with nothing added.
    const QString path = fixture.folder.filePath("old.DSG");
    Write(path, "keep me");
    fixture.dialogs.FileAnswers.push_back(path);
    fixture.dialogs.BoxAnswers.push_back(DialogService::Answer(answer));
    fixture.window->mnuFileSaveAs->trigger();
    QCOMPARE(fixture.dialogs.Boxes.size(), size_t{1});
    const FakeDialogService::AskedBox& box = fixture.dialogs.Boxes[0];
    QCOMPARE(box.Text, path + QStringLiteral("\nThis file already exists. Overwrite it?"));
    QCOMPARE(box.Kind, DialogService::Buttons::YesNoCancel);
    QCOMPARE(box.Symbol, DialogService::Icon::Exclamation);
    // Compares two truth values: the content has changed exactly when the row expects a
    // replacement. After No or Cancel the old bytes must survive, and the title must not take up
    // the file's name.
    QCOMPARE(Contents(path) != "keep me", replaced);
    QCOMPARE(fixture.window->windowTitle(),
             replaced ? QStringLiteral("Dorvash (old.DSG)") : QStringLiteral("Dorvash"));
}

void FileCommandsTest::cancelledDialogsChangeNothing() {
    WindowFixture fixture;
    PlayOpening(fixture);
    const Game before = fixture.game;
    // An empty optional stands for a file dialog that was cancelled.
    fixture.dialogs.FileAnswers.push_back(std::nullopt);
    fixture.window->mnuFileSaveAs->trigger();
    fixture.dialogs.FileAnswers.push_back(std::nullopt);
    fixture.window->mnuFileLoad->trigger();
    QCOMPARE(fixture.dialogs.FileRequests.size(), size_t{2});
    QCOMPARE(fixture.game.Pieces, before.Pieces);
    // A cancelled Save As must not leave a path behind, or the next Save would write there without
    // asking. The star in the title stays because the opening moves are still unsaved.
    QCOMPARE(fixture.game.GameFilePath, std::string());
    QCOMPARE(fixture.window->windowTitle(), QStringLiteral("*Dorvash"));
    QCOMPARE(QDir(fixture.folder.path()).entryList({"*.dsg"}, QDir::Files), QStringList());
    QVERIFY(fixture.dialogs.Boxes.empty());
}

void FileCommandsTest::fileOutsideTheProgramFolderShowsItsPath() {
    WindowFixture fixture;
    QTemporaryDir elsewhere;
    const QString path = elsewhere.filePath("away.dsg");
    fixture.dialogs.FileAnswers.push_back(path);
    fixture.window->mnuFileSaveAs->trigger();
    // Files in the fixture's own folder appear by bare name, as in "Dorvash (match.dsg)"; this one
    // lies in another folder and appears with its full path.
    QCOMPARE(fixture.window->windowTitle(), QStringLiteral("Dorvash (") + path + ")");
    QVERIFY(QFile::exists(path));
}

void FileCommandsTest::brokenFileLeavesTheGameAlone() {
    WindowFixture fixture;
    PlayOpening(fixture);
    const Game before = fixture.game;
    const QString path = fixture.folder.filePath("cut.dsg");
    // The header is well formed and the data stops after a few numbers, so reading fails partway
    // and not at the first line.
    Write(path, "Dorvash 1.00\r\ncut.dsg\r\n 1 \r\n 26 \r\n 1\r\n 1\r\n");
    fixture.dialogs.FileAnswers.push_back(path);
    fixture.window->mnuFileLoad->trigger();
    QCOMPARE(fixture.dialogs.Boxes.size(), size_t{1});
    QCOMPARE(fixture.dialogs.Boxes[0].Symbol, DialogService::Icon::Critical);
    QVERIFY(!fixture.dialogs.Boxes[0].Text.isEmpty());
    // Nothing read before the failure may reach the running game: the pieces, the two history
    // entries of the opening and the unsaved mark all stay, and the window remains open.
    QCOMPARE(fixture.game.Pieces, before.Pieces);
    QCOMPARE(fixture.window->lstHistory->count(), 2);
    QCOMPARE(fixture.window->windowTitle(), QStringLiteral("*Dorvash"));
    QVERIFY(!fixture.window->Closed());
}

void FileCommandsTest::saveRightAfterThePlacingClickHoldsAWholeTurn_data() {
    QTest::addColumn<bool>("capture");
    QTest::newRow("a move to an empty square") << false;
    QTest::newRow("a capture of a Pawn") << true;
}

// Ctrl+S lands between the pass that carried out the placing click and the pass that passes
// the turn: the file must name the next side to move, not the mover.
void FileCommandsTest::saveRightAfterThePlacingClickHoldsAWholeTurn() {
    QFETCH(bool, capture);
    WindowFixture fixture;
    // Both branches stop with a piece picked up and (4, 4) as its target. In the capture case Blue
    // has already moved there and Red's Pawn from (3, 4) is about to take it; otherwise Blue's
    // Pawn is about to step onto the empty square.
    if (capture) {
        fixture.Click(4, 5);
        fixture.Click(4, 4);
        fixture.Click(3, 4);
    } else {
        fixture.Click(4, 5);
    }
    const QPoint target = fixture.Centre(4, 4);
    // The placing click is sent as bare mouse events so that the test can run the engine by hand,
    // one pass at a time.
    QTest::mousePress(&fixture.board(), Qt::LeftButton, {}, target);
    QTest::mouseRelease(&fixture.board(), Qt::LeftButton, {}, target);
    // Has to be read before the turn passes. It is Blue in the plain move and Red in the capture.
    const int16 mover = fixture.game.CurPlayer;
    // Exactly one pass: it carries out the placement and leaves the game in kStateEndOfTurn with
    // the turn not yet handed over. Settling here would close the gap this test is about.
    fixture.engine().RunPass();
    QCOMPARE(fixture.game.GameState, kStateEndOfTurn);

    const QString path = fixture.folder.filePath("quick.dsg");
    fixture.dialogs.FileAnswers.push_back(path);
    QTest::keyClick(fixture.window.get(), Qt::Key_S, Qt::ControlModifier);
    SavedGame saved;
    // ReadGameFile returns a value only on failure, so an empty result means the file was read.
    QVERIFY(!ReadGameFile(path.toStdString(), saved).has_value());
    // After Blue's plain move the file must name Red, and after Red's capture it must name Blue.
    QCOMPARE(saved.CurPlayer, int16(mover == kBlue ? kRed : kBlue));
    QCOMPARE(saved.History, fixture.game.History);
    QCOMPARE(saved.Pieces, fixture.game.Pieces);
    fixture.Settle();
    // Once the remaining passes have run, the live game must reach the same side as the file.
    // Saving early must neither skip the handover nor make it happen twice.
    QCOMPARE(fixture.game.CurPlayer, saved.CurPlayer);
    QCOMPARE(fixture.game.GameState, kStatePickPiece);
}

void FileCommandsTest::titleMarksUnsavedMoves() {
    WindowFixture fixture;
    frmMain& window = *fixture.window;
    fixture.Settle();
    QCOMPARE(window.windowTitle(), QStringLiteral("Dorvash"));
    fixture.Click(4, 5);
    fixture.Click(4, 4);
    // The star marks moves not yet saved. It appears before any file has a name, goes away on
    // saving, and comes back in front of the named title after the next move.
    QCOMPARE(window.windowTitle(), QStringLiteral("*Dorvash"));
    fixture.dialogs.FileAnswers.push_back(fixture.folder.filePath("titled.dsg"));
    window.mnuFileSave->trigger();
    QCOMPARE(window.windowTitle(), QStringLiteral("Dorvash (titled.dsg)"));
    fixture.Click(3, 4);
    fixture.Click(4, 4);
    QCOMPARE(window.windowTitle(), QStringLiteral("*Dorvash (titled.dsg)"));
    // New is chosen while Red's capture is unsaved; the title must lose both the star and the file
    // name.
    window.mnuFileNew->trigger();
    fixture.Settle();
    QCOMPARE(window.windowTitle(), QStringLiteral("Dorvash"));
}

QTEST_MAIN(FileCommandsTest)
#include "tst_FileCommands.moc"
