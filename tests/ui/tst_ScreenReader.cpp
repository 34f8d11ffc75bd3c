// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader is told, read in-process through Qt's accessibility interfaces (the
// offscreen platform has no AT-SPI bridge, so no event leaves the program): the cursor's square
// as the focused cell, each move, capture, game end and hint once as a notification that takes
// no focus, the jail's pieces.
#include "WindowFixture.h"

#include "ui/Announcer.h"
#include "ui/computer/ComputerCommands.h"

#include <QAccessible>
#include <QElapsedTimer>

using namespace dorvash;
using namespace dorvash::testing;

namespace {

// Counts the announcer's appearances: each one is a notification a screen reader reads.
struct ShowCounter : QObject {
    QStringList Said;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            Said << static_cast<QWidget*>(watched)->accessibleName();
        }
        return false;
    }
};

// The events of a pass, and the notification sent when control returns to the event loop.
void Flush() {
    QCoreApplication::processEvents();
}

} // namespace

class ScreenReaderTest : public QObject {
    Q_OBJECT
private slots:
    void arrowKeysFocusTheCursorsCell();
    void cursorShowsWheneverTheKeyboardBringsTheFocus();
    void gameEventsAreAnnouncedOnceWithoutMovingTheFocus_data();
    void gameEventsAreAnnouncedOnceWithoutMovingTheFocus();
    void hintIsAnnounced();
    void jailListsItsPieces();
};

void ScreenReaderTest::arrowKeysFocusTheCursorsCell() {
    WindowFixture fixture;
    fixture.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(fixture.window.get()));
    PictureBox* board = fixture.window->picDisplay;
    board->setFocus(Qt::TabFocusReason);
    QTest::keyClick(board, Qt::Key_Right);
    // The cursor starts on (4, 5): now on (5, 5), the fifth cell of the fifth row.
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(board);
    QCOMPARE(table->focusChild(), table->child(4 * 8 + 4));
    QCOMPARE(table->focusChild()->text(QAccessible::Name), QStringLiteral("5E, empty"));
    QVERIFY(table->child(4 * 8 + 4)->state().focused);
    QVERIFY(!table->child(4 * 8 + 3)->state().focused);
}

void ScreenReaderTest::cursorShowsWheneverTheKeyboardBringsTheFocus() {
    WindowFixture fixture;
    frmMain& window = *fixture.window;
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Tab until the board has the focus (it may have it from the start): its square shows.
    for (int tab = 0; tab < 6; ++tab) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window,
                        Qt::Key_Tab);
        if (window.picDisplay->hasFocus()) {
            break;
        }
    }
    QVERIFY(window.picDisplay->hasFocus());
    QVERIFY(window.shpCursor->isVisible());
    // A dialog takes the focus and gives it back: the square shows again.
    window.picDisplay->clearFocus();
    QVERIFY(!window.shpCursor->isVisible());
    window.picDisplay->setFocus(Qt::ActiveWindowFocusReason);
    QVERIFY(window.shpCursor->isVisible());
    // A click is the mouse's: the square goes until the next key.
    fixture.Click(4, 5);
    QVERIFY(!window.shpCursor->isVisible());
    QTest::keyClick(window.picDisplay, Qt::Key_Up);
    QVERIFY(window.shpCursor->isVisible());
}

void ScreenReaderTest::gameEventsAreAnnouncedOnceWithoutMovingTheFocus_data() {
    QTest::addColumn<bool>("history");
    QTest::newRow("history shown") << true;
    QTest::newRow("history hidden") << false;
}

void ScreenReaderTest::gameEventsAreAnnouncedOnceWithoutMovingTheFocus() {
    QFETCH(bool, history);
    WindowFixture fixture;
    fixture.settings.History = history ? -1 : 0;
    fixture.window->LayoutHistory();
    const auto* announcer = fixture.window->findChild<Announcer*>();
    QVERIFY(announcer != nullptr);
    QCOMPARE(QAccessible::queryAccessibleInterface(const_cast<Announcer*>(announcer))->role(),
             QAccessible::Notification);
    QVERIFY(announcer->focusPolicy() == Qt::NoFocus);
    QListWidget* list = fixture.window->lstHistory;
    ShowCounter shows;
    const_cast<Announcer*>(announcer)->installEventFilter(&shows);

    const auto expectOne = [&](const QString& words) {
        Flush();
        QVERIFY2(shows.Said.size() == 1 && shows.Said[0].contains(words),
                 qPrintable(shows.Said.join(QStringLiteral(" | "))));
        QCOMPARE(shows.Said[0].count(words), 1);
        // A current line would take a screen reader to the list.
        QCOMPARE(list->currentRow(), -1);
        shows.Said.clear();
    };
    Flush();
    shows.Said.clear();
    fixture.Click(4, 5);
    fixture.Click(4, 4);
    expectOne(QStringLiteral("Blue Pawn 4E to 4D"));
    fixture.Click(3, 4);
    fixture.Click(4, 4);
    expectOne(QStringLiteral("Red Pawn 3D to 4D, captures Blue Pawn"));
    // The game's end: Blue's Officer takes the last Red Master.
    fixture.engine().SendToJail(14);
    fixture.engine().SendToJail(15);
    fixture.engine().SetPiecePosition(16, ToFixed(3), ToFixed(7), 3, 7);
    fixture.Click(4, 7);
    fixture.Click(3, 7);
    expectOne(QStringLiteral("wins!"));
    QVERIFY(!fixture.window->lstHistory->hasFocus());
}

void ScreenReaderTest::hintIsAnnounced() {
    WindowFixture fixture;
    auto* announcer = fixture.window->findChild<Announcer*>();
    Flush();
    ShowCounter shows;
    announcer->installEventFilter(&shows);
    fixture.Settle();
    QAction* hint = fixture.window->Computer().mnuHelpHint;
    QVERIFY(hint->isEnabled());
    hint->trigger();
    // The hint comes from the computer's thread, through the main loop's passes.
    QElapsedTimer waited;
    waited.start();
    while (shows.Said.isEmpty() && waited.elapsed() < 30000) {
        QTest::qWait(20);
        fixture.Settle();
        fixture.window->AfterPass();
    }
    const QStringList said = shows.Said;
    QCOMPARE(said.size(), 1);
    QVERIFY2(said[0].startsWith(QStringLiteral("Hint: ")) &&
                 said[0].contains(QStringLiteral("Blue")),
             qPrintable(said[0]));
}

void ScreenReaderTest::jailListsItsPieces() {
    WindowFixture fixture;
    QWidget* jail = fixture.window->picDisplayJail;
    QCOMPARE(QAccessible::queryAccessibleInterface(jail)->text(QAccessible::Name),
             QStringLiteral("Jail, empty"));
    fixture.engine().SendToJail(26);
    fixture.engine().SendToJail(5);
    fixture.window->DrawBoard();
    QCOMPARE(QAccessible::queryAccessibleInterface(jail)->text(QAccessible::Name),
             QStringLiteral("Jail: Red Pawn, Blue Officer"));
}

QTEST_MAIN(ScreenReaderTest)
#include "tst_ScreenReader.moc"
