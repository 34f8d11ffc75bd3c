// SPDX-License-Identifier: GPL-3.0-or-later
// The window's space is used: the board centred in the room it has, the status column and the
// move history growing with the window and never cut off, F11 for full screen. The test runs
// once per scale factor (QT_SCALE_FACTOR set by the test list).
#include "WindowFixture.h"

#include "ui/MainDesign.h"

#include <QMenuBar>

using namespace dorvash;
using namespace dorvash::testing;

namespace {

void ResizeInner(frmMain& window, QSize inner) {
    window.resize(inner.width(), inner.height() + window.menuBar()->height());
    QCoreApplication::processEvents();
}

// The status column's controls, top to bottom.
QList<QWidget*> StatusColumn(frmMain& window) {
    return {window.lblLocalSide, window.Label1[1],     window.lblCurPlayer, window.Line1[0],
            window.Label1[0],    window.lblMoveStatus, window.Line1[1],     window.lblMessage};
}

// Text that a label shows in full: one line fits its width, wrapped text its height.
bool ShowsAllItsText(const QLabel* label) {
    if (label->wordWrap()) {
        return label->heightForWidth(label->width()) <= label->height();
    }
    return label->fontMetrics().horizontalAdvance(label->text()) <= label->width() &&
           label->fontMetrics().height() <= label->height();
}

} // namespace

class WindowLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void layoutUsesTheWindow_data();
    void layoutUsesTheWindow();
    void shrunkWindowKeepsTheHistoryList();
    void f11SwitchesFullScreen();
};

void WindowLayoutTest::layoutUsesTheWindow_data() {
    QTest::addColumn<QSize>("inner"); // invalid: the window as first made
    QTest::addColumn<bool>("history");
    QTest::newRow("first window") << QSize() << false;
    QTest::newRow("first window with the history") << QSize() << true;
    QTest::newRow("1920 x 1050") << QSize(1920, 1050) << false;
    QTest::newRow("1920 x 1050 with the history") << QSize(1920, 1050) << true;
    QTest::newRow("1280 x 990 with the history") << QSize(1280, 990) << true;
    QTest::newRow("tall and narrow, with the history") << QSize(900, 1200) << true;
}

void WindowLayoutTest::layoutUsesTheWindow() {
    QFETCH(QSize, inner);
    QFETCH(bool, history);
    WindowFixture fixture;
    frmMain& window = *fixture.window;
    fixture.settings.History = history ? -1 : 0;
    window.LayoutHistory();
    if (inner.isValid()) {
        ResizeInner(window, inner);
    }
    const QRect area = window.centralWidget()->rect();
    const QRect board = window.picDisplay->geometry();
    const QRect jail = window.picDisplayJail->geometry();
    const int statusLeft = window.Label1[1]->x();

    // Everything stands inside the window, and no text is cut off.
    QList<QWidget*> shown = StatusColumn(window) << window.picDisplay << window.picDisplayJail;
    if (history) {
        shown << window.lstHistory;
    }
    for (QWidget* widget : shown) {
        QVERIFY2(area.contains(widget->geometry()), qPrintable(widget->objectName()));
    }
    window.lblLocalSide->setText(QStringLiteral("You play Blue"));
    for (QLabel* label : {window.Label1[1], window.Label1[0], window.lblCurPlayer,
                          window.lblMoveStatus, window.lblMessage, window.lblLocalSide}) {
        QVERIFY2(ShowsAllItsText(label), qPrintable(label->objectName()));
    }
    QCOMPARE(window.lstHistory->isVisible(), history);

    // The board is centred in the room left of the status column, and the board with its
    // jail between the top and the bottom (the margins for the grid labels aside).
    const TwipScale scale = window.Scale();
    const int leftRoom = board.left();
    const int rightRoom = statusLeft - board.right() - 1;
    const int topRoom = board.top();
    const int bottomRoom = area.height() - jail.bottom() - 1;
    QVERIFY2(std::abs(leftRoom - rightRoom) <= scale.PixelsX(240) + 2,
             qPrintable(QStringLiteral("%1 left, %2 right").arg(leftRoom).arg(rightRoom)));
    QVERIFY2(std::abs(topRoom - bottomRoom) <= scale.PixelsY(240) + 2,
             qPrintable(QStringLiteral("%1 above, %2 below").arg(topRoom).arg(bottomRoom)));
    // Right of the last column only its margin is left.
    const QWidget* last = history ? static_cast<QWidget*>(window.lstHistory) : window.lblMessage;
    const int farRoom = area.width() - last->geometry().right() - 1;
    QVERIFY2(farRoom <= scale.PixelsX(240) + 2, qPrintable(QString::number(farRoom)));

    // The status column and the history list grow with the window.
    const int designWidth = scale.PixelsX(design::kStatusWidth);
    QVERIFY(window.lblMessage->width() >= designWidth);
    if (area.width() >= 1900) {
        QVERIFY2(window.lblMessage->width() >= 3 * designWidth,
                 qPrintable(QString::number(window.lblMessage->width())));
    }
    if (history) {
        const QRect list = window.lstHistory->geometry();
        QVERIFY(list.left() > window.lblMessage->geometry().right());
        QCOMPARE(list.width(), window.lblMessage->width());
        QCOMPARE(list.bottom(), jail.bottom());
        QVERIFY(list.height() >= board.height());
    }
}

void WindowLayoutTest::shrunkWindowKeepsTheHistoryList() {
    WindowFixture fixture;
    frmMain& window = *fixture.window;
    fixture.settings.History = -1;
    window.LayoutHistory();
    ResizeInner(window, QSize(100, 100));
    const QRect area = window.centralWidget()->rect();
    QVERIFY(window.lstHistory->isVisible());
    QVERIFY2(area.contains(window.lstHistory->geometry()), "the history list is cut off");
    QVERIFY(area.contains(window.lblMessage->geometry()));
    QCOMPARE(window.Display().SquareSize(), 32);
}

void WindowLayoutTest::f11SwitchesFullScreen() {
    WindowFixture fixture;
    frmMain& window = *fixture.window;
    window.move(30, 40);
    ResizeInner(window, QSize(500, 450));
    const WindowGeometry before = window.GeometryTwips();
    QTest::keyClick(&window, Qt::Key_F11);
    QTRY_VERIFY(window.isFullScreen());
    // The settings keep the window's own place and size, not the screen's.
    QCOMPARE(window.GeometryTwips().Width, before.Width);
    QCOMPARE(window.GeometryTwips().Height, before.Height);
    QTest::keyClick(&window, Qt::Key_F11);
    QTRY_VERIFY(!window.isFullScreen());
}

QTEST_MAIN(WindowLayoutTest)
#include "tst_WindowLayout.moc"
