// SPDX-License-Identifier: GPL-3.0-or-later
// The board grows with the window: the largest square that fits, never below the picture
// size; clicks, the selection outline and zone marks follow the squares, and the buffers hold
// device pixels so that the board is copied to the screen one to one. The test runs once per
// scale factor (QT_SCALE_FACTOR set by the test list).
#include "WindowFixture.h"

#include <QMenuBar>

using namespace dorvash;
using namespace dorvash::testing;

namespace {

constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kZoneYellow = 0xFFFFFF00;

// Resizes the window so that its inner area (below the menus) has the given size.
void ResizeInner(frmMain& window, QSize inner) {
    window.resize(inner.width(), inner.height() + window.menuBar()->height());
    QCoreApplication::processEvents();
}

} // namespace

class BoardScalingTest : public QObject {
    Q_OBJECT
private slots:
    void squaresFollowTheWindow_data();
    void squaresFollowTheWindow();
    void windowKeepsRoomForTheBoardAtThePictureSize();
};

void BoardScalingTest::squaresFollowTheWindow_data() {
    QTest::addColumn<QSize>("inner");
    QTest::addColumn<bool>("grows");
    QTest::newRow("the window as first started") << QSize() << false;
    QTest::newRow("a wide window, limited by its height") << QSize(1400, 600) << true;
    QTest::newRow("a large window") << QSize(1500, 1100) << true;
}

void BoardScalingTest::squaresFollowTheWindow() {
    QFETCH(QSize, inner);
    QFETCH(bool, grows);
    WindowFixture fixture;
    frmMain& window = *fixture.window;
    if (inner.isValid()) {
        ResizeInner(window, inner);
    }
    const BoardDisplay& display = window.Display();
    const int square = display.SquareSize();
    QCOMPARE(square > 32, grows);
    QVERIFY(square >= 32);

    // The board, the jail and the status column stand inside the window, and one pixel more
    // per square would push the jail or the status column out of it.
    const QWidget* area = window.centralWidget();
    QCOMPARE(window.picDisplay->size(), QSize(8 * square, 8 * square));
    QCOMPARE(window.picDisplayJail->size().width(), 8 * square);
    const int bottomRoom = area->height() - (window.picDisplayJail->geometry().bottom() + 1);
    const int rightRoom = area->width() - (window.lblMessage->geometry().right() + 1);
    QVERIFY2(bottomRoom >= 0 && rightRoom >= 0, "the board does not fit");
    if (grows) {
        // Besides the margins, a square of a whole number of device pixels may cost one pixel
        // per square at 1.5 device pixels to the pixel.
        const int slack = window.devicePixelRatioF() == 1.0 ? 1 : 2;
        QVERIFY2(bottomRoom < 11 * slack + 12 || rightRoom < 8 * slack + 12,
                 "a larger square would fit");
    }
    QVERIFY(window.picDisplayJail->y() > window.picDisplay->geometry().bottom());
    QVERIFY(window.Label1[1]->x() > window.picDisplay->geometry().right());

    // The buffers hold device pixels: a whole number of them per square.
    const double ratio = window.devicePixelRatioF();
    const int pixels = display.SquarePixels();
    QCOMPARE(pixels, qRound(square * ratio));
    QCOMPARE(display.picBoard().size(), QSize(8 * pixels, 8 * pixels));
    QCOMPARE(display.picBoard().pixel(pixels - 1, pixels - 1), kBlack);
    QCOMPARE(display.picBoard().pixel(pixels, 0), kWhite);
    QCOMPARE(display.picBoard().pixel(2 * pixels - 1, pixels - 1), kWhite);
    // The screen shows the buffer pixel for pixel (without the keyboard's cursor square).
    window.picDisplay->clearFocus();
    QImage shown = window.picDisplay->grab().toImage().convertToFormat(QImage::Format_RGB32);
    shown.setDevicePixelRatio(1);
    QCOMPARE(shown.size(), display.picBoard().size());
    QCOMPARE(shown, display.picBoard());

    // A click in the scaled square picks the Blue Pawn on (4, 5), and the outline covers the
    // square; the second click moves the Pawn.
    fixture.Click(4, 5);
    QCOMPARE(fixture.Status(), QStringLiteral("Place piece"));
    QCOMPARE(window.Shape1->geometry(), QRect(3 * square, 4 * square, square, square));
    // Near the far edge of (4, 4) is still (4, 4).
    const QPoint edge(3 * square + square - 2, 3 * square + square - 2);
    QTest::mousePress(&fixture.board(), Qt::LeftButton, {}, edge);
    QTest::mouseRelease(&fixture.board(), Qt::LeftButton, {}, edge);
    fixture.Settle();
    QCOMPARE(fixture.game.Pieces[12].Y, ToFixed(4));
    QCOMPARE(fixture.game.Pieces[12].X, ToFixed(4));

    // The Red Officer's zone (on (4, 3)) marks whole scaled squares of the screen: both
    // corners of (5, 2), and nothing of (6, 2) beside it.
    fixture.settings.ZOCRight = -1;
    QTest::mousePress(&fixture.board(), Qt::RightButton, {}, fixture.Centre(4, 3));
    const QImage& marked = fixture.board().Image();
    QCOMPARE(marked.size(), display.picBoard().size());
    QCOMPARE(marked.pixel(4 * pixels, pixels), kZoneYellow);
    QCOMPARE(marked.pixel(5 * pixels - 1, 2 * pixels - 1), kZoneYellow);
    QCOMPARE(marked.pixel(5 * pixels, pixels), display.picBoard().pixel(5 * pixels, pixels));
    QTest::mouseRelease(&fixture.board(), Qt::RightButton, {}, fixture.Centre(4, 3));
    QCOMPARE(fixture.board().Image(), display.picBoard());
}

void BoardScalingTest::windowKeepsRoomForTheBoardAtThePictureSize() {
    WindowFixture fixture;
    frmMain& window = *fixture.window;
    ResizeInner(window, QSize(900, 900));
    QVERIFY(window.Display().SquareSize() > 32);
    // Smaller than the window at its first start: the window stops at its minimum and the
    // board goes back to the picture size.
    ResizeInner(window, QSize(100, 100));
    QCOMPARE(window.Display().SquareSize(), 32);
    const QWidget* area = window.centralWidget();
    QVERIFY(window.lblMessage->geometry().right() < area->width());
    QVERIFY(window.picDisplayJail->geometry().bottom() < area->height());
}

QTEST_MAIN(BoardScalingTest)
#include "tst_BoardScaling.moc"
