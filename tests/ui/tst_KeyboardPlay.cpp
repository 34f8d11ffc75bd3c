// SPDX-License-Identifier: GPL-3.0-or-later
// A hot-seat game from the keyboard alone: Tab to the board, arrows to move the cursor
// square, Space or Enter to click it, Escape to put a piece back, Z held for a zone; the
// return dialog's keys and the keys that close the help window.
#include "WindowFixture.h"

#include <QApplication>

using namespace dorvash;
using namespace dorvash::testing;

namespace {

constexpr QRgb kZoneRed = 0xFFFF0000;

struct KeyboardFixture : WindowFixture {
    // One key to whatever has the keyboard focus, then the passes that follow.
    void Key(Qt::Key key, int times = 1) {
        for (int i = 0; i < times; ++i) {
            QWidget* focused = QApplication::focusWidget();
            QVERIFY(focused != nullptr);
            QTest::keyClick(focused, key);
            Settle();
        }
    }
    QRect Square(int column, int row) const {
        const int size = window->Display().SquareSize();
        return {(column - 1) * size, (row - 1) * size, size, size};
    }
};

} // namespace

class KeyboardPlayTest : public QObject {
    Q_OBJECT
private slots:
    void wholeGameFromTheKeyboard();
    void returnDialogFromTheKeyboard_data();
    void returnDialogFromTheKeyboard();
    void helpWindowClosesFromTheKeyboard_data();
    void helpWindowClosesFromTheKeyboard();
    void zoneKeyWorksWithoutTheRightClickOption();
};

void KeyboardPlayTest::returnDialogFromTheKeyboard_data() {
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<int>("choice");
    QTest::newRow("Space on the first choice") << QKeySequence(Qt::Key_Space) << 2;
    QTest::newRow("Tab, then Enter") << QKeySequence(Qt::Key_Tab, Qt::Key_Return) << 1;
    QTest::newRow("P") << QKeySequence(Qt::Key_P) << 1;
    QTest::newRow("Alt+O") << QKeySequence(Qt::ALT | Qt::Key_O) << 2;
}

void KeyboardPlayTest::returnDialogFromTheKeyboard() {
    QFETCH(QKeySequence, keys);
    QFETCH(int, choice);
    KeyboardFixture f;
    f.dialogs.DialogHandlers.push_back([&](QDialog& dialog) {
        dialog.show();
        if (!QTest::qWaitForWindowActive(&dialog)) {
            return int(QDialog::Rejected);
        }
        for (int i = 0; i < keys.count(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), keys[i].key(),
                            keys[i].keyboardModifiers());
        }
        return dialog.result();
    });
    QCOMPARE(int(f.window->AskReturnChoice(kBlue)), choice);
}

void KeyboardPlayTest::helpWindowClosesFromTheKeyboard_data() {
    QTest::addColumn<QKeySequence>("key");
    QTest::newRow("Escape") << QKeySequence(Qt::Key_Escape);
    QTest::newRow("Ctrl+W") << QKeySequence(Qt::CTRL | Qt::Key_W);
}

void KeyboardPlayTest::helpWindowClosesFromTheKeyboard() {
    QFETCH(QKeySequence, key);
    KeyboardFixture f;
    f.window->mnuHelpHelp->trigger();
    HelpWindow* help = f.window->Help();
    QVERIFY(help != nullptr);
    help->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(help));
    QTest::keyClick(QApplication::focusWidget(), key[0].key(), key[0].keyboardModifiers());
    QTRY_VERIFY(f.window->Help() == nullptr || !f.window->Help()->isVisible());
}

void KeyboardPlayTest::wholeGameFromTheKeyboard() {
    KeyboardFixture f;
    frmMain& window = *f.window;
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    for (int tab = 0; tab < 5 && !window.picDisplay->hasFocus(); ++tab) {
        f.Key(Qt::Key_Tab);
    }
    QVERIFY(window.picDisplay->hasFocus());
    // The cursor square shows once the keyboard moves on the board (a click that gives the
    // board the focus shows none).
    f.Key(Qt::Key_Up);
    f.Key(Qt::Key_Down);
    QVERIFY(window.shpCursor->isVisible());
    QCOMPARE(window.shpCursor->geometry(), f.Square(4, 5));

    // Blue: Space picks the Pawn under the cursor, Up and Enter move it.
    f.Key(Qt::Key_Space);
    QCOMPARE(f.Status(), QStringLiteral("Place piece"));
    f.Key(Qt::Key_Up);
    QCOMPARE(window.shpCursor->geometry(), f.Square(4, 4));
    f.Key(Qt::Key_Return);
    QCOMPARE(f.game.Pieces[12].Y, ToFixed(4));
    QCOMPARE(window.lblCurPlayer->text(), QStringLiteral("Red"));

    // Red picks the Pawn on (3, 4), puts it back with Escape, picks it again and takes.
    f.Key(Qt::Key_Left);
    f.Key(Qt::Key_Space);
    QCOMPARE(f.Status(), QStringLiteral("Place piece"));
    f.Key(Qt::Key_Escape);
    QCOMPARE(f.Status(), QStringLiteral("Pick piece"));
    QVERIFY(!window.Shape1->isVisible());
    f.Key(Qt::Key_Space);
    f.Key(Qt::Key_Right);
    f.Key(Qt::Key_Enter);
    QCOMPARE(f.Message(), QStringLiteral("Red captured the piece."));
    QCOMPARE(f.game.JailCount(), 1);

    // Z held over the Blue Master on (5, 8) shows its zone until Z is let go.
    f.Key(Qt::Key_Down, 4);
    f.Key(Qt::Key_Right);
    QCOMPARE(window.shpCursor->geometry(), f.Square(5, 8));
    QTest::keyPress(QApplication::focusWidget(), Qt::Key_Z);
    QCOMPARE(f.board().Image().pixel(f.Square(5, 6).topLeft() + QPoint(1, 1)), kZoneRed);
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Z);
    f.Settle();
    QCOMPARE(f.board().Image(), window.Display().picBoard());

    // The cursor stops at the board's edge.
    f.Key(Qt::Key_Down, 3);
    QCOMPARE(window.shpCursor->geometry(), f.Square(5, 8));

    // Later: two Red Masters jailed, the third beside Blue's Officer on (4, 7).
    f.engine().SendToJail(14);
    f.engine().SendToJail(15);
    f.engine().SetPiecePosition(16, ToFixed(3), ToFixed(7), 3, 7);
    window.DrawBoard();
    f.Key(Qt::Key_Up);
    f.Key(Qt::Key_Left);
    f.Key(Qt::Key_Space);
    QCOMPARE(f.Status(), QStringLiteral("Place piece"));
    f.Key(Qt::Key_Left);
    f.Key(Qt::Key_Space);
    QCOMPARE(f.Message(), QStringLiteral("Blue has captured all Red's Masters, and wins!"));
    QCOMPARE(f.Status(), QStringLiteral("Game Over"));
    QCOMPARE(f.dialogs.Unanswered, 0);

    // The cursor square goes with the focus.
    window.picDisplay->clearFocus();
    QVERIFY(!window.shpCursor->isVisible());
}

// "Show ZOC On Right Click" is a mouse option: Z held shows the zone with it off too.
void KeyboardPlayTest::zoneKeyWorksWithoutTheRightClickOption() {
    KeyboardFixture f;
    f.settings.ZOCRight = 0;
    f.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    f.window->picDisplay->setFocus(Qt::TabFocusReason);
    // From (4, 5) to the Blue Master on (5, 8).
    f.Key(Qt::Key_Down, 3);
    f.Key(Qt::Key_Right);
    QTest::keyPress(f.window->picDisplay, Qt::Key_Z);
    QCOMPARE(f.board().Image().pixel(f.Square(5, 6).topLeft() + QPoint(1, 1)), kZoneRed);
    QTest::keyRelease(f.window->picDisplay, Qt::Key_Z);
    f.Settle();
    QVERIFY(!f.game.ZOCShown);
    // The right button still follows the option.
    QTest::mousePress(&f.board(), Qt::RightButton, {}, f.Centre(5, 8));
    QVERIFY(!f.game.ZOCShown);
    QTest::mouseRelease(&f.board(), Qt::RightButton, {}, f.Centre(5, 8));
}

QTEST_MAIN(KeyboardPlayTest)
#include "tst_KeyboardPlay.moc"
