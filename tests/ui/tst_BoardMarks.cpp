// SPDX-License-Identifier: GPL-3.0-or-later
// Marks over the board beyond the selection: the last move's outlines and the see-through
// zone display, both options that leave the first look alone when off.
#include "WindowFixture.h"
#include "ai/MoveGen.h"
#include "ui/LastMove.h"
#include "ui/TargetMarks.h"

#include <QMenuBar>

#include <algorithm>

using namespace dorvash;
using namespace dorvash::testing;

namespace {

QList<QRect> ShownOutlines(const frmMain& window) {
    QList<QRect> shown;
    for (const SelectionOutline* outline : window.shpLastMove) {
        if (outline->isVisible()) {
            shown.append(outline->geometry());
        }
    }
    return shown;
}

// Pixels of a square's picture that differ from the plain tint of the zone.
int PatternPixels(const QImage& shown, int column, int row, int size) {
    const QRect square((column - 1) * size, (row - 1) * size, size, size);
    // The middle of the square's edge rows holds the border; the inside decides.
    const QRect inside = square.adjusted(size / 4, size / 4, -size / 4, -size / 4);
    QMap<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            ++counts[shown.pixel(x, y)];
        }
    }
    int most = 0;
    for (int count : counts) {
        most = std::max(most, count);
    }
    return inside.width() * inside.height() - most;
}

} // namespace

class BoardMarksTest : public QObject {
    Q_OBJECT
private slots:
    void lastMoveSquaresFromTheHistory_data();
    void lastMoveSquaresFromTheHistory();
    void lastMoveOutlinesFollowMovesAndScaledSquares();
    void seeThroughZonesKeepThePiecesVisible();
    void legalTargetsOfThePickedPieceAreMarkedWhenAsked();
};

void BoardMarksTest::lastMoveSquaresFromTheHistory_data() {
    QTest::addColumn<QStringList>("history");
    QTest::addColumn<QList<QPoint>>("squares");
    QTest::newRow("no move yet") << QStringList{} << QList<QPoint>{};
    QTest::newRow("a move") << QStringList{"B:BP 4E-4D"} << QList<QPoint>{{4, 5}, {4, 4}};
    QTest::newRow("a capture") << QStringList{"B:BP 4E-4D", "R:RP 3D-4D cBP"}
                               << QList<QPoint>{{3, 4}, {4, 4}};
    QTest::newRow("a return after a capture")
        << QStringList{"B:BO 6G-7G cRM", "  BO r8H"} << QList<QPoint>{{6, 7}, {7, 7}, {8, 8}};
    QTest::newRow("a controlled piece moved")
        << QStringList{"B:RP 5C-5D"} << QList<QPoint>{{5, 3}, {5, 4}};
}

void BoardMarksTest::lastMoveSquaresFromTheHistory() {
    QFETCH(QStringList, history);
    QFETCH(QList<QPoint>, squares);
    std::vector<std::string> lines;
    for (const QString& line : history) {
        lines.push_back(line.toStdString());
    }
    QList<QPoint> found;
    for (const BoardSquare& square : LastMoveSquares(lines)) {
        found.append({square.X, square.Y});
    }
    QCOMPARE(found, squares);
}

void BoardMarksTest::lastMoveOutlinesFollowMovesAndScaledSquares() {
    WindowFixture fixture;
    frmMain& window = *fixture.window;
    fixture.Click(4, 5);
    fixture.Click(4, 4);
    QCOMPARE(ShownOutlines(window), (QList<QRect>{{96, 128, 32, 32}, {96, 96, 32, 32}}));
    // Turned off, the outlines go with the next drawing.
    fixture.settings.LastMoveOutline = 0;
    window.DrawBoard();
    QVERIFY(ShownOutlines(window).isEmpty());

    fixture.settings.LastMoveOutline = -1;
    window.DrawBoard();
    QCOMPARE(ShownOutlines(window), (QList<QRect>{{96, 128, 32, 32}, {96, 96, 32, 32}}));
    // Red's Pawn on (3, 4) takes the Blue Pawn.
    fixture.Click(3, 4);
    fixture.Click(4, 4);
    QCOMPARE(ShownOutlines(window), (QList<QRect>{{64, 96, 32, 32}, {96, 96, 32, 32}}));
    // A larger window: the outlines stand on the larger squares.
    window.resize(1200, 900 + window.menuBar()->height());
    QCoreApplication::processEvents();
    const int size = window.Display().SquareSize();
    QVERIFY(size > 32);
    QCOMPARE(ShownOutlines(window),
             (QList<QRect>{{2 * size, 3 * size, size, size}, {3 * size, 3 * size, size, size}}));
    // A new game has no last move.
    window.mnuFileNew->trigger();
    QVERIFY(ShownOutlines(window).isEmpty());
}

void BoardMarksTest::seeThroughZonesKeepThePiecesVisible() {
    WindowFixture fixture;
    fixture.settings.SeeThroughZones = -1;
    const QImage board = fixture.window->Display().picBoard().copy();
    const QImage& officer = fixture.window->Display().Pictures().picRed(kOfficer);
    QPoint opaque;
    for (int y = 0; y < 32 && opaque.isNull(); ++y) {
        for (int x = 0; x < 32; ++x) {
            if (officer.pixel(x, y) != KeyGreen && (x > 8 && x < 24 && y > 8 && y < 24)) {
                opaque = {x, y};
                break;
            }
        }
    }
    // The Red Officer on (4, 3) covers its neighbours; (4, 2) holds another Red Officer.
    QTest::mousePress(&fixture.board(), Qt::RightButton, {}, fixture.Centre(4, 3));
    const QImage officerZone = fixture.board().Image().copy();
    QTest::mouseRelease(&fixture.board(), Qt::RightButton, {}, fixture.Centre(4, 3));
    const QPoint onPiece(3 * 32 + opaque.x(), 1 * 32 + opaque.y());
    QVERIFY(officerZone.pixel(onPiece) != qRgb(255, 255, 0));
    QVERIFY(qRed(officerZone.pixel(onPiece)) > 2 * qBlue(officerZone.pixel(onPiece)));
    // The border is the zone's colour; the square beyond the zone is untouched.
    QCOMPARE(officerZone.pixel(3 * 32 + 16, 3 * 32), qRgb(255, 255, 0));
    QCOMPARE(officerZone.pixel(5 * 32 + 16, 3 * 32 + 16), board.pixel(5 * 32 + 16, 3 * 32 + 16));

    // The Blue Master on (5, 8): crossed lines against the Officer's single diagonals, so the
    // kinds differ without their colours.
    QTest::mousePress(&fixture.board(), Qt::RightButton, {}, fixture.Centre(5, 8));
    const QImage masterZone = fixture.board().Image().copy();
    QTest::mouseRelease(&fixture.board(), Qt::RightButton, {}, fixture.Centre(5, 8));
    QCOMPARE(masterZone.pixel(4 * 32, 5 * 32 + 16), qRgb(255, 0, 0));
    // Two empty squares: (4, 4) in the Officer's zone and (3, 8) in the Master's.
    const int officerLines = PatternPixels(officerZone, 4, 4, 32);
    const int masterLines = PatternPixels(masterZone, 3, 8, 32);
    QVERIFY2(officerLines > 0, "no pattern in the Officer's zone");
    QVERIFY2(masterLines > officerLines * 3 / 2, "the Master's pattern is not crossed");
    QCOMPARE(fixture.board().Image(), fixture.window->Display().picBoard());
}

// Off by default; on, the squares the picked piece may go to are marked until it is placed.
void BoardMarksTest::legalTargetsOfThePickedPieceAreMarkedWhenAsked() {
    WindowFixture f;
    f.Settle();
    TargetMarks* marks = f.window->findChild<TargetMarks*>();
    QVERIFY(marks != nullptr);
    f.Click(4, 5);
    QVERIFY(!marks->isVisible());
    f.Click(4, 5); // put back
    f.settings.ShowTargets = -1;
    ai::Position pos;
    QVERIFY(ai::PositionFromGame(f.game, pos));
    ai::MoveList moves;
    ai::GenerateMoves(pos, moves);
    f.Click(4, 5);
    QList<QPoint> expected;
    for (const ai::Move& m : moves) {
        const QPoint to(ai::ColumnOf(m.To), ai::RowOf(m.To));
        if (m.From == ai::SquareAt(4, 5) && !expected.contains(to)) {
            expected << to;
        }
    }
    QVERIFY(!expected.isEmpty());
    QVERIFY(marks->isVisible());
    QList<QPoint> shown = marks->Squares();
    std::sort(shown.begin(), shown.end(),
              [](QPoint a, QPoint b) { return std::pair(a.x(), a.y()) < std::pair(b.x(), b.y()); });
    std::sort(expected.begin(), expected.end(),
              [](QPoint a, QPoint b) { return std::pair(a.x(), a.y()) < std::pair(b.x(), b.y()); });
    QCOMPARE(shown, expected);
    // A mark is drawn in its square's corner and leaves the middle, where a piece stands, free.
    QImage drawn(marks->size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    marks->render(&drawn, {}, {}, QWidget::DrawChildren);
    const int size = f.window->Display().SquareSize();
    const QPoint corner((expected[0].x() - 1) * size + size / 6,
                        (expected[0].y() - 1) * size + size / 6);
    const QPoint middle = f.Centre(expected[0].x(), expected[0].y());
    QVERIFY(qAlpha(drawn.pixel(corner)) > 0);
    QCOMPARE(qAlpha(drawn.pixel(middle)), 0);
    f.Click(expected[0].x(), expected[0].y());
    QVERIFY(!marks->isVisible());
}

QTEST_MAIN(BoardMarksTest)
#include "tst_BoardMarks.moc"
