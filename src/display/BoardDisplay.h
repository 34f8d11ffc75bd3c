#pragma once
// The board and jail drawn into hidden buffers at the piece size, then shown in one copy each
// on the visible board and jail; zone marks painted on the visible board only.

#include "display/PictureBox.h"
#include "display/PiecePictures.h"
#include "engine/GameState.h"
#include "engine/Settings.h"

#include <QColor>
#include <QImage>

#include <functional>

namespace dorvash {

class BoardDisplay {
public:
    BoardDisplay(const Game& game, const Settings& settings, PictureBox& picDisplay,
                 PictureBox& picDisplayJail, QWidget& shape1);

    PiecePictures& Pictures() { return pictures_; }
    const PiecePictures& Pictures() const { return pictures_; }
    int16 PieceSize() const { return pictures_.PieceSize(); }

    // Runs between drawing the buffers and showing them: the window places its controls
    // around a board of the current size.
    std::function<void()> LayoutAroundBoard;
    // The colour the cleared jail shows around its pieces.
    QColor JailBackground = QColor(240, 240, 240);

    // The piece being animated (0 = none); a full redraw leaves it out.
    int16 AnimPiece = 0;

    void DrawBoard();
    void ShowBoard();
    // Draws piece `i` into the board buffer with its top-left corner at (x, y).
    void DrawPiece(int16 i, int x, int y);
    // Paints square (column, row) of the visible board in the colour of `kind`'s zone.
    void MarkZoneSquare(int16 column, int16 row, int16 kind);

    // Pixel position of a piece coordinate in the board buffer.
    int PixelOf(Fixed coordinate) const;

    QImage& picBoard() { return picBoard_; }
    const QImage& picBoard() const { return picBoard_; }
    const QImage& picJail() const { return picJail_; }
    PictureBox& picDisplay() { return picDisplay_; }
    PictureBox& picDisplayJail() { return picDisplayJail_; }

private:
    const Game& game_;
    const Settings& settings_;
    PictureBox& picDisplay_;
    PictureBox& picDisplayJail_;
    QWidget& shape1_;
    PiecePictures pictures_;
    QImage picBoard_;
    QImage picJail_;
};

// The colours of a zone display: red for a Master's zone, yellow for an Officer's.
inline const QColor kZoneMasterColour(255, 0, 0);
inline const QColor kZoneOfficerColour(255, 255, 0);

} // namespace dorvash
