// What a screen reader is told, read in-process from Qt's accessibility events (the offscreen
// platform has no AT-SPI bridge): the cursor's square as the focused cell, each move, capture,
// game end and hint once as a notification that takes no focus, the jail's pieces.
#include "WindowFixture.h"

#include "ui/Announcer.h"

#include <QAccessible>

#include <vector>

using namespace dorvash;
using namespace dorvash::testing;

namespace {

struct Heard {
    QAccessible::Event Type;
    QObject* Object;
    int Child;
    QString Name;
};

std::vector<Heard>& Events() {
    static std::vector<Heard> events;
    return events;
}

void Record(QAccessibleEvent* event) {
    QString name;
    if (QAccessibleInterface* iface = event->accessibleInterface()) {
        name = iface->text(QAccessible::Name);
    }
    Events().push_back({event->type(), event->object(), event->child(), name});
}

// The notifications shown since the events were cleared, by what they said.
QStringList Notifications(const Announcer* announcer) {
    QStringList said;
    for (const Heard& heard : Events()) {
        if (heard.Type == QAccessible::ObjectShow && heard.Object == announcer) {
            said << heard.Name;
        }
    }
    return said;
}

// Events that move a screen reader to the history list or into it.
int FocusOnTheList(const QWidget* list) {
    int count = 0;
    for (const Heard& heard : Events()) {
        const auto* widget = qobject_cast<QWidget*>(heard.Object);
        const bool inList = widget != nullptr && (widget == list || list->isAncestorOf(widget));
        const bool moves = heard.Type == QAccessible::Focus ||
                           heard.Type == QAccessible::Selection ||
                           heard.Type == QAccessible::SelectionAdd ||
                           heard.Type == QAccessible::ActiveDescendantChanged;
        count += inList && moves;
    }
    return count;
}

// The events of a pass, and the notification sent when control returns to the event loop.
void Flush() {
    QCoreApplication::processEvents();
}

} // namespace

class ScreenReaderTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void arrowKeysFocusTheCursorsCell();
    void cursorShowsWheneverTheKeyboardBringsTheFocus();
    void gameEventsAreAnnouncedOnceWithoutMovingTheFocus_data();
    void gameEventsAreAnnouncedOnceWithoutMovingTheFocus();
    void hintIsAnnounced();
    void jailListsItsPieces();
};

void ScreenReaderTest::initTestCase() {
    QAccessible::installUpdateHandler(Record);
    QAccessible::setActive(true);
}

void ScreenReaderTest::arrowKeysFocusTheCursorsCell() {
    WindowFixture fixture;
    PictureBox* board = fixture.window->picDisplay;
    board->setFocus(Qt::TabFocusReason);
    Events().clear();
    QTest::keyClick(board, Qt::Key_Right);
    // The cursor starts on (4, 5): now on (5, 5), the sixth cell of the fifth row.
    const auto focus = std::find_if(Events().begin(), Events().end(), [&](const Heard& heard) {
        return heard.Type == QAccessible::Focus && heard.Object == board;
    });
    QVERIFY2(focus != Events().end(), "no focus event for the cursor's square");
    QCOMPARE(focus->Child, 4 * 8 + 4);
    QCOMPARE(focus->Name, QStringLiteral("5E, empty"));
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(board);
    QCOMPARE(table->focusChild(), table->child(4 * 8 + 4));
    QVERIFY(table->child(4 * 8 + 4)->state().focused);
    QVERIFY(!table->child(4 * 8 + 3)->state().focused);
}

void ScreenReaderTest::cursorShowsWheneverTheKeyboardBringsTheFocus() {
    WindowFixture fixture;
    frmMain& window = *fixture.window;
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Tab until the board has the focus: its square shows at once.
    for (int tab = 0; tab < 6 && !window.picDisplay->hasFocus(); ++tab) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window,
                        Qt::Key_Tab);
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
    QWidget* list = fixture.window->lstHistory;

    const auto expectOne = [&](const QString& words) {
        Flush();
        const QStringList said = Notifications(announcer);
        QVERIFY2(said.size() == 1 && said[0].contains(words),
                 qPrintable(said.join(QStringLiteral(" | "))));
        QCOMPARE(said[0].count(words), 1);
        QCOMPARE(FocusOnTheList(list), 0);
        Events().clear();
    };
    Flush();
    Events().clear();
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
    const auto* announcer = fixture.window->findChild<Announcer*>();
    Flush();
    Events().clear();
    QAction* hint = fixture.window->findChild<QAction*>(QStringLiteral("mnuHelpHint"));
    QVERIFY(hint != nullptr);
    hint->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!Notifications(announcer).isEmpty(), 30000);
    const QStringList said = Notifications(announcer);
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
