// SPDX-License-Identifier: GPL-3.0-or-later
// The move animation: quarter-square steps on Timer1, diagonal first, clicks ignored while
// it runs, and a wait that ends when the window closes.
#include "WindowFixture.h"

#include <QSignalSpy>

using namespace dorvash;
using namespace dorvash::testing;

namespace {

struct Step {
    double X;
    double Y;
};

} // namespace

// AnimateMove returns only when the slide is over, so the tests look at the slide, or interfere
// with it, from slots connected to Timer1's timeout, and check the end state after the call.
class AnimationTest : public QObject {
    Q_OBJECT
private slots:
    void ticksAndPath_data();
    void ticksAndPath();
    void movingPieceLeavesItsSquareAndIsDrawnOnTheWay();
    void clicksDuringTheSlideAreIgnored();
    void closingTheWindowEndsTheWait();
    void noAnimationWhenSwitchedOff();
};

// A slide of n squares along its longer axis takes 4n quarter steps but 4n - 1 ticks, since the
// piece is already half a square along at the first tick: one square gives 3 entries, two give 7.
void AnimationTest::ticksAndPath_data() {
    QTest::addColumn<int>("targetX");
    QTest::addColumn<int>("targetY");
    QTest::addColumn<QList<QPointF>>("path"); // piece position after each tick
    // Slot 12, the Blue Pawn on (4, 5).
    QTest::newRow("one square up") << 4 << 4 << QList<QPointF>{{4, 4.5}, {4, 4.25}, {4, 4}};
    // X rises and Y falls by a quarter at each tick until the row is reached at (5, 4); the last
    // four entries change X alone.
    QTest::newRow("two columns and one row")
        << 6 << 4
        << QList<QPointF>{{4.5, 4.5}, {4.75, 4.25}, {5, 4}, {5.25, 4}, {5.5, 4}, {5.75, 4}, {6, 4}};
    // With no distance to cover there is still one tick, and the piece stays put.
    QTest::newRow("target is the start square") << 4 << 5 << QList<QPointF>{{4, 5}};
}

void AnimationTest::ticksAndPath() {
    QFETCH(int, targetX);
    QFETCH(int, targetY);
    QFETCH(QList<QPointF>, path);
    WindowFixture fixture(true);
    QSignalSpy ticks(&fixture.window->Animation().Timer1(), &QTimer::timeout);
    QList<QPointF> seen;
    connect(&fixture.window->Animation().Timer1(), &QTimer::timeout, this, [&] {
        const PieceRec& piece = fixture.game.Pieces[12];
        // Positions are fixed-point integers; dividing by a double keeps the quarters that integer
        // division would drop.
        seen.append({piece.X / double(kFixedScale), piece.Y / double(kFixedScale)});
    });
    fixture.window->AnimateMove(12, int16(targetX), int16(targetY));
    QCOMPARE(ticks.count(), path.size());
    QCOMPARE(seen, path);
    QVERIFY(!fixture.game.Animating);
    QVERIFY(!fixture.window->Animation().Timer1().isActive());
    QCOMPARE(fixture.window->Display().AnimPiece, int16{0});
    QCOMPARE(fixture.window->Animation().Timer1().interval(), MoveAnimation::kTickMilliseconds);
}

void AnimationTest::movingPieceLeavesItsSquareAndIsDrawnOnTheWay() {
    WindowFixture fixture(true);
    const QImage& pawn = fixture.window->Display().Pictures().picBlue(kPawn);
    QPoint opaque;
    // opaque starts as (0, 0), for which isNull() is true, so the search goes on row by row until
    // another pixel is found that is not the transparent green.
    for (int y = 0; y < 32 && opaque.isNull(); ++y) {
        for (int x = 0; x < 32; ++x) {
            if (pawn.pixel(x, y) != KeyGreen) {
                opaque = {x, y};
                break;
            }
        }
    }
    int tick = 0;
    QRgb startSquare = 0;
    QRgb halfway = 0;
    connect(&fixture.window->Animation().Timer1(), &QTimer::timeout, this, [&] {
        // Only the first tick is sampled. The colours are stored and compared after the slide,
        // because a failing QCOMPARE in here would return from the lambda and not from the test.
        if (++tick == 1) {
            const QImage& shown = fixture.board().Image();
            // (4, 5) is a light square; after one tick the Pawn is half a square up.
            startSquare = shown.pixel(3 * 32 + opaque.x(), 4 * 32 + 16 + opaque.y());
            // At Y = 4.5 the Pawn's top is at 3.5 * 32 = 112, which is 3 * 32 + 16, and it covers
            // pixel rows 112 to 143. The other sample starts at 4 * 32 + 16 = 144, just below it,
            // and so shows bare board.
            halfway = shown.pixel(3 * 32 + opaque.x(), 3 * 32 + 16 + opaque.y());
        }
    });
    fixture.window->AnimateMove(12, 4, 4);
    QCOMPARE(startSquare, 0xFFFFFFFF);
    QCOMPARE(halfway, pawn.pixel(opaque));
    // The end of the slide draws the piece on its target, which is (4, 4), a dark square.
    QCOMPARE(fixture.board().Image().pixel(3 * 32 + opaque.x(), 3 * 32 + opaque.y()),
             pawn.pixel(opaque));
}

void AnimationTest::clicksDuringTheSlideAreIgnored() {
    WindowFixture fixture(true);
    QSignalSpy ticks(&fixture.window->Animation().Timer1(), &QTimer::timeout);
    bool clicked = false;
    connect(&fixture.window->Animation().Timer1(), &QTimer::timeout, this, [&] {
        if (!clicked) {
            clicked = true;
            // The Blue Pawn on (6, 6), then an empty square: a pick and a move if taken.
            for (const QPoint square : {QPoint(6, 6), QPoint(6, 5)}) {
                // The events are sent directly because fixture.Click would also run engine passes,
                // nested inside the slide.
                QTest::mousePress(&fixture.board(), Qt::LeftButton, {},
                                  fixture.Centre(square.x(), square.y()));
                QTest::mouseRelease(&fixture.board(), Qt::LeftButton, {},
                                    fixture.Centre(square.x(), square.y()));
            }
        }
    });
    fixture.Click(4, 5);
    // This click comes back only after the slide, so the lambda's clicks arrive while it is still
    // in progress.
    fixture.Click(4, 4);
    QVERIFY(clicked);
    // Three ticks are one slide of one square; a second move would have added more. The Pawn of
    // slot 10 still on row 6, Red to play and "Pick piece" show that the extra clicks neither
    // moved nor selected anything.
    QCOMPARE(ticks.count(), 3);
    QCOMPARE(fixture.game.Pieces[12].X, ToFixed(4));
    QCOMPARE(fixture.game.Pieces[12].Y, ToFixed(4));
    QCOMPARE(fixture.game.Pieces[10].Y, ToFixed(6));
    QCOMPARE(fixture.game.CurPlayer, kRed);
    QCOMPARE(fixture.Status(), QStringLiteral("Pick piece"));
}

void AnimationTest::closingTheWindowEndsTheWait() {
    WindowFixture fixture(true);
    QSignalSpy ticks(&fixture.window->Animation().Timer1(), &QTimer::timeout);
    connect(&fixture.window->Animation().Timer1(), &QTimer::timeout, fixture.window.get(),
            &QWidget::close);
    // A slide of fifteen ticks, cut short by the close at the first.
    fixture.window->AnimateMove(12, 4, 1);
    // The full way from row 5 to row 1 would be 4 * 4 - 1 = 15 ticks, so a count of 1 proves that
    // the close ended the wait.
    QCOMPARE(ticks.count(), 1);
    QVERIFY(fixture.window->Closed());
    QVERIFY(!fixture.game.Animating);
    QVERIFY(!fixture.window->Animation().Timer1().isActive());
    QCOMPARE(fixture.game.GameState, kStateNone);
    QVERIFY(!RunOnePass(fixture.engine(), *fixture.window));
}

void AnimationTest::noAnimationWhenSwitchedOff() {
    WindowFixture fixture(false);
    QSignalSpy ticks(&fixture.window->Animation().Timer1(), &QTimer::timeout);
    fixture.Click(4, 5);
    fixture.Click(4, 4);
    QCOMPARE(fixture.game.Pieces[12].Y, ToFixed(4));
    // The piece reaches the same square and the turn passes as in an animated move, but Timer1
    // never fires.
    QCOMPARE(ticks.count(), 0);
    QCOMPARE(fixture.game.CurPlayer, kRed);
}

QTEST_MAIN(AnimationTest)
#include "tst_Animation.moc"
