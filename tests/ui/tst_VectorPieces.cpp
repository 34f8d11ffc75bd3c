// SPDX-License-Identifier: GPL-3.0-or-later
// Pieces drawn from vector art: sharp on large squares, bitmaps unchanged at their own size,
// the shipped schemes readable on both square colours.
#include "WindowFixture.h"

#include "Contrast.h"
#include "display/TransparentDraw.h"

#include <QDir>
#include <QPainter>
#include <QSet>

using namespace dorvash;
using namespace dorvash::testing;

namespace {

constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kWhite = 0xFFFFFFFF;

// The slot of the first piece of a side and kind on the board.
int16 PieceOf(const Game& game, int16 side, int16 kind) {
    for (int16 i = 1; i <= kPieceSlots; ++i) {
        if (game.Pieces[i].Side == side && game.Pieces[i].Kind == kind) {
            return i;
        }
    }
    return 0;
}

// The buffer pixels of the square a piece stands on.
QImage SquareOf(const BoardDisplay& display, const PieceRec& piece) {
    const int size = display.SquarePixels();
    return display.picBoard().copy(int(FixedToWhole(piece.X) - 1) * size,
                                   int(FixedToWhole(piece.Y) - 1) * size, size, size);
}

// The scheme's pictures as its file names them, relative to the program folder.
void LoadSchemeFile(Settings& settings, const QString& file) {
    QFile dps(file);
    QVERIFY(dps.open(QIODevice::ReadOnly));
    for (const QByteArray& line : dps.readAll().split('\n')) {
        const QByteArray entry = line.trimmed();
        const int equals = entry.indexOf('=');
        if (equals < 0) {
            continue;
        }
        const int kind = entry.at(equals - 1) - '0';
        const std::string value = entry.mid(equals + 1).toStdString();
        (entry.startsWith("Blue") ? settings.BluePics : settings.RedPics)[kind] = value;
    }
}

} // namespace

class VectorPiecesTest : public QObject {
    Q_OBJECT
private slots:
    void builtInPiecesStaySharpOnLargeSquares_data();
    void builtInPiecesStaySharpOnLargeSquares();
    void bitmapsAtTheirOwnSizeDrawAsBefore_data();
    void bitmapsAtTheirOwnSizeDrawAsBefore();
    void piecesReadOnBothSquareColours_data();
    void piecesReadOnBothSquareColours();
    void vectorFilesLoad_data();
    void vectorFilesLoad();
};

void VectorPiecesTest::builtInPiecesStaySharpOnLargeSquares_data() {
    QTest::addColumn<int>("square");
    QTest::newRow("93 px") << 93;
    QTest::newRow("64 px, exactly twice the picture") << 64;
    QTest::newRow("45 px, just above the picture size") << 45;
    QTest::newRow("128 px") << 128;
}

// A scaled bitmap spreads every edge over bands of blended colours several pixels wide; a
// drawing rendered at the square's size keeps its flat colours, each smoothed edge one pixel
// wide, so that every blended pixel touches a flat one.
void VectorPiecesTest::builtInPiecesStaySharpOnLargeSquares() {
    QFETCH(int, square);
    const PiecePictures pictures;
    for (int16 side : {kBlue, kRed}) {
        for (int16 kind = kMaster; kind <= kPawn; ++kind) {
            const QString what = QStringLiteral("side %1 kind %2").arg(side).arg(kind);
            // The square as the board's tiles hold it.
            QImage tile(square, square, QImage::Format_RGB32);
            tile.fill(kBlack);
            QPainter(&tile).drawImage(0, 0, pictures.Drawn(side, kind, square));
            // The flat colours: those of the picture at its own size, and the square's.
            const QImage& own = pictures.Picture(side, kind);
            QSet<QRgb> flat{kBlack};
            for (int y = 0; y < own.height(); ++y) {
                for (int x = 0; x < own.width(); ++x) {
                    flat.insert(own.pixel(x, y));
                }
            }
            const auto isFlat = [&](int x, int y) {
                return x < 0 || y < 0 || x >= square || y >= square ||
                       flat.contains(tile.pixel(x, y));
            };
            int flatPixels = 0;
            int deepBlends = 0;
            for (int y = 0; y < square; ++y) {
                for (int x = 0; x < square; ++x) {
                    if (isFlat(x, y)) {
                        ++flatPixels;
                        continue;
                    }
                    bool touchesFlat = false;
                    for (int dy = -1; dy <= 1; ++dy) {
                        for (int dx = -1; dx <= 1; ++dx) {
                            touchesFlat = touchesFlat || isFlat(x + dx, y + dy);
                        }
                    }
                    deepBlends += !touchesFlat;
                }
            }
            const double share = double(flatPixels) / (square * square);
            const double deep = double(deepBlends) / (square * square);
            QVERIFY2(
                share > 0.7 && deep < 0.03,
                qPrintable(what +
                           QStringLiteral(": %1 flat, %2 deep in blends").arg(share).arg(deep)));
        }
    }
}

void VectorPiecesTest::bitmapsAtTheirOwnSizeDrawAsBefore_data() {
    QTest::addColumn<QString>("folder"); // "" = the built-in pictures
    QTest::newRow("built-in") << QString();
    QTest::newRow("Classic bitmaps") << QStringLiteral("classic");
    QTest::newRow("Stone bitmaps") << QStringLiteral("stone");
}

// At its own size a bitmap is copied with its green left out, pixel for pixel.
void VectorPiecesTest::bitmapsAtTheirOwnSizeDrawAsBefore() {
    QFETCH(QString, folder);
    WindowFixture fixture;
    if (!folder.isEmpty()) {
        for (int kind = 1; kind <= 3; ++kind) {
            const QString base = QStringLiteral(DORVASH_SCHEMES_DIR "/%1/").arg(folder);
            fixture.settings.BluePics[kind] =
                (base + QStringLiteral("blue%1.bmp").arg(kind)).toStdString();
            fixture.settings.RedPics[kind] =
                (base + QStringLiteral("red%1.bmp").arg(kind)).toStdString();
        }
        fixture.window->LoadPiecePictures();
        fixture.window->DrawBoard();
    }
    BoardDisplay& display = fixture.window->Display();
    const int size = display.PieceSize();
    QCOMPARE(display.SquarePixels(), size);
    for (int16 side : {kBlue, kRed}) {
        for (int16 kind = kMaster; kind <= kPawn; ++kind) {
            const PieceRec& piece = fixture.game.Pieces[PieceOf(fixture.game, side, kind)];
            const QImage tile = SquareOf(display, piece);
            QImage expected(size, size, QImage::Format_RGB32);
            expected.fill(tile.pixel(0, 0));
            QImage bitmap = folder.isEmpty()
                                ? QImage(QStringLiteral(":/pieces/%1%2.bmp")
                                             .arg(side == kBlue ? "blue" : "red")
                                             .arg(kind))
                                : QImage(QString::fromStdString(
                                      (side == kBlue ? fixture.settings.BluePics
                                                     : fixture.settings.RedPics)[kind]));
            DrawTransparent(expected, bitmap.convertToFormat(QImage::Format_RGB32), 0, 0, KeyGreen);
            QCOMPARE(tile, expected);
        }
    }
}

void VectorPiecesTest::piecesReadOnBothSquareColours_data() {
    QTest::addColumn<QString>("scheme"); // "" = the built-in pieces
    QTest::addColumn<int>("square");
    for (const char* scheme : {"", "classic", "stone"}) {
        for (int square : {40, 93}) {
            QTest::addRow("%s at %d px", *scheme ? scheme : "built-in", square)
                << QString::fromLatin1(scheme) << square;
        }
    }
}

// All round each figure, within its outer two pixels (grown with the square) of where it
// meets the square, some pixel stands out from the square by at least 4.5 : 1, on black and
// on white squares alike.
void VectorPiecesTest::piecesReadOnBothSquareColours() {
    QFETCH(QString, scheme);
    QFETCH(int, square);
    WindowFixture fixture;
    if (!scheme.isEmpty()) {
        // The scheme file names its pictures relative to the program folder.
        QVERIFY(QDir().mkpath(fixture.folder.filePath(QStringLiteral("schemes"))));
        QVERIFY(QFile::link(QStringLiteral(DORVASH_SCHEMES_DIR "/") + scheme,
                            fixture.folder.filePath(QStringLiteral("schemes/") + scheme)));
        LoadSchemeFile(fixture.settings, QStringLiteral(DORVASH_SCHEMES_DIR "/%1.dps").arg(scheme));
        fixture.window->LoadPiecePictures();
    }
    const PiecePictures& pictures = fixture.window->Display().Pictures();
    QCOMPARE(pictures.picBlue(kMaster) == pictures.picDefaultBlue(kMaster), scheme.isEmpty());
    // One pixel more for the smoothing of the outer edge.
    const int reach = int(std::ceil(2.0 * square / pictures.PieceSize())) + 1;
    for (int16 side : {kBlue, kRed}) {
        for (int16 kind = kMaster; kind <= kPawn; ++kind) {
            for (QRgb colour : {kBlack, kWhite}) {
                QImage tile(square, square, QImage::Format_RGB32);
                tile.fill(colour);
                QPainter(&tile).drawImage(0, 0, pictures.Drawn(side, kind, square));
                const double worst = WorstEdgeContrast(tile, colour, reach);
                QVERIFY2(worst >= 4.5, qPrintable(QStringLiteral("side %1 kind %2 on %3: %4")
                                                      .arg(side)
                                                      .arg(kind)
                                                      .arg(colour == kBlack ? "black" : "white")
                                                      .arg(worst)));
            }
        }
    }
}

void VectorPiecesTest::vectorFilesLoad_data() {
    QTest::addColumn<QByteArray>("svg");
    QTest::addColumn<int>("expectedSize"); // the resulting PieceSize; 32 = the built-in kept
    const QByteArray square48 = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" "
                                "height=\"48\"><rect x=\"8\" y=\"8\" width=\"32\" "
                                "height=\"32\" fill=\"#0000ff\"/></svg>";
    QTest::newRow("a drawing sets the picture size") << square48 << 48;
    QTest::newRow("not a drawing gives the built-in") << QByteArray("<svg oops") << 32;
    QTest::newRow("too large a drawing gives the built-in")
        << QByteArray(square48).replace("48", "900") << 32;
    QTest::newRow("an empty file gives the built-in") << QByteArray() << 32;
}

void VectorPiecesTest::vectorFilesLoad() {
    QFETCH(QByteArray, svg);
    QFETCH(int, expectedSize);
    WindowFixture fixture;
    QFile file(fixture.folder.filePath(QStringLiteral("master.svg")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(svg);
    file.close();
    fixture.settings.BluePics[kMaster] = "master.svg";
    fixture.window->LoadPiecePictures();
    BoardDisplay& display = fixture.window->Display();
    QCOMPARE(int(display.PieceSize()), expectedSize);
    if (expectedSize == 32) {
        QCOMPARE(display.Pictures().picBlue(kMaster), display.Pictures().picDefaultBlue(kMaster));
        return;
    }
    // Drawn at 96-px squares, twice its own size: the blue square covers the middle two
    // thirds of the square with hard edges and leaves the rest to the board.
    const QImage drawn = display.Pictures().Drawn(kBlue, kMaster, 96);
    QCOMPARE(drawn.size(), QSize(96, 96));
    QCOMPARE(QColor::fromRgba(drawn.pixel(15, 48)).alpha(), 0);
    QCOMPARE(drawn.pixel(16, 48), 0xFF0000FF);
    QCOMPARE(drawn.pixel(79, 79), 0xFF0000FF);
    QCOMPARE(QColor::fromRgba(drawn.pixel(80, 48)).alpha(), 0);
}

QTEST_MAIN(VectorPiecesTest)
#include "tst_VectorPieces.moc"
