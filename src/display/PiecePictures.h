// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The six piece pictures, their built-in defaults and the square size derived from them.

#include "engine/GameState.h"
#include "engine/Settings.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <array>
#include <string>

namespace dorvash {

// Pure green: the one transparent colour of every piece picture.
inline constexpr QRgb KeyGreen = 0xFF00FF00;

// Side of a square and of a piece picture in pixels before any picture is loaded.
inline constexpr int16 kDefaultPieceSize = 32;

// Larger pictures are refused: the board buffers grow with the square size, and a huge
// picture named in a settings file must not exhaust memory.
inline constexpr int kMaxPictureSide = 256;

// A configured picture name resolved against the program directory when it is relative,
// that is when it holds neither ":" nor "//" and is not absolute.
QString PicturePath(const std::string& name, const std::string& appDir);

// One picture slot: a colour-keyed bitmap, a vector drawing, or both (the built-in pieces:
// the bitmap at its own size, the drawing at every other).
struct PieceArt {
    // At the picture's own size: the bitmap (RGB32 on KeyGreen) or the drawing rendered with
    // a transparent background (ARGB32 premultiplied).
    QImage Picture;
    // The drawing's SVG text; empty for a bitmap alone.
    QByteArray Vector;
    bool HasBitmap = false;
};

class PiecePictures {
public:
    // Starts with the built-in pictures in every slot.
    PiecePictures();

    // Fills the slots from the configured files, bitmaps or SVG drawings, each missing or
    // unreadable one from the built-in picture of its side and kind, then derives PieceSize
    // from the Blue Master.
    void LoadPiecePictures(const Settings& settings, const std::string& appDir);

    // The picture of a side and kind 1..3 (Blue for side 1, Red for any other side).
    const QImage& Picture(int16 side, int16 kind) const { return Art(side, kind).Picture; }
    const QImage& picBlue(int16 kind) const { return picBlue_.at(kind).Picture; }
    const QImage& picRed(int16 kind) const { return picRed_.at(kind).Picture; }
    const QImage& picDefaultBlue(int16 kind) const { return picDefaultBlue_.at(kind).Picture; }
    const QImage& picDefaultRed(int16 kind) const { return picDefaultRed_.at(kind).Picture; }

    // The picture as the board draws it for squares of `square` pixels: grown in proportion
    // to the Blue Master, transparent where the picture is, premultiplied ARGB32. A drawing
    // is rendered at that size; a bitmap is used as it is at its own size and smoothed when
    // scaled.
    QImage Drawn(int16 side, int16 kind, int square) const;

    int16 PieceSize() const { return PieceSize_; }

    static bool IsPieceKind(int16 kind) { return kind >= kMaster && kind <= kPawn; }

private:
    const PieceArt& Art(int16 side, int16 kind) const {
        return side == kBlue ? picBlue_.at(kind) : picRed_.at(kind);
    }

    std::array<PieceArt, 4> picBlue_;
    std::array<PieceArt, 4> picRed_;
    std::array<PieceArt, 4> picDefaultBlue_;
    std::array<PieceArt, 4> picDefaultRed_;
    int16 PieceSize_ = kDefaultPieceSize;
};

} // namespace dorvash
