// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/PiecePictures.h"

#include "display/Resources.h"
#include "display/TransparentDraw.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace dorvash {

namespace {

// A drawing file larger than this is refused before it is parsed.
constexpr qint64 kMaxVectorBytes = 4 * 1024 * 1024;

// Every drawing routine works on 32-bit pixels so that the key test is one comparison.
QImage AsPixels(const QImage& image) {
    // Any alpha channel is dropped here, so a bitmap gets its transparency from the key colour
    // alone.
    return image.convertToFormat(QImage::Format_RGB32);
}

// The drawing rendered at `size` on a transparent background, or a null image.
QImage RenderVector(const QByteArray& svg, QSize size) {
    QSvgRenderer renderer(svg);
    if (!renderer.isValid() || size.isEmpty()) {
        return {};
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new image has undefined pixels, which would show wherever the drawing leaves gaps.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The drawing is stretched to fill the whole target, whatever its own proportions.
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

// A drawing whose own size is a usable piece picture, rendered at that size; else empty.
PieceArt VectorArt(const QByteArray& svg) {
    const QSvgRenderer renderer(svg);
    const QSize size = renderer.defaultSize();
    if (!renderer.isValid() || size.isEmpty() || size.width() > kMaxPictureSide ||
        size.height() > kMaxPictureSide) {
        return {};
    }
    PieceArt art;
    art.Vector = svg;
    // The rendering at the drawing's own size also serves as the measure from which Drawn scales.
    art.Picture = RenderVector(svg, size);
    return art;
}

// Side "blue" and kind 1 read :/pieces/blue1.svg and :/pieces/blue1.bmp. Without the drawing,
// Vector stays empty and Drawn scales the bitmap instead.
PieceArt BuiltIn(const char* side, int kind) {
    const QString name = QStringLiteral(":/pieces/%1%2").arg(QLatin1String(side)).arg(kind);
    QFile vector(name + QStringLiteral(".svg"));
    PieceArt art;
    if (vector.open(QIODevice::ReadOnly)) {
        art.Vector = vector.readAll();
    }
    art.Picture = AsPixels(QImage(name + QStringLiteral(".bmp")));
    art.HasBitmap = true;
    return art;
}

bool IsVectorFile(const QFileInfo& info) {
    // Lower case first, so that a file ending in .SVG counts as a drawing too.
    const QString suffix = info.suffix().toLower();
    return suffix == QLatin1String("svg");
}

// The picture in a configured file; Picture is null when it cannot serve.
PieceArt LoadFile(const std::string& name, const std::string& appDir) {
    const QString path = PicturePath(name, appDir);
    const QFileInfo info(path);
    // A missing file or a directory ends here with a null Picture, which makes LoadPiecePictures
    // use the built-in one.
    if (!info.isFile()) {
        return {};
    }
    if (IsVectorFile(info)) {
        QFile file(path);
        if (info.size() > kMaxVectorBytes || !file.open(QIODevice::ReadOnly)) {
            return {};
        }
        return VectorArt(file.readAll());
    }
    QImage image(path);
    if (image.isNull() || image.width() > kMaxPictureSide || image.height() > kMaxPictureSide) {
        return {};
    }
    PieceArt art;
    art.Picture = AsPixels(image);
    art.HasBitmap = true;
    return art;
}

} // namespace

QString PicturePath(const std::string& name, const std::string& appDir) {
    const QString file = QFile::decodeName(QByteArray::fromStdString(name));
    // A colon, as in a drive letter or resource path, or a double slash marks a name that is used
    // as it stands.
    const bool relative = !file.contains(QLatin1Char(':')) && !file.contains(QLatin1String("//")) &&
                          !QDir::isAbsolutePath(file);
    if (relative) {
        // No separator is added, so appDir must end with one: "/opt/game/" and "pics/a.bmp" give
        // "/opt/game/pics/a.bmp".
        return QFile::decodeName(QByteArray::fromStdString(appDir)) + file;
    }
    return file;
}

PiecePictures::PiecePictures() {
    // Must come before BuiltIn, which reads from the resources.
    InitResources();
    for (int16 kind = kMaster; kind <= kPawn; ++kind) {
        picDefaultBlue_[kind] = BuiltIn("blue", kind);
        picDefaultRed_[kind] = BuiltIn("red", kind);
    }
    picBlue_ = picDefaultBlue_;
    picRed_ = picDefaultRed_;
    PieceSize_ = static_cast<int16>(picBlue_[kMaster].Picture.width());
}

void PiecePictures::LoadPiecePictures(const Settings& settings, const std::string& appDir) {
    for (int16 kind = kMaster; kind <= kPawn; ++kind) {
        PieceArt blue = LoadFile(settings.BluePics[kind], appDir);
        // Each picture falls back on its own, so one bad file does not affect the others. A copied
        // QImage keeps its cache key, so BoardDisplay does not take an unchanged default for a new
        // picture.
        picBlue_[kind] = blue.Picture.isNull() ? picDefaultBlue_[kind] : std::move(blue);
        PieceArt red = LoadFile(settings.RedPics[kind], appDir);
        picRed_[kind] = red.Picture.isNull() ? picDefaultRed_[kind] : std::move(red);
    }
    // The width of the Blue Master's picture is the measure for all the others, so it is read
    // again after loading.
    PieceSize_ = static_cast<int16>(picBlue_[kMaster].Picture.width());
}

QImage PiecePictures::Drawn(int16 side, int16 kind, int square) const {
    const PieceArt& art = Art(side, kind);
    const QImage& picture = art.Picture;
    // Every picture grows with the square, so sizes keep their proportions.
    const double factor = double(square) / PieceSize_;
    // At least one pixel each way, since an image without a size could not be drawn.
    const QSize size(std::max(1, int(std::lround(picture.width() * factor))),
                     std::max(1, int(std::lround(picture.height() * factor))));
    if (!art.HasBitmap) {
        // At its own size the ready rendering is reused; should rendering fail, that picture is
        // scaled instead.
        const QImage rendered = size == picture.size() ? picture : RenderVector(art.Vector, size);
        return rendered.isNull() ? picture.scaled(size) : rendered;
    }
    // The key colour is removed before any scaling: smoothing first would mix it into the edge
    // pixels, which would then no longer match it exactly.
    const QImage keyed = KeyedPicture(picture, KeyGreen);
    if (size == picture.size()) {
        return keyed;
    }
    // At any other size a drawing is sharper than a scaled bitmap, so it is tried first.
    if (!art.Vector.isEmpty()) {
        if (QImage rendered = RenderVector(art.Vector, size); !rendered.isNull()) {
            return rendered;
        }
    }
    return keyed.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace dorvash
