// SPDX-License-Identifier: GPL-3.0-or-later
// The board through Qt's accessibility API: a table of 64 named squares that follow the
// position, and the announcement of every move, capture and the game's end by the window's
// notification object (read from its name: the offscreen platform has no bridge to send it).
#include "WindowFixture.h"
#include "ui/Announcer.h"
#include "ui/LastMove.h"

#include <QAccessible>

using namespace dorvash;
using namespace dorvash::testing;

namespace {

// What the window announced last, once control is back in the event loop.
QString Announcement(QWidget* board) {
    QCoreApplication::processEvents();
    const auto* announcer = board->window()->findChild<Announcer*>();
    return announcer != nullptr ? announcer->Said() : QString();
}

QString SquareName(QWidget* board, int column, int row) {
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(board);
    if (table == nullptr || table->childCount() != 64) {
        return QStringLiteral("no table");
    }
    return table->child((row - 1) * 8 + (column - 1))->text(QAccessible::Name);
}

} // namespace

class BoardAccessibilityTest : public QObject {
    Q_OBJECT
private slots:
    void squaresAreNamedAndMovesAnnounced();
    void historyLinesInWords_data();
    void historyLinesInWords();
};

void BoardAccessibilityTest::historyLinesInWords_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("words");
    QTest::newRow("a move") << "B:BP 4E-4D"
                            << "Blue Pawn 4E to 4D";
    QTest::newRow("a controlled piece") << "B:RP 5C-5D"
                                        << "Red Pawn 5C to 5D";
    QTest::newRow("a capture") << "R:RO 4B-4C cBM"
                               << "Red Officer 4B to 4C, captures Blue Master";
    QTest::newRow("a return") << "  BO r8H"
                              << "Blue Officer returns to 8H";
    QTest::newRow("anything else stays") << "B:XP 4E-4D"
                                         << "B:XP 4E-4D";
}

void BoardAccessibilityTest::historyLinesInWords() {
    QFETCH(QString, line);
    QFETCH(QString, words);
    QCOMPARE(QString::fromStdString(SpokenMove(line.toStdString())), words);
}

void BoardAccessibilityTest::squaresAreNamedAndMovesAnnounced() {
    WindowFixture fixture;
    QWidget* board = fixture.window->picDisplay;
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(board);
    QVERIFY(table != nullptr);
    QCOMPARE(table->role(), QAccessible::Table);
    QCOMPARE(table->text(QAccessible::Name), QStringLiteral("Board"));
    QCOMPARE(SquareName(board, 4, 5), QStringLiteral("4E, Blue Pawn"));
    QCOMPARE(SquareName(board, 4, 4), QStringLiteral("4D, empty"));
    QCOMPARE(SquareName(board, 4, 1), QStringLiteral("4A, Red Master"));
    // A square's place on the screen is its square of the board.
    QAccessibleInterface* square = table->child(4 * 8 + 3);
    QCOMPARE(square->role(), QAccessible::Cell);
    QCOMPARE(square->rect(), QRect(board->mapToGlobal(QPoint(3 * 32, 4 * 32)), QSize(32, 32)));
    QCOMPARE(table->childAt(square->rect().center().x(), square->rect().center().y()), square);

    fixture.Click(4, 5);
    fixture.Click(4, 4);
    QCOMPARE(SquareName(board, 4, 5), QStringLiteral("4E, empty"));
    QCOMPARE(SquareName(board, 4, 4), QStringLiteral("4D, Blue Pawn"));
    QVERIFY2(Announcement(board).contains(QStringLiteral("Blue Pawn 4E to 4D")),
             qPrintable(Announcement(board)));

    // Red's Pawn on (3, 4) takes it: the capture is announced.
    fixture.Click(3, 4);
    fixture.Click(4, 4);
    QCOMPARE(SquareName(board, 4, 4), QStringLiteral("4D, Red Pawn"));
    QVERIFY2(Announcement(board).contains(QStringLiteral("Red Pawn 3D to 4D, captures Blue Pawn")),
             qPrintable(Announcement(board)));

    // The game's end: Blue's Officer takes the last Red Master.
    fixture.engine().SendToJail(14);
    fixture.engine().SendToJail(15);
    fixture.engine().SetPiecePosition(16, ToFixed(3), ToFixed(7), 3, 7);
    fixture.Click(4, 7);
    fixture.Click(3, 7);
    QVERIFY2(Announcement(board).contains(
                 QStringLiteral("Blue has captured all Red's Masters, and wins!")),
             qPrintable(Announcement(board)));
    QCOMPARE(QString::fromStdString(SpokenMove(fixture.game.History.back())),
             QStringLiteral("Blue Officer 4G to 3G, captures Red Master"));
}

QTEST_MAIN(BoardAccessibilityTest)
#include "tst_BoardAccessibility.moc"
