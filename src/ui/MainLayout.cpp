// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MainWindow.h"

#include "ui/MainDesign.h"

#include <QEvent>
#include <QMenuBar>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace dorvash {

namespace {

// Design positions in twips that the board's size does not change.
constexpr double kBoardLeft = 240;
constexpr double kBoardTop = 240;
constexpr double kGap = design::kGap;
constexpr double kJailGap = 120; // between the board and the jail
constexpr double kRowLabelLeft = 60;
constexpr double kHistoryTop = 180; // below the status column's top
constexpr int kFrameWidth = 2;      // frame lines, in pixels

// Room the board leaves to everything else across, in twips, with the history list or without.
int AroundBoardWidth(bool history) {
    return design::kAroundBoardWidth + (history ? design::kGap + design::kStatusWidth : 0);
}

// What the window's spare room goes to: the status column and the history list grow, at most
// to a quarter of the window each, and the rest centres the board.
struct SpareRoom {
    int Column = 0; // added to the width of each column
    int Left = 0;   // added to the left of the board
    int Top = 0;    // added above the board
};

// The room beyond what the board needs with the columns at their design widths.
SpareRoom ShareSpareRoom(QSize inner, QSize needed, int columns, int columnWidth) {
    SpareRoom room;
    const int across = std::max(0, inner.width() - needed.width());
    const int widest = std::max(0, inner.width() / 4 - columnWidth);
    room.Column = std::min(across / (columns + 1), widest);
    room.Left = (across - columns * room.Column) / 2;
    room.Top = std::max(0, inner.height() - needed.height()) / 2;
    return room;
}

} // namespace

void frmMain::LayoutAroundBoard() {
    // A window that grows for the controls, or a resize while they are placed, places them
    // anew for the new size.
    if (laying_) {
        layoutAgain_ = true;
        return;
    }
    laying_ = true;
    for (int pass = 0; pass < 3; ++pass) {
        layoutAgain_ = false;
        PlaceAroundBoard();
        GrowToFitControls();
        if (!layoutAgain_) {
            break;
        }
    }
    laying_ = false;
    ShowLastMove();
    PlaceCursor();
}

// Places the controls around a board of the current square size; design positions in twips,
// moved and widened by the window's spare room.
void frmMain::PlaceAroundBoard() {
    const int size = display_.SquareSize();
    const double tpx = scale_.X;
    const double tpy = scale_.Y;
    const bool history = IsOn(settings_.History);
    const int columnWidth = scale_.PixelsX(design::kStatusWidth);
    const int jailHeight = scale_.PixelsY(3 * size * tpx);
    const QSize needed(scale_.PixelsX(AroundBoardWidth(history)) + 8 * size,
                       scale_.PixelsY(design::kAroundBoardHeight) + 8 * size + jailHeight);
    const SpareRoom room =
        ShareSpareRoom(centralWidget()->size(), needed, history ? 2 : 1, columnWidth);
    const double L = kBoardLeft + room.Left * tpx;
    const double T = kBoardTop + room.Top * tpy;
    const double W = 8 * size * tpx;
    const double H = 8 * size * tpy;
    picDisplay->setGeometry(scale_.PixelsX(L), scale_.PixelsY(T), 8 * size, 8 * size);

    // A line of width w drawn through coordinate c covers c - w/2 .. c + w/2 - 1.
    const int left = scale_.PixelsX(L - kFrameWidth * tpx) - kFrameWidth / 2;
    const int right = scale_.PixelsX(L + W + kFrameWidth * tpx) - kFrameWidth / 2;
    const int top = scale_.PixelsY(T - kFrameWidth * tpy) - kFrameWidth / 2;
    const int bottom = scale_.PixelsY(T + H + kFrameWidth * tpx) - kFrameWidth / 2;
    linTop->setGeometry(left, top, right - left + kFrameWidth, kFrameWidth);
    linBottom->setGeometry(left, bottom, right - left + kFrameWidth, kFrameWidth);
    linLeft->setGeometry(left, scale_.PixelsY(T), kFrameWidth, 8 * size);
    linRight->setGeometry(right, scale_.PixelsY(T), kFrameWidth, 8 * size);

    picDisplayJail->setGeometry(scale_.PixelsX(L), scale_.PixelsY(T + H + kJailGap), 8 * size,
                                jailHeight);
    const int columnsTop = room.Top;
    const int columnsBottom = picDisplayJail->geometry().bottom() + 1;
    LayoutStatusColumn(scale_.PixelsX(L + W + kGap) + room.Left, columnsTop,
                       columnWidth + room.Column, columnsBottom);

    const double s = qRound(size * tpx);
    const double sy = qRound(size * tpy);
    for (int n = 1; n <= 8; ++n) {
        lblGrid[7 + n]->move(scale_.PixelsX(L + (n - 1) * s + 0.4 * s), columnsTop);
        lblGrid[n - 1]->move(scale_.PixelsX(kRowLabelLeft + room.Left * tpx),
                             scale_.PixelsY(T + (n - 1) * sy + 0.4 * s));
    }

    lstHistory->setGeometry(Label1[1]->x() + Label1[1]->width() + scale_.PixelsX(kGap),
                            columnsTop + scale_.PixelsY(kHistoryTop), columnWidth + room.Column,
                            columnsBottom - columnsTop - scale_.PixelsY(kHistoryTop));
    // The window never gets smaller than what shows everything at the picture size.
    const int pictures = display_.PieceSize();
    centralWidget()->setMinimumSize(scale_.PixelsX(AroundBoardWidth(history)) + 8 * pictures,
                                    scale_.PixelsY(design::kAroundBoardHeight) + 11 * pictures);
}

// The status column from `top` down to `bottom` (pixels): its labels at their design places,
// the message taking the rest.
void frmMain::LayoutStatusColumn(int left, int top, int width, int bottom) {
    struct Row {
        QWidget* Widget;
        int Top;    // twips below the column's top
        int Height; // twips; 0 = down to the bottom
    };
    const Row rows[] = {{lblLocalSide, 0, 240}, {Label1[1], 240, 255},  {lblCurPlayer, 540, 255},
                        {Line1[0], 900, 15},    {Label1[0], 1020, 255}, {lblMoveStatus, 1320, 255},
                        {Line1[1], 1680, 15},   {lblMessage, 1800, 0}};
    for (const Row& row : rows) {
        const int y = top + scale_.PixelsY(row.Top);
        const int height = row.Height > 0 ? scale_.PixelsY(row.Height) : bottom - y;
        row.Widget->setGeometry(left, y, width, std::max(height, 0));
    }
}

int frmMain::FittingSquareSize() const {
    const int pictures = display_.PieceSize();
    const int aroundWidth = AroundBoardWidth(IsOn(settings_.History));
    const QSize inner = centralWidget()->size();
    // Eight squares across; eight of the board and three of the jail down.
    int square = std::min((inner.width() - scale_.PixelsX(aroundWidth)) / 8,
                          (inner.height() - scale_.PixelsY(design::kAroundBoardHeight)) / 11);
    // On a screen of 1.5 device pixels to the pixel, a square of a whole number of device
    // pixels keeps every edge sharp.
    const double ratio = devicePixelRatioF();
    for (int crisp = square; crisp > pictures; --crisp) {
        const double device = crisp * ratio;
        if (std::abs(device - std::round(device)) < 0.01) {
            square = crisp;
            break;
        }
    }
    return std::max(square, pictures);
}

void frmMain::FitBoardToWindow() {
    if (fitting_) {
        return;
    }
    if (animation_.Running()) {
        fitPending_ = true;
        return;
    }
    const int square = FittingSquareSize();
    const double ratio = devicePixelRatioF();
    if (square == display_.SquareSize() &&
        display_.SquarePixels() == static_cast<int>(std::lround(square * ratio))) {
        // The same squares in a window of another size: the spare room moves the controls.
        LayoutAroundBoard();
        return;
    }
    fitting_ = true;
    display_.SetSquareSize(square, ratio);
    display_.DrawBoard();
    fitting_ = false;
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == centralWidget() && event->type() == QEvent::Resize) {
        FitBoardToWindow();
    }
    return QMainWindow::eventFilter(watched, event);
}

// Larger pictures push the status column, the jail and the history list outward; a window
// that stays at its old size would cut them off. It only ever grows, so a size the user chose
// that fits everything is kept.
void frmMain::GrowToFitControls() {
    const QRect used = centralWidget()->childrenRect(); // hidden controls do not count
    const QSize needed(used.right() + 1, used.bottom() + 1 + menuBar()->sizeHint().height());
    if (width() < needed.width() || height() < needed.height()) {
        resize(std::max(width(), needed.width()), std::max(height(), needed.height()));
    }
}

void frmMain::LayoutHistory() {
    const bool shown = IsOn(settings_.History);
    lstHistory->setVisible(shown);
    lstHistory->setEnabled(shown);
    // The squares may have to change with the list; else the columns share the room anew.
    FitBoardToWindow();
}

void frmMain::ShowGridLabels() {
    const bool shown = IsOn(settings_.GridLabels);
    for (QLabel* label : lblGrid) {
        label->setVisible(shown);
    }
}

} // namespace dorvash
