// SPDX-License-Identifier: GPL-3.0-or-later
// The board and jail drawn into their buffers and shown: squares, pieces, jail rows, the
// square size taken from the Blue Master, the layout around the board.
#include "WindowFixture.h"

#include <functional>

using namespace dorvash;
using namespace dorvash::testing;

namespace {

constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kWhite = 0xFFFFFFFF;

// A pixel of the picture that is not pure green, and one that is.
QPoint OpaquePixel(const QImage& picture) {
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixel(x, y) != KeyGreen) {
                return {x, y};
            }
        }
    }
    return {-1, -1};
}

} // namespace

class BoardDrawingTest : public QObject {
    Q_OBJECT
private slots:
    void squareColours_data();
    void squareColours();
    void colourPartsOutsideTheirRangeAreClamped_data();
    void colourPartsOutsideTheirRangeAreClamped();
    void piecesShowTheBoardThroughPureGreenOnly();
    void buffersAndLayoutFollowThePieceSize();
    void capturedPiecesFillTheJailEightToARow();
    void largerBlueMasterMakesLargerSquares();
    void selectionOutlineFollowsTheSelection();
    void gridLabelsStandBesideRowsAndColumns();
    void redrawOfChangedSquaresPaintsWhatAWholeRedrawPaints_data();
    void redrawOfChangedSquaresPaintsWhatAWholeRedrawPaints();
    void winningCaptureOfAPawnIsShown_data();
    void winningCaptureOfAPawnIsShown();
};

void BoardDrawingTest::squareColours_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("customColours");
    QTest::addColumn<QRgb>("expected");
    QTest::newRow("(1,1) dark") << 1 << 1 << false << kBlack;
    QTest::newRow("(2,1) light") << 2 << 1 << false << kWhite;
    QTest::newRow("(8,8) dark") << 8 << 8 << false << kBlack;
    QTest::newRow("(1,8) light") << 1 << 8 << false << kWhite;
    QTest::newRow("dark from the settings") << 1 << 1 << true << qRgb(10, 20, 30);
    QTest::newRow("light from the settings") << 2 << 1 << true << qRgb(200, 190, 180);
}

void BoardDrawingTest::squareColours() {
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(bool, customColours);
    QFETCH(QRgb, expected);
    WindowFixture fixture;
    if (customColours) {
        fixture.settings.BoardBlackR = 10;
        fixture.settings.BoardBlackG = 20;
        fixture.settings.BoardBlackB = 30;
        fixture.settings.BoardWhiteR = 200;
        fixture.settings.BoardWhiteG = 190;
        fixture.settings.BoardWhiteB = 180;
        fixture.window->DrawBoard();
    }
    // Squares (1,1), (2,1), (8,8), (1,8) are empty on the Imperial Board: every pixel counts.
    const QImage& board = fixture.window->Display().picBoard();
    const QImage& shown = fixture.board().Image();
    for (const QPoint& offset : {QPoint(0, 0), QPoint(31, 31), QPoint(16, 5)}) {
        const QPoint at((column - 1) * 32 + offset.x(), (row - 1) * 32 + offset.y());
        QCOMPARE(board.pixel(at), expected);
        QCOMPARE(shown.pixel(at), expected);
    }
}

void BoardDrawingTest::colourPartsOutsideTheirRangeAreClamped_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QRgb>("expected");
    // A hand-edited settings file can hold any 16-bit number for a colour part.
    QTest::newRow("dark with parts below 0") << 1 << qRgb(0, 20, 0);
    QTest::newRow("light with parts above 255") << 2 << qRgb(255, 255, 100);
}

void BoardDrawingTest::colourPartsOutsideTheirRangeAreClamped() {
    QFETCH(int, column);
    QFETCH(QRgb, expected);
    WindowFixture fixture;
    fixture.settings.BoardBlackR = -40;
    fixture.settings.BoardBlackG = 20;
    fixture.settings.BoardBlackB = -32768;
    fixture.settings.BoardWhiteR = 300;
    fixture.settings.BoardWhiteG = 32767;
    fixture.settings.BoardWhiteB = 100;
    fixture.window->DrawBoard();
    const QPoint at((column - 1) * 32 + 16, 5);
    QCOMPARE(fixture.window->Display().picBoard().pixel(at), expected);
    QCOMPARE(fixture.board().Image().pixel(at), expected);
}

void BoardDrawingTest::piecesShowTheBoardThroughPureGreenOnly() {
    WindowFixture fixture;
    const PiecePictures& pictures = fixture.window->Display().Pictures();
    // The Blue Master of slot 1 stands on (4, 8), a dark square.
    const QImage& master = pictures.picBlue(kMaster);
    const QImage& board = fixture.window->Display().picBoard();
    const QPoint corner(3 * 32, 7 * 32);
    QCOMPARE(master.pixel(0, 0), KeyGreen);
    QCOMPARE(board.pixel(corner), kBlack);
    const QPoint opaque = OpaquePixel(master);
    QVERIFY(opaque.x() >= 0);
    QCOMPARE(board.pixel(corner + opaque), master.pixel(opaque));

    // A Blue Master drawn with a dark-green body keeps its dark green on the board.
    QTemporaryDir folder;
    QImage dark = master.copy();
    dark.setPixel(opaque, qRgb(0, 128, 0));
    QVERIFY(dark.save(folder.filePath("dark.bmp"), "BMP"));
    fixture.settings.BluePics[kMaster] = folder.filePath("dark.bmp").toStdString();
    fixture.window->LoadPiecePictures();
    fixture.window->DrawBoard();
    QCOMPARE(fixture.window->Display().picBoard().pixel(corner + opaque), qRgb(0, 128, 0));
    QCOMPARE(fixture.window->Display().picBoard().pixel(corner), kBlack);
}

void BoardDrawingTest::buffersAndLayoutFollowThePieceSize() {
    WindowFixture fixture;
    frmMain& window = *fixture.window;
    QCOMPARE(window.Display().picBoard().size(), QSize(256, 256));
    QCOMPARE(window.Display().picJail().size(), QSize(256, 96));
    QCOMPARE(window.picDisplay->size(), QSize(256, 256));
    QCOMPARE(window.picDisplayJail->size(), QSize(256, 96));
    // 120 twips below the board: 8 pixels at 15 twips to the pixel.
    QCOMPARE(window.picDisplayJail->y(), window.picDisplay->geometry().bottom() + 1 + 8);
    QCOMPARE(window.picDisplayJail->x(), window.picDisplay->x());
    // The frame stands just outside the board on all four sides.
    const QRect board = window.picDisplay->geometry();
    QVERIFY(window.linTop->geometry().bottom() < board.top());
    QVERIFY(window.linBottom->geometry().top() > board.bottom());
    QVERIFY(window.linLeft->geometry().right() < board.left());
    QVERIFY(window.linRight->geometry().left() > board.right());
    QVERIFY(board.top() - window.linTop->geometry().bottom() <= 2);
    // The status column starts at least 160 twips right of the board (more where the window
    // has room to spare, which centres the board).
    QVERIFY(window.Label1[1]->x() >= board.right() + 1 + qRound(160 / window.Scale().X));
    QCOMPARE(window.lblMessage->x(), window.Label1[1]->x());
}

void BoardDrawingTest::capturedPiecesFillTheJailEightToARow() {
    WindowFixture fixture;
    Engine& engine = fixture.engine();
    // Nine Red pieces in the jail: the eight Red Pawns and Officers of slots 18..26.
    for (int16 slot = 18; slot <= 26; ++slot) {
        engine.SendToJail(slot);
    }
    fixture.window->DrawBoard();
    const PiecePictures& pictures = fixture.window->Display().Pictures();
    const QImage& jail = fixture.window->Display().picJail();
    const QImage& pawn = pictures.picRed(kPawn);
    const QPoint opaque = OpaquePixel(pawn);
    // Slot 9 of the jail (the last Red Pawn, slot 26) starts the second row at its left end.
    QCOMPARE(jail.pixel(QPoint(0, 32) + opaque), pawn.pixel(opaque));
    QCOMPARE(jail.pixel(QPoint(32, 32) + opaque), fixture.window->Display().JailBackground.rgb());
    // Slot 8 (slot 25) ends the first row.
    QCOMPARE(jail.pixel(QPoint(7 * 32, 0) + opaque), pawn.pixel(opaque));
    // The visible jail shows the same pixels; the captured pieces are gone from the board.
    QCOMPARE(fixture.window->picDisplayJail->Image(), jail);
    const QImage& board = fixture.window->Display().picBoard();
    QCOMPARE(board.pixel(4 * 32 + opaque.x(), 3 * 32 + opaque.y()), kWhite); // (5, 4) held slot 26
}

void BoardDrawingTest::largerBlueMasterMakesLargerSquares() {
    WindowFixture fixture;
    QTemporaryDir folder;
    QImage master(40, 40, QImage::Format_RGB32);
    master.fill(KeyGreen);
    QVERIFY(master.save(folder.filePath("m40.bmp"), "BMP"));
    fixture.settings.BluePics[kMaster] = folder.filePath("m40.bmp").toStdString();
    fixture.window->LoadPiecePictures();
    fixture.window->DrawBoard();

    const BoardDisplay& display = fixture.window->Display();
    QCOMPARE(display.PieceSize(), int16{40});
    QCOMPARE(display.picBoard().size(), QSize(320, 320));
    QCOMPARE(display.picJail().size(), QSize(320, 120));
    QCOMPARE(fixture.window->picDisplay->size(), QSize(320, 320));
    // (2, 1) is light across its whole 40 pixels, (3, 1) dark from x = 80.
    QCOMPARE(display.picBoard().pixel(40, 0), kWhite);
    QCOMPARE(display.picBoard().pixel(79, 39), kWhite);
    QCOMPARE(display.picBoard().pixel(80, 39), kBlack);
    // The 32-pixel Blue Officer of slot 4 on (4, 7), a light square, fills only the top-left
    // 32 pixels of its 40-pixel square.
    const QImage& officer = display.Pictures().picBlue(kOfficer);
    const QPoint corner(3 * 40, 6 * 40);
    const QPoint opaque = OpaquePixel(officer);
    QCOMPARE(display.picBoard().pixel(corner + opaque), officer.pixel(opaque));
    for (int offset = 32; offset < 40; ++offset) {
        QCOMPARE(display.picBoard().pixel(corner + QPoint(offset, offset)), kWhite);
    }
    // The jail follows: its top is 8 pixels below the larger board.
    QCOMPARE(fixture.window->picDisplayJail->y(),
             fixture.window->picDisplay->geometry().bottom() + 1 + 8);
}

void BoardDrawingTest::selectionOutlineFollowsTheSelection() {
    WindowFixture fixture;
    fixture.Click(4, 5); // the Blue Pawn of slot 12
    QCOMPARE(fixture.Status(), QStringLiteral("Place piece"));
    QVERIFY(fixture.window->Shape1->isVisible());
    QCOMPARE(fixture.window->Shape1->geometry(), QRect(3 * 32, 4 * 32, 32, 32));
    fixture.game.SelX = 7;
    fixture.game.SelY = 2;
    fixture.window->DrawBoard();
    QCOMPARE(fixture.window->Shape1->geometry(), QRect(6 * 32, 1 * 32, 32, 32));
    fixture.Click(4, 5); // the selected square again: deselect
    QCOMPARE(fixture.Status(), QStringLiteral("Pick piece"));
    QVERIFY(!fixture.window->Shape1->isVisible());
}

void BoardDrawingTest::gridLabelsStandBesideRowsAndColumns() {
    WindowFixture fixture;
    frmMain& window = *fixture.window;
    window.ShowGridLabels();
    QVERIFY(!window.lblGrid[0]->isVisible());
    fixture.settings.GridLabels = -1;
    window.ShowGridLabels();
    const QRect board = window.picDisplay->geometry();
    for (int n = 1; n <= 8; ++n) {
        QLabel* row = window.lblGrid[n - 1];
        QLabel* column = window.lblGrid[7 + n];
        QVERIFY(row->isVisible() && column->isVisible());
        QCOMPARE(row->text(), QString(QChar('A' + n - 1)));
        QCOMPARE(column->text(), QString::number(n));
        // Letters left of the board, inside their row; digits above it, inside their column.
        QVERIFY(row->geometry().right() < board.left());
        const int rowTop = board.top() + (n - 1) * 32;
        QVERIFY(row->y() >= rowTop && row->y() < rowTop + 32);
        QVERIFY(column->y() + 4 < board.top());
        const int columnLeft = board.left() + (n - 1) * 32;
        QVERIFY(column->x() >= columnLeft && column->x() < columnLeft + 32);
    }
}

void BoardDrawingTest::redrawOfChangedSquaresPaintsWhatAWholeRedrawPaints_data() {
    QTest::addColumn<std::function<void(WindowFixture&)>>("change");
    QTest::newRow("a Pawn moves to an empty square")
        << std::function([](WindowFixture& f) { f.game.Pieces[12].Y = ToFixed(4); });
    QTest::newRow("a capture: the victim leaves for the jail")
        << std::function([](WindowFixture& f) {
               f.engine().SendToJail(20);
               f.game.Pieces[12].X = ToFixed(5);
               f.game.Pieces[12].Y = ToFixed(4);
           });
    QTest::newRow("two pieces swap squares") << std::function([](WindowFixture& f) {
        std::swap(f.game.Pieces[12].X, f.game.Pieces[20].X);
        std::swap(f.game.Pieces[12].Y, f.game.Pieces[20].Y);
    });
    QTest::newRow("a piece left between two squares") << std::function(
        [](WindowFixture& f) { f.game.Pieces[12].Y = ToFixed(4) + kFixedScale / 4; });
    QTest::newRow("two pieces on one square") << std::function([](WindowFixture& f) {
        f.game.Pieces[12].X = f.game.Pieces[20].X;
        f.game.Pieces[12].Y = f.game.Pieces[20].Y;
    });
    QTest::newRow("the dark colour changes")
        << std::function([](WindowFixture& f) { f.settings.BoardBlackG = 90; });
    QTest::newRow("the animation drew into the buffer")
        << std::function([](WindowFixture& f) { f.window->Display().DrawPiece(12, 5, 7); });
}

// A move repaints only its squares; whatever changed, the result must be the whole picture.
void BoardDrawingTest::redrawOfChangedSquaresPaintsWhatAWholeRedrawPaints() {
    QFETCH(std::function<void(WindowFixture&)>, change);
    WindowFixture fixture;
    fixture.engine().SendToJail(26);
    fixture.window->DrawBoard();
    change(fixture);
    fixture.window->DrawBoard();
    const QImage board = fixture.window->Display().picBoard().copy();
    const QImage jail = fixture.window->Display().picJail().copy();
    QCOMPARE(fixture.board().Image(), board);
    fixture.window->Display().DrawBoard();
    QCOMPARE(board, fixture.window->Display().picBoard());
    QCOMPARE(jail, fixture.window->Display().picJail());
}

void BoardDrawingTest::winningCaptureOfAPawnIsShown_data() {
    QTest::addColumn<bool>("animate");
    QTest::newRow("animation off") << false;
    QTest::newRow("animation on") << true;
}

// Red's last Pawn stands before Blue's Pawn on (4, 5), every other Officer and Pawn of Red's
// in the jail: the capture wins, and the screen shows the final board and jail.
void BoardDrawingTest::winningCaptureOfAPawnIsShown() {
    QFETCH(bool, animate);
    WindowFixture fixture(animate);
    for (int16 slot = 17; slot <= 25; ++slot) {
        fixture.engine().SendToJail(slot);
    }
    fixture.engine().SetPiecePosition(26, ToFixed(4), ToFixed(4), 4, 4);
    fixture.window->DrawBoard();
    fixture.Settle();
    fixture.Click(4, 5);
    fixture.Click(4, 4);
    QCOMPARE(fixture.Message(),
             QStringLiteral("Blue has captured all Red's Officers and Pawns, and wins!"));
    QCOMPARE(fixture.game.JailCount(), 10);
    const QImage board = fixture.board().Image().copy();
    const QImage jail = fixture.window->picDisplayJail->Image().copy();
    fixture.window->Display().DrawBoard();
    QCOMPARE(board, fixture.window->Display().picBoard());
    QCOMPARE(jail, fixture.window->Display().picJail());
}

QTEST_MAIN(BoardDrawingTest)
#include "tst_BoardDrawing.moc"
