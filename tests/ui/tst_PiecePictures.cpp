// SPDX-License-Identifier: GPL-3.0-or-later
// The piece pictures: the built-in artwork, colour-keyed drawing and where pictures load from.
#include "display/PiecePictures.h"
#include "display/TransparentDraw.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace dorvash;

namespace {

// The constants carry a full alpha byte because QImage::pixel returns alpha 0xFF for Format_RGB32,
// the format Filled makes, so a pixel read back can be compared with them directly.
constexpr QRgb kPureBlue = 0xFF0000FF;
constexpr QRgb kPureRed = 0xFFFF0000;
constexpr QRgb kDarkGreen = 0xFF008000;
// Steps to the four side neighbours; a pixel touching the outside only at a corner does not count
// as edge.
constexpr QPoint kBeside[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};

// A new QImage has uninitialised pixels, so the fill is what makes each one defined.
QImage Filled(int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The pixels of a picture that are not the key colour.
QList<QPoint> Silhouette(const QImage& picture) {
    QList<QPoint> points;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // The mask drops the alpha byte, so only red, green and blue decide whether a pixel
            // belongs to the figure.
            if ((picture.pixel(x, y) & RGB_MASK) != (KeyGreen & RGB_MASK)) {
                points.append({x, y});
            }
        }
    }
    // Points come out row by row, left to right, so two lists are equal exactly when the same
    // pixels are covered.
    return points;
}

} // namespace

// Qt Test runs each slot once for every row added by the slot of the same name ending in _data,
// and once if there is none.
class PiecePicturesTest : public QObject {
    Q_OBJECT
private slots:
    void builtInPicturesAreSideAlikeSilhouettesOnGreen();
    void transparentDrawing_data();
    void transparentDrawing();
    void drawingLeavesThePictureUnchanged();
    void picturePaths_data();
    void picturePaths();
    void loading_data();
    void loading();
};

void PiecePicturesTest::builtInPicturesAreSideAlikeSilhouettesOnGreen() {
    const PiecePictures pictures;
    QCOMPARE(pictures.PieceSize(), int16{32});
    QList<QList<QPoint>> shapes;
    // Relies on the kinds from kMaster to kPawn being consecutive; the shapes are collected in
    // that order for the comparison at the end.
    for (int16 kind = kMaster; kind <= kPawn; ++kind) {
        const QImage& blue = pictures.picDefaultBlue(kind);
        const QImage& red = pictures.picDefaultRed(kind);
        QCOMPARE(blue.size(), QSize(32, 32));
        QCOMPARE(red.size(), QSize(32, 32));
        QCOMPARE(blue.pixel(0, 0), KeyGreen);
        QCOMPARE(red.pixel(31, 31), KeyGreen);
        const QList<QPoint> shape = Silhouette(blue);
        QCOMPARE(Silhouette(red), shape);
        // A clear figure, not a speck and not a full square.
        QVERIFY2(shape.size() > 100 && shape.size() < 900, qPrintable(QString::number(kind)));
        // Inside its outermost ring (the light rim that keeps the edge readable on dark
        // squares), the figure is mostly its side's pure colour.
        int inner = 0;
        int blueBody = 0;
        int redBody = 0;
        for (const QPoint& p : shape) {
            // A neighbour beyond the picture is not in the list either, so a figure pixel on the
            // picture's border also counts as edge.
            const bool edge = std::any_of(std::begin(kBeside), std::end(kBeside),
                                          [&](QPoint d) { return !shape.contains(p + d); });
            if (edge) {
                continue;
            }
            ++inner;
            // The comparison adds 1 or 0, so each body count holds the inner pixels that have
            // exactly the side's colour.
            blueBody += blue.pixel(p) == kPureBlue;
            redBody += red.pixel(p) == kPureRed;
        }
        // More than half is needed: with 101 inner pixels, 101 / 2 is 50 and 51 must match. A
        // figure with no inner pixels fails, as 0 > 0 is false.
        QVERIFY(blueBody > inner / 2);
        QVERIFY(redBody > inner / 2);
        shapes.append(shape);
    }
    QVERIFY(shapes[0] != shapes[1] && shapes[1] != shapes[2] && shapes[0] != shapes[2]);
}

// Each row draws a 4 x 4 picture on an 8 x 8 grey target, with its top left corner at "at", and
// reads the one pixel "probe".
void PiecePicturesTest::transparentDrawing_data() {
    QTest::addColumn<QRgb>("pictureColour");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QPoint>("probe");
    QTest::addColumn<QRgb>("expected");

    const QRgb board = 0xFF808080;
    QTest::newRow("pure green leaves the target")
        << KeyGreen << QPoint(2, 2) << QPoint(3, 3) << board;
    QTest::newRow("dark green is drawn")
        << kDarkGreen << QPoint(2, 2) << QPoint(3, 3) << kDarkGreen;
    // A red of 1 is enough to be drawn: the key colour must match exactly, with no tolerance.
    QTest::newRow("almost green is drawn")
        << qRgb(1, 255, 0) << QPoint(2, 2) << QPoint(3, 3) << qRgb(1, 255, 0);
    // Drawn at (2, 2), the picture covers 2 to 5 both ways, so (5, 5) is its last pixel and (6, 6)
    // in the next row is the first one outside.
    QTest::newRow("a colour covers its rectangle")
        << kPureBlue << QPoint(2, 2) << QPoint(5, 5) << kPureBlue;
    QTest::newRow("outside the picture untouched")
        << kPureBlue << QPoint(2, 2) << QPoint(6, 6) << board;
    // From -3 the four columns and rows are -3 to 0, so only the picture's last pixel lands on the
    // target, at (0, 0).
    QTest::newRow("clipped at the left and top")
        << kPureRed << QPoint(-3, -3) << QPoint(0, 0) << kPureRed;
    QTest::newRow("clipped at the right and bottom")
        << kPureRed << QPoint(7, 7) << QPoint(7, 7) << kPureRed;
    QTest::newRow("wholly outside draws nothing")
        << kPureRed << QPoint(-10, 2) << QPoint(0, 2) << board;
}

void PiecePicturesTest::transparentDrawing() {
    QFETCH(QRgb, pictureColour);
    QFETCH(QPoint, at);
    QFETCH(QPoint, probe);
    QFETCH(QRgb, expected);
    QImage target = Filled(8, 8, 0xFF808080);
    DrawTransparent(target, Filled(4, 4, pictureColour), at.x(), at.y(), KeyGreen);
    QCOMPARE(target.pixel(probe), expected);
}

void PiecePicturesTest::drawingLeavesThePictureUnchanged() {
    const PiecePictures pictures;
    // The deep copy has pixels of its own, so a write into the picture's memory could not change
    // the reference as well.
    const QImage before = pictures.picBlue(kMaster).copy();
    QImage target = Filled(40, 40, 0xFFFFFFFF);
    DrawTransparent(target, pictures.picBlue(kMaster), 4, 4, KeyGreen);
    // The second drawing repeats the first at the same place, so the check after it also covers a
    // picture that has already been used.
    DrawTransparent(target, pictures.picBlue(kMaster), 4, 4, KeyGreen);
    QCOMPARE(pictures.picBlue(kMaster), before);
    // Every green pixel of the picture shows the white target; every other pixel is copied.
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QRgb source = before.pixel(x, y);
            // The target's 40 pixels leave a margin of 4 round the 32 of the picture: source (31,
            // 31) lands on (35, 35), and nothing is clipped.
            QCOMPARE(target.pixel(x + 4, y + 4), source == KeyGreen ? 0xFFFFFFFF : source);
        }
    }
}

void PiecePicturesTest::picturePaths_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::newRow("relative") << "pics/m.bmp"
                              << "/opt/dorvash/pics/m.bmp";
    QTest::newRow("bare name") << "m.bmp"
                               << "/opt/dorvash/m.bmp";
    QTest::newRow("absolute") << "/home/ann/m.bmp"
                              << "/home/ann/m.bmp";
    // A drive letter, like a double slash in the next row, marks the name as complete, so the
    // program folder is not put in front.
    QTest::newRow("drive letter") << "c:\\pics\\m.bmp"
                                  << "c:\\pics\\m.bmp";
    QTest::newRow("double slash") << "share//m.bmp"
                                  << "share//m.bmp";
    // The path function gives this name no special treatment; it is joined like a relative one,
    // and loading() checks that the built-in picture results.
    QTest::newRow("none") << "[none]"
                          << "/opt/dorvash/[none]";
}

void PiecePicturesTest::picturePaths() {
    // The folder is passed with its closing slash, as the expected paths are the folder and the
    // name simply joined.
    QFETCH(QString, name);
    QFETCH(QString, path);
    QCOMPARE(PicturePath(name.toStdString(), "/opt/dorvash/"), path);
}

void PiecePicturesTest::loading_data() {
    QTest::addColumn<QString>("blueMaster"); // file name configured for the Blue Master
    QTest::addColumn<bool>("absolute");      // configure it by its full path
    QTest::addColumn<int>("expectedSize");   // resulting PieceSize
    QTest::addColumn<bool>("builtIn");       // the Blue Master is the built-in picture

    QTest::newRow("[none] gives the built-in") << "[none]" << false << 32 << true;
    QTest::newRow("missing file gives the built-in") << "gone.bmp" << false << 32 << true;
    QTest::newRow("relative file from the program folder") << "big.bmp" << false << 40 << false;
    QTest::newRow("absolute file") << "big.bmp" << true << 40 << false;
    QTest::newRow("not a picture gives the built-in") << "junk.bmp" << false << 32 << true;
    // This file is a valid 300 x 300 bitmap, so it is refused for its size and not because it
    // cannot be read.
    QTest::newRow("huge picture gives the built-in") << "huge.bmp" << false << 32 << true;
}

void PiecePicturesTest::loading() {
    QFETCH(QString, blueMaster);
    QFETCH(bool, absolute);
    QFETCH(int, expectedSize);
    QFETCH(bool, builtIn);

    QTemporaryDir folder;
    // QTemporaryDir gives its path without a closing slash, which the program folder needs here.
    const std::string appDir = folder.path().toStdString() + "/";
    QImage big = Filled(40, 40, KeyGreen);
    // One blue pixel in the last corner of the green picture shows later that the file's own
    // pixels were loaded, at their original size.
    big.setPixel(39, 39, kPureBlue);
    QVERIFY(big.save(folder.filePath("big.bmp"), "BMP"));
    QVERIFY(Filled(300, 300, kPureBlue).save(folder.filePath("huge.bmp"), "BMP"));
    QFile junk(folder.filePath("junk.bmp"));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not a bitmap at all");
    // Closing flushes the text to disk before the loader opens the file.
    junk.close();

    Settings settings;
    settings.BluePics[kMaster] =
        (absolute ? folder.filePath(blueMaster) : blueMaster).toStdString();
    PiecePictures pictures;
    pictures.LoadPiecePictures(settings, appDir);
    QCOMPARE(int(pictures.PieceSize()), expectedSize);
    // QImage compares size and contents, so the 40 x 40 file can never pass for the 32 x 32
    // built-in picture.
    QCOMPARE(pictures.picBlue(kMaster) == pictures.picDefaultBlue(kMaster), builtIn);
    if (!builtIn) {
        QCOMPARE(pictures.picBlue(kMaster).pixel(39, 39), kPureBlue);
    }
    // Only the Blue Master was configured: the other five stay built-in.
    QCOMPARE(pictures.picRed(kMaster), pictures.picDefaultRed(kMaster));
    // Holds in the 40-pixel rows too: PieceSize follows the larger picture, while the pictures
    // that were not configured still equal their defaults.
    QCOMPARE(pictures.picBlue(kPawn), pictures.picDefaultBlue(kPawn));
}

QTEST_MAIN(PiecePicturesTest)
#include "tst_PiecePictures.moc"
