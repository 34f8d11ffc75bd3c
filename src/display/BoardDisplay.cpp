#include "display/BoardDisplay.h"

#include "display/TransparentDraw.h"
#include "engine/Fixed.h"

#include <QPainter>

#include <algorithm>

namespace dorvash {

namespace {

constexpr int kJailColumns = 8;
constexpr int kJailRows = 3;

// A buffer of the given size, reused when it already has it.
void Resize(QImage& image, int width, int height) {
    if (image.width() != width || image.height() != height) {
        image = QImage(width, height, QImage::Format_RGB32);
    }
}

// A square colour from the settings; a hand-edited file may hold parts outside 0..255, which
// QColor would turn into an invalid colour.
QColor SquareColour(int red, int green, int blue) {
    return QColor(std::clamp(red, 0, 255), std::clamp(green, 0, 255), std::clamp(blue, 0, 255));
}

} // namespace

BoardDisplay::BoardDisplay(const Game& game, const Settings& settings, PictureBox& picDisplay,
                           PictureBox& picDisplayJail, QWidget& shape1)
    : game_(game), settings_(settings), picDisplay_(picDisplay), picDisplayJail_(picDisplayJail),
      shape1_(shape1) {}

int BoardDisplay::PixelOf(Fixed coordinate) const {
    return static_cast<int>(
        RoundHalfEven((coordinate - ToFixed(1)) * pictures_.PieceSize(), kFixedScale));
}

void BoardDisplay::DrawBoard() {
    const int size = pictures_.PieceSize();
    Resize(picBoard_, 8 * size, 8 * size);
    Resize(picJail_, kJailColumns * size, kJailRows * size);
    picJail_.fill(JailBackground);

    const QColor dark =
        SquareColour(settings_.BoardBlackR, settings_.BoardBlackG, settings_.BoardBlackB);
    const QColor light =
        SquareColour(settings_.BoardWhiteR, settings_.BoardWhiteG, settings_.BoardWhiteB);
    {
        QPainter painter(&picBoard_);
        for (int y = 1; y <= 8; ++y) {
            for (int x = 1; x <= 8; ++x) {
                painter.fillRect((x - 1) * size, (y - 1) * size, size, size,
                                 (x % 2) == (y % 2) ? dark : light);
            }
        }
    }

    for (int16 i = 1; i <= kPieceSlots; ++i) {
        if (i == AnimPiece) {
            continue;
        }
        const PieceRec& piece = game_.Pieces[i];
        DrawPiece(i, PixelOf(piece.X), PixelOf(piece.Y));
    }

    for (int j = 1; j <= game_.JailCount(); ++j) {
        const PieceRec& piece = game_.Jail[j];
        if (PiecePictures::IsPieceKind(piece.Kind)) {
            DrawTransparent(picJail_, pictures_.Picture(piece.Side, piece.Kind),
                            ((j - 1) % kJailColumns) * size, ((j - 1) / kJailColumns) * size,
                            KeyGreen);
        }
    }

    if (LayoutAroundBoard) {
        LayoutAroundBoard();
    }
    ShowBoard();
}

void BoardDisplay::ShowBoard() {
    picDisplay_.SetImage(picBoard_);
    picDisplayJail_.SetImage(picJail_);
    const int size = pictures_.PieceSize();
    shape1_.setGeometry((game_.SelX - 1) * size, (game_.SelY - 1) * size, size, size);
}

void BoardDisplay::DrawPiece(int16 i, int x, int y) {
    if (i < 1 || i > kPieceSlots) {
        return;
    }
    const PieceRec& piece = game_.Pieces[i];
    if (!PiecePictures::IsPieceKind(piece.Kind)) {
        return;
    }
    DrawTransparent(picBoard_, pictures_.Picture(piece.Side, piece.Kind), x, y, KeyGreen);
}

void BoardDisplay::MarkZoneSquare(int16 column, int16 row, int16 kind) {
    QColor colour;
    if (kind == kMaster) {
        colour = kZoneMasterColour;
    } else if (kind == kOfficer) {
        colour = kZoneOfficerColour;
    } else {
        return;
    }
    QImage& image = picDisplay_.Image();
    const int w = static_cast<int>(RoundHalfEven(image.width(), 8));
    const int h = static_cast<int>(RoundHalfEven(image.height(), 8));
    {
        QPainter painter(&image);
        painter.fillRect((column - 1) * w, (row - 1) * h, w, h, colour);
    }
    picDisplay_.Refresh();
}

} // namespace dorvash
