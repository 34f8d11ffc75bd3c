// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/BoardDisplay.h"

#include "display/TransparentDraw.h"
#include "engine/Fixed.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace dorvash {

namespace {

// Draws the board and the jail into two off-screen images in device pixels and hands them to two
// picture boxes. Both redraw methods start from PositionToShow, which turns the game's pieces into
// 64 square codes and a list of jail slots, and decides whether each square can be copied from a
// ready-made tile or the pieces must be blended one by one. The last result is kept in shown_, so
// that the next redraw can paint only what differs. That shortcut holds only while bufferMatches_
// is true, and drawing a single piece straight into the buffer clears it.
constexpr int kJailColumns = 8;
constexpr int kJailRows = 3;

// A buffer of the given size, reused when it already has it.
void Resize(QImage& image, int width, int height) {
    // A new image starts with undefined pixels, so the callers must paint its whole area. The
    // QImage object itself stays in place, which matters because PictureBox::ShowBuffer keeps a
    // pointer to it.
    if (image.width() != width || image.height() != height) {
        image = QImage(width, height, QImage::Format_RGB32);
    }
}

// A square colour from the settings; a hand-edited file may hold parts outside 0..255, which
// QColor would turn into an invalid colour.
QColor SquareColour(int red, int green, int blue) {
    return QColor(std::clamp(red, 0, 255), std::clamp(green, 0, 255), std::clamp(blue, 0, 255));
}

// Blue for side 1, Red for any other side, as the pictures are chosen.
int DrawnIndex(int16 side, int16 kind) {
    // Gives 0..2 for Blue and 3..5 otherwise; with kMaster as 1, a Red piece of kind 3 gets 3 + 3
    // - 1 = 5. The kind is not checked here, so callers test it first or loop from kMaster to
    // kPawn.
    return (side == kBlue ? 0 : 3) + kind - kMaster;
}

} // namespace

BoardDisplay::BoardDisplay(const Game& game, const Settings& settings, PictureBox& picDisplay,
                           PictureBox& picDisplayJail, QWidget& shape1)
    : game_(game), settings_(settings), picDisplay_(picDisplay), picDisplayJail_(picDisplayJail),
      shape1_(shape1) {}

void BoardDisplay::SetSquareSize(int square, double devicePixelRatio) {
    square_ = square;
    // A ratio of zero or below would make squares without a size, so it falls back to 1. Nothing
    // is redrawn here; the new size shows with the next draw.
    devicePixelRatio_ = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
}

int BoardDisplay::SquareSize() const {
    return std::max<int>(square_, pictures_.PieceSize());
}

int BoardDisplay::SquarePixels() const {
    // With squares of 45 pixels and a ratio of 1.5, 67.5 is rounded to 68. All buffer coordinates
    // are built from this whole number, so squares meet without gaps.
    return static_cast<int>(std::lround(SquareSize() * devicePixelRatio_));
}

int BoardDisplay::PixelOf(Fixed coordinate) const {
    // Coordinates count from 1, so 1 lies at pixel 0. With 60-pixel squares, 2.25 gives 1.25 * 60
    // = 75; the scale is divided out last so that the fraction is not lost.
    return static_cast<int>(RoundHalfEven((coordinate - ToFixed(1)) * SquarePixels(), kFixedScale));
}

void BoardDisplay::PrepareDrawnPictures() {
    const int square = SquarePixels();
    for (int16 side : {kBlue, kRed}) {
        for (int16 kind = kMaster; kind <= kPawn; ++kind) {
            const QImage& picture = pictures_.Picture(side, kind);
            const int index = DrawnIndex(side, kind);
            // A picture is made again when the square size or the cache key of its source differs;
            // QImage gives an image a new key when its contents change.
            if (drawnSquare_ == square && drawnFrom_[index] == picture.cacheKey()) {
                continue;
            }
            drawn_[index] = pictures_.Drawn(side, kind, square);
            drawnFrom_[index] = picture.cacheKey();
        }
    }
    // Set only after the loop: set earlier, it would make the remaining pictures look current
    // while they still have the old size.
    drawnSquare_ = square;
}

const QImage& BoardDisplay::Drawn(int16 side, int16 kind) {
    PrepareDrawnPictures();
    return drawn_[DrawnIndex(side, kind)];
}

BoardDisplay::ShownPosition BoardDisplay::PositionToShow() {
    PrepareDrawnPictures();
    ShownPosition position;
    position.Valid = true;
    position.Dark =
        SquareColour(settings_.BoardBlackR, settings_.BoardBlackG, settings_.BoardBlackB).rgb();
    position.Light =
        SquareColour(settings_.BoardWhiteR, settings_.BoardWhiteG, settings_.BoardWhiteB).rgb();
    position.Jail = JailBackground.rgb();
    position.Square = SquarePixels();
    for (int index = 0; index < 6; ++index) {
        position.Pictures[index] = drawn_[index].cacheKey();
        // A tile would cut such a picture off at the square's edge. With a piece size of 40 and
        // squares of 40, a picture 48 wide stays 48 and reaches into the next square.
        if (drawn_[index].width() > position.Square || drawn_[index].height() > position.Square) {
            position.Valid = false;
        }
    }
    for (int16 i = 1; i <= kPieceSlots; ++i) {
        const PieceRec& piece = game_.Pieces[i];
        if (i == AnimPiece || !PiecePictures::IsPieceKind(piece.Kind)) {
            continue;
        }
        // A piece between squares belongs to no single entry of Squares, so the whole position
        // goes to the blending path.
        if (piece.X % kFixedScale != 0 || piece.Y % kFixedScale != 0) {
            position.Valid = false;
            continue;
        }
        const std::int64_t x = FixedToWhole(piece.X);
        const std::int64_t y = FixedToWhole(piece.Y);
        if (x < 1 || x > 8 || y < 1 || y > 8) {
            continue; // wholly outside the buffer: a captured piece
        }
        // Row by row from the top: x = 3, y = 2 gives 1 * 8 + 2 = 10.
        qint8& square = position.Squares[(y - 1) * 8 + (x - 1)];
        // One entry can hold only one picture, so two pieces on a square also need blending.
        if (square != 0) {
            position.Valid = false;
        }
        square = static_cast<qint8>(DrawnIndex(piece.Side, piece.Kind) + 1);
    }
    for (int j = 1; j <= game_.JailCount(); ++j) {
        // The game's jail counts from 1, JailSlots from 0. Slots hold the plain picture index with
        // -1 for none, unlike Squares, where the index is raised by one.
        const PieceRec& piece = game_.Jail[j];
        position.JailSlots.push_back(PiecePictures::IsPieceKind(piece.Kind)
                                         ? static_cast<qint8>(DrawnIndex(piece.Side, piece.Kind))
                                         : qint8{-1});
    }
    if (position.Valid) {
        PrepareTiles(position);
    }
    return position;
}

void BoardDisplay::PrepareTiles(const ShownPosition& position) {
    const std::array<QRgb, 3> colours{position.Dark, position.Light, position.Jail};
    const int size = position.Square;
    for (int index = 0; index < 6; ++index) {
        // The three tiles of a picture are made together, so the width of one stands for all. The
        // colours are compared with those of the previous call, which is why tileColours_ is
        // stored only after the loop.
        if (tilesFrom_[index] == drawn_[index].cacheKey() && tileColours_ == colours &&
            tiles_[index][kOnDark].width() == size) {
            continue;
        }
        for (int background = kOnDark; background <= kOnJail; ++background) {
            QImage tile(size, size, QImage::Format_RGB32);
            tile.fill(colours[background]);
            QPainter painter(&tile);
            painter.drawImage(0, 0, drawn_[index]);
            tiles_[index][background] = tile;
        }
        tilesFrom_[index] = drawn_[index].cacheKey();
    }
    tileColours_ = colours;
}

void BoardDisplay::PaintSquare(QPainter& painter, int column, int row,
                               const ShownPosition& position) {
    const int size = position.Square;
    // Counted from 0, the top-left square is dark; the loop over the dark squares in DrawBoard
    // follows the same pattern.
    const bool dark = (column % 2) == (row % 2);
    const qint8 piece = position.Squares[row * 8 + column];
    if (piece != 0) {
        painter.drawImage(column * size, row * size, tiles_[piece - 1][dark ? kOnDark : kOnLight]);
    } else {
        painter.fillRect(column * size, row * size, size, size,
                         QColor::fromRgb(dark ? position.Dark : position.Light));
    }
}

// Paints every cell of the jail. Tiles are used only for a Valid position, because PositionToShow
// skips PrepareTiles otherwise and they may be out of date; then the jail is cleared and the
// pictures are blended onto it. The tenth slot, j = 9, lands in the second column of the second
// row.
void BoardDisplay::DrawJail(const ShownPosition& position) {
    const int size = position.Square;
    Resize(picJail_, kJailColumns * size, kJailRows * size);
    QPainter painter(&picJail_);
    const int filled = int(position.JailSlots.size());
    if (!position.Valid) {
        painter.fillRect(picJail_.rect(), QColor::fromRgb(position.Jail));
    }
    // Tiles cover their whole cell, so each cell is written once; slots beyond the three
    // rows would fall outside the buffer.
    for (int j = 0; j < kJailColumns * kJailRows; ++j) {
        const int x = (j % kJailColumns) * size;
        const int y = (j / kJailColumns) * size;
        const qint8 slot = j < filled ? position.JailSlots[j] : qint8{-1};
        if (!position.Valid) {
            if (slot >= 0) {
                painter.drawImage(x, y, drawn_[slot]);
            }
        } else if (slot >= 0) {
            painter.drawImage(x, y, tiles_[slot][kOnJail]);
        } else {
            painter.fillRect(x, y, size, size, QColor::fromRgb(position.Jail));
        }
    }
}

void BoardDisplay::DrawBoard() {
    ShownPosition position = PositionToShow();
    const int size = position.Square;
    Resize(picBoard_, 8 * size, 8 * size);
    {
        // The inner block ends this painter before the layout callback runs and the buffer is
        // shown.
        QPainter painter(&picBoard_);
        if (position.Valid) {
            for (int row = 0; row < 8; ++row) {
                for (int column = 0; column < 8; ++column) {
                    PaintSquare(painter, column, row, position);
                }
            }
        } else {
            // Pieces between squares, on one another or beyond their squares: the light
            // colour everywhere, the dark squares over it, then each piece blended on top.
            painter.fillRect(picBoard_.rect(), QColor::fromRgb(position.Light));
            for (int row = 0; row < 8; ++row) {
                for (int column = row % 2; column < 8; column += 2) {
                    painter.fillRect(column * size, row * size, size, size,
                                     QColor::fromRgb(position.Dark));
                }
            }
            for (int16 i = 1; i <= kPieceSlots; ++i) {
                const PieceRec& piece = game_.Pieces[i];
                if (i == AnimPiece || !PiecePictures::IsPieceKind(piece.Kind)) {
                    continue;
                }
                // Pieces are drawn in slot order, so where two overlap the higher slot lies on
                // top.
                painter.drawImage(PixelOf(piece.X), PixelOf(piece.Y),
                                  drawn_[DrawnIndex(piece.Side, piece.Kind)]);
            }
        }
    }
    DrawJail(position);
    // During an animation the moving piece is missing from the buffer, so the next
    // DrawChangedSquares must not build on it.
    bufferMatches_ = AnimPiece == 0;
    shown_ = std::move(position);

    if (LayoutAroundBoard) {
        LayoutAroundBoard();
    }
    ShowBoard();
}

void BoardDisplay::DrawChangedSquares() {
    ShownPosition position = PositionToShow();
    // Squares describes a position fully only when it is Valid, so both must be. It holds picture
    // indices, not pictures, so the cache keys are compared too.
    const bool same = bufferMatches_ && position.Valid && shown_.Valid &&
                      position.Dark == shown_.Dark && position.Light == shown_.Light &&
                      position.Jail == shown_.Jail && position.Square == shown_.Square &&
                      position.Pictures == shown_.Pictures &&
                      picBoard_.width() == 8 * position.Square;
    if (!same) {
        DrawBoard();
        return;
    }
    const int size = position.Square;
    QRect changed;
    {
        QPainter painter(&picBoard_);
        for (int row = 0; row < 8; ++row) {
            for (int column = 0; column < 8; ++column) {
                if (position.Squares[row * 8 + column] != shown_.Squares[row * 8 + column]) {
                    PaintSquare(painter, column, row, position);
                    // Grows to one rectangle round all the changes: with 60-pixel squares, changes
                    // at column 1, row 1 and column 3, row 2 give 180 by 120 pixels from (60, 60).
                    changed |= QRect(column * size, row * size, size, size);
                }
            }
        }
    }
    const bool jailChanged = position.JailSlots != shown_.JailSlots;
    if (jailChanged) {
        DrawJail(position);
    }
    shown_ = std::move(position);
    picDisplay_.ShowBufferPart(picBoard_, changed);
    if (jailChanged) {
        picDisplayJail_.ShowBuffer(picJail_);
    } else {
        // An empty rectangle repaints nothing while the box still shows this buffer, but brings
        // the buffer back if the box had turned to an image of its own.
        picDisplayJail_.ShowBufferPart(picJail_, QRect());
    }
    PlaceShape1();
}

void BoardDisplay::ShowBoard() {
    picDisplay_.ShowBuffer(picBoard_);
    picDisplayJail_.ShowBuffer(picJail_);
    PlaceShape1();
}

void BoardDisplay::ShowBoardPart(const QRect& changed) {
    picDisplay_.ShowBufferPart(picBoard_, changed);
    picDisplayJail_.ShowBufferPart(picJail_, QRect());
    PlaceShape1();
}

void BoardDisplay::PlaceShape1() {
    const int size = SquareSize();
    // Widgets are placed in logical pixels, hence SquareSize and not SquarePixels. The selection
    // counts from 1, so SelX = 3 with squares of 60 starts at 120.
    shape1_.setGeometry((game_.SelX - 1) * size, (game_.SelY - 1) * size, size, size);
}

// Blends the piece over whatever the buffer holds and erases nothing, so the caller must restore
// the old place first. A slot out of range or without a piece is ignored.
void BoardDisplay::DrawPiece(int16 i, int x, int y) {
    if (i < 1 || i > kPieceSlots) {
        return;
    }
    const PieceRec& piece = game_.Pieces[i];
    if (!PiecePictures::IsPieceKind(piece.Kind)) {
        return;
    }
    bufferMatches_ = false;
    QPainter painter(&picBoard_);
    painter.drawImage(x, y, Drawn(piece.Side, piece.Kind));
}

} // namespace dorvash
