// SPDX-License-Identifier: GPL-3.0-or-later
// No mark or zone hides a piece: zones are painted under the pieces, which keep their
// contrast; the selection, the cursor, the last move and the hint stand out from both square
// colours and grow with the squares. Measured on the rendered pixels.
#include "WindowFixture.h"

#include "Contrast.h"
#include "ui/computer/ComputerCommands.h"

#include <QMenuBar>

using namespace dorvash;
using namespace dorvash::testing;

namespace {

constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kWhite = 0xFFFFFFFF;

void ResizeInner(frmMain& window, QSize inner) {
    window.resize(inner.width(), inner.height() + window.menuBar()->height());
    QCoreApplication::processEvents();
}

// The piece on a square, or 0.
int16 PieceOn(const Game& game, int column, int row) {
    for (int16 i = 1; i <= kPieceSlots; ++i) {
        const PieceRec& piece = game.Pieces[i];
        if (piece.Kind != 0 && piece.X == ToFixed(column) && piece.Y == ToFixed(row)) {
            return i;
        }
    }
    return 0;
}

} // namespace

class MarksContrastTest : public QObject {
    Q_OBJECT
private slots:
    void zonesLeaveEveryPieceReadable_data();
    void zonesLeaveEveryPieceReadable();
    void marksStandOutOnBothSquareColours_data();
    void marksStandOutOnBothSquareColours();
};

void MarksContrastTest::zonesLeaveEveryPieceReadable_data() {
    QTest::addColumn<bool>("seeThrough");
    QTest::addColumn<QSize>("inner"); // invalid: the first window, 32-pixel squares
    QTest::addColumn<int>("column");  // the piece whose zone is shown
    QTest::addColumn<int>("row");
    for (bool seeThrough : {true, false}) {
        for (QSize inner : {QSize(), QSize(1300, 1050)}) {
            const char* look = seeThrough ? "see-through" : "solid";
            const int size = inner.isValid() ? inner.height() : 32;
            // The Red Officer on (4, 3) and the Blue Master on (5, 8) of the Imperial Board.
            QTest::addRow("%s, Red Officer's zone, %d", look, size)
                << seeThrough << inner << 4 << 3;
            QTest::addRow("%s, Blue Master's zone, %d", look, size)
                << seeThrough << inner << 5 << 8;
        }
    }
}

// On every square of the zone that holds a piece, the piece is drawn whole over the zone, and
// where it meets the zone's paint some pixel of it stands out by at least 4.5 : 1.
void MarksContrastTest::zonesLeaveEveryPieceReadable() {
    QFETCH(bool, seeThrough);
    QFETCH(QSize, inner);
    QFETCH(int, column);
    QFETCH(int, row);
    WindowFixture fixture;
    fixture.settings.SeeThroughZones = seeThrough ? -1 : 0;
    fixture.settings.ZOCRight = -1;
    if (inner.isValid()) {
        ResizeInner(*fixture.window, inner);
    }
    BoardDisplay& display = fixture.window->Display();
    const int size = display.SquarePixels();
    const QImage plain = display.picBoard().copy();
    const QPoint centre = fixture.Centre(column, row);
    QTest::mousePress(&fixture.board(), Qt::RightButton, {}, centre);
    const QImage marked = fixture.board().Image().copy();
    QTest::mouseRelease(&fixture.board(), Qt::RightButton, {}, centre);

    const int reach = int(std::ceil(2.0 * size / display.PieceSize())) + 1;
    int checked = 0;
    for (int r = 1; r <= 8; ++r) {
        for (int c = 1; c <= 8; ++c) {
            const int16 slot = PieceOn(fixture.game, c, r);
            const QRect square((c - 1) * size, (r - 1) * size, size, size);
            if (slot == 0 || marked.copy(square) == plain.copy(square)) {
                continue; // outside the zone, or no piece to hide
            }
            ++checked;
            const PieceRec& piece = fixture.game.Pieces[slot];
            const QImage figure = display.Drawn(piece.Side, piece.Kind);
            const QImage tile = marked.copy(square);
            const QImage before = plain.copy(square);
            const QString where = QStringLiteral("(%1, %2)").arg(c).arg(r);
            const auto opaque = [&](int x, int y) {
                return x >= 0 && y >= 0 && x < size && y < size &&
                       qAlpha(figure.pixel(x, y)) == 255;
            };
            double worst = 21;
            for (int y = 0; y < size; ++y) {
                for (int x = 0; x < size; ++x) {
                    if (opaque(x, y)) {
                        QVERIFY2(tile.pixel(x, y) == before.pixel(x, y),
                                 qPrintable(where + QStringLiteral(": the zone covers the piece")));
                        continue;
                    }
                    if (qAlpha(figure.pixel(x, y)) != 0 ||
                        !(opaque(x - 1, y) || opaque(x + 1, y) || opaque(x, y - 1) ||
                          opaque(x, y + 1))) {
                        continue;
                    }
                    // Beside the figure: the best of the figure's pixels nearby against it.
                    double best = 1;
                    for (int dy = -reach; dy <= reach; ++dy) {
                        for (int dx = -reach; dx <= reach; ++dx) {
                            if (opaque(x + dx, y + dy)) {
                                best = std::max(best, ContrastRatio(tile.pixel(x + dx, y + dy),
                                                                    tile.pixel(x, y)));
                            }
                        }
                    }
                    worst = std::min(worst, best);
                }
            }
            QVERIFY2(worst >= 4.5, qPrintable(where + QStringLiteral(": %1").arg(worst)));
        }
    }
    QVERIFY2(checked >= 2, "the zone held too few pieces to check");
}

void MarksContrastTest::marksStandOutOnBothSquareColours_data() {
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QSize>("inner");
    for (const char* mark : {"Shape1", "shpCursor", "shpLastMove0", "shpHintPick"}) {
        QTest::addRow("%s, 32-pixel squares", mark) << QString::fromLatin1(mark) << QSize();
        QTest::addRow("%s, large squares", mark) << QString::fromLatin1(mark) << QSize(1300, 1050);
    }
}

// Round the whole square, on a black and on a white square, the mark has a band at least 3 : 1
// against the square, two pixels wide on small squares and a sixteenth of the square on large
// ones.
void MarksContrastTest::marksStandOutOnBothSquareColours() {
    QFETCH(QString, mark);
    QFETCH(QSize, inner);
    WindowFixture fixture;
    frmMain& window = *fixture.window;
    if (inner.isValid()) {
        ResizeInner(window, inner);
    }
    auto* outline = window.findChild<SelectionOutline*>(mark);
    QVERIFY(outline != nullptr);
    const int size = window.Display().SquareSize();
    const int band = std::max(2, int(std::lround(size / 16.0)));
    window.picDisplay->clearFocus();
    // (1, 1) and (1, 2) are empty and dark and light.
    for (const int row : {1, 2}) {
        const QRgb square = row == 1 ? kBlack : kWhite;
        outline->setGeometry(0, (row - 1) * size, size, size);
        outline->show();
        outline->raise();
        QImage shown = window.picDisplay->grab(QRect(0, (row - 1) * size, size, size))
                           .toImage()
                           .convertToFormat(QImage::Format_RGB32);
        shown.setDevicePixelRatio(1);
        const double ratio = shown.width() / double(size);
        // Along the middle of each side, inward from the edge.
        const int middle = shown.width() / 2;
        const int last = shown.width() - 1;
        const QList<std::function<QPoint(int)>> sides = {
            [&](int d) { return QPoint(d, middle); },
            [&](int d) { return QPoint(last - d, middle); },
            [&](int d) { return QPoint(middle, d); },
            [&](int d) { return QPoint(middle, last - d); }};
        for (const auto& at : sides) {
            int depth = 0;
            while (depth < shown.width() / 2 &&
                   ContrastRatio(shown.pixel(at(depth)), square) >= 3.0) {
                ++depth;
            }
            QVERIFY2(depth >= int(band * ratio) - 1,
                     qPrintable(QStringLiteral("%1 on %2: band of %3 px, %4 wanted")
                                    .arg(mark, row == 1 ? "black" : "white")
                                    .arg(depth)
                                    .arg(band * ratio)));
        }
    }
}

QTEST_MAIN(MarksContrastTest)
#include "tst_MarksContrast.moc"
