// SPDX-License-Identifier: GPL-3.0-or-later
// The program's start: settings read from the program folder, the window placed and shown,
// the first game set up; and the main loop that waits for events and ends with the window.
#include "FakeDialogService.h"
#include "app/LinkedServices.h"
#include "app/MainLoop.h"
#include "app/StartUp.h"
#include "storage/GameFile.h"

#include <QDir>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace dorvash;
using namespace dorvash::testing;

namespace {

// QFile closes when the helper returns, so the whole text is on disk before the caller builds its
// Program. The file is opened without text mode, so the \r\n line ends are written exactly as
// given.
void WriteSettings(const QTemporaryDir& folder, const QByteArray& text) {
    QFile file(folder.filePath("dorvash.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

} // namespace

// Each test builds a real Program on a temporary folder of its own, with a FakeDialogService whose
// Boxes record the messages shown. The locals are declared as folder, dialogs, services, program;
// C++ destroys them in reverse, so Program goes before the objects it was built from, and the
// folder is deleted last.
class StartUpTest : public QObject {
    Q_OBJECT
private slots:
    void defaultsGiveTheImperialBoardToBlue();
    void settingsFileShapesTheFirstWindow();
    void windowTooSmallForLargePicturesGrows();
    void firstStartFillsMostOfTheScreen();
    void mainLoopPlaysClicksAndEndsWithTheWindow();
    void installedCopyKeepsItsFilesInThePerUserFolders();
    void unreadableSettingsFileIsReportedOnceAndKept();
    void savedGameNamedOnTheCommandLineOpens();
};

void StartUpTest::defaultsGiveTheImperialBoardToBlue() {
    QTemporaryDir folder;
    FakeDialogService dialogs;
    LinkedServices services;
    Program program(dialogs, folder.path().toStdString(), services);
    program.StartUp();
    frmMain& window = program.Window();
    QVERIFY(window.isVisible());
    QCOMPARE(window.windowTitle(), QStringLiteral("Dorvash"));
    QCOMPARE(window.lblCurPlayer->text(), QStringLiteral("Blue"));
    QCOMPARE(window.lblMoveStatus->text(), QStringLiteral("Pick piece"));
    QVERIFY(window.lblMessage->text().startsWith(QStringLiteral("To begin play:")));
    // Slot 1 tells the boards apart: here it starts at column 4, while GameBoard=2 in the next
    // test puts it at column 3. Positions are fixed-point, hence ToFixed.
    QCOMPARE(window.State().Pieces[1].X, ToFixed(4));
    QCOMPARE(window.State().Pieces[1].Y, ToFixed(8));
    // A child of a hidden window also counts as not visible. Since the window was checked as
    // visible above, this shows that the labels themselves are hidden.
    QVERIFY(!window.lblGrid[0]->isVisible());
    QVERIFY(!window.lstHistory->isVisible());
    QCOMPARE(window.Display().PieceSize(), int16{32});
    QVERIFY(window.State().LocalIsBlue);
    QVERIFY(!window.State().Connected);
    // A missing dorvash.ini is a normal first start and must not bring up a message.
    QCOMPARE(dialogs.Boxes.size(), size_t{0});
}

void StartUpTest::settingsFileShapesTheFirstWindow() {
    QTemporaryDir folder;
    QImage master(40, 40, QImage::Format_RGB32);
    master.fill(qRgb(0, 255, 0));
    QVERIFY(master.save(folder.filePath("m40.bmp"), "BMP"));
    // Flags are on when they hold -1. The picture is named relative to the program folder, which
    // is why the bitmap was saved there first.
    WriteSettings(folder, "[Options]\r\nGameBoard=2\r\nGridLabels=-1\r\nHistory=-1\r\n"
                          "[Pictures]\r\nBlue1=m40.bmp\r\n"
                          "[Position]\r\nX= 1500\r\nY= 900\r\nW= 9000\r\nH= 7500\r\n");
    FakeDialogService dialogs;
    LinkedServices services;
    Program program(dialogs, folder.path().toStdString(), services);
    program.StartUp();
    frmMain& window = program.Window();
    // The Ombrel Crown Board, grid labels and history shown, squares of the 40-pixel Master.
    QCOMPARE(window.State().Pieces[1].X, ToFixed(3));
    QVERIFY(window.lblGrid[0]->isVisible());
    QVERIFY(window.lstHistory->isVisible());
    QCOMPARE(window.Display().PieceSize(), int16{40});
    // Eight squares of 40 pixels make 320 each way. One 40-pixel picture is enough to set the size
    // for the whole board.
    QCOMPARE(window.picDisplay->size(), QSize(320, 320));
    // 9000 x 7500 twips at 15 twips to the pixel.
    QCOMPARE(window.size(), QSize(600, 500));
    // The geometry must come back in twips as the file gave it: 600 pixels x 15 = 9000.
    QCOMPARE(window.GeometryTwips().Width, 9000.0);
}

void StartUpTest::windowTooSmallForLargePicturesGrows() {
    QTemporaryDir folder;
    QImage master(48, 48, QImage::Format_RGB32);
    master.fill(qRgb(0, 255, 0));
    QVERIFY(master.save(folder.filePath("m48.bmp"), "BMP"));
    // A window saved while the pictures were small: 400 x 300 pixels.
    WriteSettings(folder, "[Options]\r\nHistory=-1\r\n[Pictures]\r\nBlue1=m48.bmp\r\n"
                          "[Position]\r\nX= 0\r\nY= 0\r\nW= 6000\r\nH= 4500\r\n");
    FakeDialogService dialogs;
    LinkedServices services;
    Program program(dialogs, folder.path().toStdString(), services);
    program.StartUp();
    frmMain& window = program.Window();
    QCOMPARE(window.Display().PieceSize(), int16{48});
    // Maps the control's last pixel into window coordinates, whatever parents lie between. QRect's
    // bottomRight is still inside the rectangle, so the comparison with width and height is
    // strict.
    const auto inside = [&](const QWidget* control) {
        const QPoint corner = control->mapTo(&window, control->rect().bottomRight());
        return corner.x() < window.width() && corner.y() < window.height();
    };
    // The board alone needs 8 x 48 = 384 pixels in height and the saved window has 300, so these
    // controls fit only if StartUp enlarged the window.
    QVERIFY(inside(window.lstHistory));
    QVERIFY(inside(window.picDisplayJail));
    QVERIFY(inside(window.lblMessage));
}

void StartUpTest::mainLoopPlaysClicksAndEndsWithTheWindow() {
    QTemporaryDir folder;
    FakeDialogService dialogs;
    LinkedServices services;
    Program program(dialogs, folder.path().toStdString(), services);
    program.StartUp();
    frmMain& window = program.Window();
    // An animated move would take time of its own, and the close comes only 40 ms after the second
    // click.
    window.CurrentSettings().AnimateMoves = 0;
    // Closing after a move would ask to save it; that question has tests of its own.
    window.CurrentSettings().AskToSaveGame = 0;
    PictureBox* board = window.picDisplay;
    const int size = window.Display().SquareSize();
    // Columns and rows count from 1, and the click lands in the middle of the square. With
    // 40-pixel squares, (4, 5) gives x = 3 * 40 + 20 = 140 and y = 4 * 40 + 20 = 180, relative to
    // the board.
    const auto click = [board, size](int column, int row) {
        const QPoint at((column - 1) * size + size / 2, (row - 1) * size + size / 2);
        QTest::mousePress(board, Qt::LeftButton, {}, at);
        QTest::mouseRelease(board, Qt::LeftButton, {}, at);
    };
    // Events arrive while the loop sleeps: two clicks make Blue's move, then the window
    // closes and the loop returns.
    QTimer::singleShot(20, &window, [&] { click(4, 5); });
    QTimer::singleShot(60, &window, [&] { click(4, 4); });
    QTimer::singleShot(100, &window, [&] { window.close(); });
    // If the planned close does not end the loop, Run would block the test for good. After 5
    // seconds the guard closes the window itself and sets timedOut, so the test fails instead of
    // hanging.
    QTimer guard;
    guard.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&guard, &QTimer::timeout, [&] {
        timedOut = true;
        window.close();
    });
    guard.start(5000);
    program.Run();
    QVERIFY(!timedOut);
    // The piece picked up on row 5 now stands on row 4, and the turn has passed to Red.
    QCOMPARE(window.State().Pieces[12].Y, ToFixed(4));
    QCOMPARE(window.State().CurPlayer, kRed);
    QVERIFY(window.Closed());
    // The folder started empty, so the file was written by the program itself.
    QVERIFY(QFile::exists(folder.filePath("dorvash.ini")));
}

// `cmake --install --prefix ~/.local`: the program folder is writable, yet the settings go to
// ~/.config/dorvash and the installed server list is found in ~/.local/share/dorvash.
void StartUpTest::installedCopyKeepsItsFilesInThePerUserFolders() {
    QTemporaryDir root;
    const QDir dir(root.path());
    QVERIFY(dir.mkpath(QStringLiteral("prefix/bin")));
    QVERIFY(dir.mkpath(QStringLiteral("prefix/share/dorvash")));
    QVERIFY(dir.mkpath(QStringLiteral("home")));
    {
        QFile servers(dir.filePath(QStringLiteral("prefix/share/dorvash/servers.txt")));
        QVERIFY(servers.open(QIODevice::WriteOnly));
        servers.write("192.0.2.10,Club server\r\n");
    }
    // The environment belongs to the whole process, so HOME is kept here and put back once Program
    // is gone.
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", dir.filePath(QStringLiteral("home")).toLocal8Bit());
    // Without these two variables the per-user folders fall back to .local/share and .config under
    // HOME, which is now inside the temporary folder.
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_CONFIG_HOME");
    {
        FakeDialogService dialogs;
        LinkedServices services;
        Program program(dialogs, dir.filePath(QStringLiteral("prefix/bin")).toStdString(),
                        services);
        program.StartUp();
        QCOMPARE(QString::fromStdString(program.AppDirectory()),
                 dir.filePath(QStringLiteral("home/.local/share/dorvash/")));
        // Run is not called here: closing the window must be enough to get the settings written.
        program.Window().close();
    }
    qputenv("HOME", oldHome);
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("home/.config/dorvash/dorvash.ini"))));
    // The home folder was created empty, so the server list can only have come there through the
    // program.
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("home/.local/share/dorvash/servers.txt"))));
    QVERIFY(QDir(dir.filePath(QStringLiteral("prefix/bin"))).isEmpty());
}

void StartUpTest::firstStartFillsMostOfTheScreen() {
    QTemporaryDir folder;
    FakeDialogService dialogs;
    LinkedServices services;
    Program program(dialogs, folder.path().toStdString(), services);
    program.StartUp();
    frmMain& window = program.Window();
    const QRect screen = window.screen()->availableGeometry();
    // Multiplying before dividing matters in whole numbers: 1366 * 3 / 4 gives 1024, while 3 / 4
    // alone would be 0.
    QVERIFY2(window.width() >= screen.width() * 3 / 4 && window.height() >= screen.height() * 3 / 4,
             qPrintable(QStringLiteral("%1 x %2 on %3 x %4")
                            .arg(window.width())
                            .arg(window.height())
                            .arg(screen.width())
                            .arg(screen.height())));
    // frameGeometry includes the title bar and borders, which width and height leave out.
    QVERIFY(screen.contains(window.frameGeometry()));
    QVERIFY(window.Display().SquareSize() > 32);
}

// A settings "file" that is a folder cannot be read: the program says so once, starts with
// the defaults and leaves it alone at Exit.
void StartUpTest::unreadableSettingsFileIsReportedOnceAndKept() {
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("dorvash.ini")));
    FakeDialogService dialogs;
    LinkedServices services;
    Program program(dialogs, folder.path().toStdString(), services);
    program.StartUp();
    QCOMPARE(dialogs.Boxes.size(), size_t{1});
    QVERIFY(dialogs.Boxes[0].Text.contains(QStringLiteral("dorvash.ini")));
    QVERIFY(dialogs.Boxes[0].Text.contains(QStringLiteral("default settings")));
    QCOMPARE(program.Window().State().Pieces[1].X, ToFixed(4));
    program.Window().close();
    // Still one box after closing: the exit must not report the settings file a second time.
    QCOMPARE(dialogs.Boxes.size(), size_t{1});
    QVERIFY(QFileInfo(folder.filePath(QStringLiteral("dorvash.ini"))).isDir());
}

// As a file manager starts it: dorvash FILE.dsg.
void StartUpTest::savedGameNamedOnTheCommandLineOpens() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("given.dsg"));
    {
        FakeDialogService dialogs;
        LinkedServices services;
        Program first(dialogs, folder.path().toStdString(), services);
        first.StartUp();
        // A new game gives Blue the turn, so finding Red later proves that the state came from the
        // file.
        first.Window().GameEngine().SetPlayer(kRed);
        first.Window().State().GameFilePath = path.toStdString();
        // WriteGameFile takes its target from GameFilePath in the state, and an empty result means
        // success.
        QVERIFY(!WriteGameFile(first.Window().State()).has_value());
    }
    FakeDialogService dialogs;
    LinkedServices services;
    Program program(dialogs, folder.path().toStdString(), services);
    // The list is laid out like argv, with the program's name first and the file second.
    program.StartUp({QStringLiteral("dorvash"), path});
    QCOMPARE(program.Window().State().CurPlayer, kRed);
    QCOMPARE(program.Window().windowTitle(), QStringLiteral("Dorvash (given.dsg)"));
    QVERIFY(dialogs.FileRequests.empty());

    // A name that is no saved game says so and leaves the new game.
    FakeDialogService other;
    // Built with a dialog service of its own, so the box counted below can only come from this
    // start.
    Program broken(other, folder.path().toStdString(), services);
    broken.StartUp({QStringLiteral("dorvash"), folder.filePath(QStringLiteral("none.dsg"))});
    QCOMPARE(other.Boxes.size(), size_t{1});
    QCOMPARE(broken.Window().State().CurPlayer, kBlue);
}

QTEST_MAIN(StartUpTest)
#include "tst_StartUp.moc"
