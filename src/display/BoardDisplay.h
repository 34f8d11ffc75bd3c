// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The board and jail drawn into hidden buffers at the square size, then shown on the visible
// board and jail; zone marks painted on the visible board only.

#include "display/PictureBox.h"
#include "display/PiecePictures.h"
#include "engine/GameState.h"
#include "engine/Settings.h"

#include <QColor>
#include <QImage>

class QPainter;

#include <array>
#include <functional>
#include <vector>

namespace dorvash {

class BoardDisplay {
public:
    BoardDisplay(const Game& game, const Settings& settings, PictureBox& picDisplay,
                 PictureBox& picDisplayJail, QWidget& shape1);

    PiecePictures& Pictures() { return pictures_; }
    const PiecePictures& Pictures() const { return pictures_; }
    int16 PieceSize() const { return pictures_.PieceSize(); }

    // The side of a square on the screen in pixels, never below the picture size, and the
    // screen's device pixels per pixel; the buffers are drawn in device pixels. 0 follows the
    // picture size.
    void SetSquareSize(int square, double devicePixelRatio = 1.0);
    int SquareSize() const;
    // The side of a square in the buffers' pixels.
    int SquarePixels() const;

    // Runs between drawing the buffers and showing them: the window places its controls
    // around a board of the current size.
    std::function<void()> LayoutAroundBoard;
    // The colour the cleared jail shows around its pieces.
    QColor JailBackground = QColor(240, 240, 240);

    // The piece being animated (0 = none); a full redraw leaves it out.
    int16 AnimPiece = 0;

    // Draws and shows the whole board and jail.
    void DrawBoard();
    // As DrawBoard, painting only the squares whose piece changed since the last draw (and
    // the jail only when it changed); a whole redraw when anything else may have changed.
    void DrawChangedSquares();
    void ShowBoard();
    // Shows the board when only `changed` (buffer pixels) differs from what is on the screen.
    void ShowBoardPart(const QRect& changed);
    // Draws piece `i` into the board buffer with its top-left corner at (x, y).
    void DrawPiece(int16 i, int x, int y);
    // Paints square (column, row) of the visible board in the colour of `kind`'s zone, under
    // the piece on it, which keeps a ring of the square's own colour.
    void MarkZoneSquare(int16 column, int16 row, int16 kind);

    // Pixel position of a piece coordinate in the board buffer.
    int PixelOf(Fixed coordinate) const;

    // The animation restores squares through this and always draws its piece afterwards,
    // which makes the next redraw a whole one.
    QImage& picBoard() { return picBoard_; }
    const QImage& picBoard() const { return picBoard_; }
    const QImage& picJail() const { return picJail_; }
    PictureBox& picDisplay() { return picDisplay_; }
    PictureBox& picDisplayJail() { return picDisplayJail_; }

    // The picture of a side and kind as the board draws it: keyed once and scaled once to
    // the square size.
    const QImage& Drawn(int16 side, int16 kind);

private:
    // What the buffers show, to find the squares a redraw must paint.
    struct ShownPosition {
        // Every piece stands on a whole square of its own and no picture reaches beyond its
        // square: each square is then one picture on one colour.
        bool Valid = false;
        QRgb Dark = 0;
        QRgb Light = 0;
        QRgb Jail = 0;
        int Square = 0;
        std::array<qint64, 6> Pictures{};
        // The drawn picture on each square, plus one; 0 = empty.
        std::array<qint8, 64> Squares{};
        std::vector<qint8> JailSlots;
    };
    // The position as the buffers would show it; Valid is false when a piece stands between
    // squares, two share one, or a picture reaches beyond its square.
    ShownPosition PositionToShow();
    // Paints square (column, row, from 0) as `position` holds it, from the tiles.
    void PaintSquare(QPainter& painter, int column, int row, const ShownPosition& position);
    void DrawJail(const ShownPosition& position);
    void PrepareDrawnPictures();
    // The drawn picture `index` grown by its rim's width: where a zone leaves the square's
    // colour round a piece.
    const QImage& Ring(int index);
    // Each picture composed once onto the dark squares, the light ones and the jail: a square
    // with a piece is then one plain copy instead of a blend.
    void PrepareTiles(const ShownPosition& position);
    void PlaceShape1();

    const Game& game_;
    const Settings& settings_;
    PictureBox& picDisplay_;
    PictureBox& picDisplayJail_;
    QWidget& shape1_;
    PiecePictures pictures_;
    QImage picBoard_;
    QImage picJail_;
    int square_ = 0;
    double devicePixelRatio_ = 1.0;
    // Drawn pictures, Blue then Red, kinds 1..3, and what they were made from.
    std::array<QImage, 6> drawn_;
    std::array<qint64, 6> drawnFrom_{};
    int drawnSquare_ = 0;
    std::array<QImage, 6> rings_;
    std::array<qint64, 6> ringsFrom_{};
    enum Background { kOnDark, kOnLight, kOnJail };
    std::array<std::array<QImage, 3>, 6> tiles_;
    std::array<qint64, 6> tilesFrom_{};
    std::array<QRgb, 3> tileColours_{};
    ShownPosition shown_;
    // The board buffer holds shown_ exactly; an animation step breaks that.
    bool bufferMatches_ = false;
};

// The colours of a zone display: red for a Master's zone, yellow for an Officer's.
inline const QColor kZoneMasterColour(255, 0, 0);
inline const QColor kZoneOfficerColour(255, 255, 0);

} // namespace dorvash
