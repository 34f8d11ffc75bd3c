#pragma once
// The six piece pictures, their built-in defaults and the square size derived from them.

#include "engine/GameState.h"
#include "engine/Settings.h"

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

class PiecePictures {
public:
    // Starts with the built-in pictures in every slot.
    PiecePictures();

    // Fills the slots from the configured files, each missing or unreadable one from the
    // built-in picture of its side and kind, then derives PieceSize from the Blue Master.
    void LoadPiecePictures(const Settings& settings, const std::string& appDir);

    // The picture of a side and kind 1..3 (Blue for side 1, Red for any other side).
    const QImage& Picture(int16 side, int16 kind) const;
    const QImage& picBlue(int16 kind) const { return picBlue_.at(kind); }
    const QImage& picRed(int16 kind) const { return picRed_.at(kind); }
    const QImage& picDefaultBlue(int16 kind) const { return picDefaultBlue_.at(kind); }
    const QImage& picDefaultRed(int16 kind) const { return picDefaultRed_.at(kind); }

    int16 PieceSize() const { return PieceSize_; }

    static bool IsPieceKind(int16 kind) { return kind >= kMaster && kind <= kPawn; }

private:
    std::array<QImage, 4> picBlue_;
    std::array<QImage, 4> picRed_;
    std::array<QImage, 4> picDefaultBlue_;
    std::array<QImage, 4> picDefaultRed_;
    int16 PieceSize_ = kDefaultPieceSize;
};

} // namespace dorvash
