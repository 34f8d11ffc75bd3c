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
constexpr int kFrameWidth = 2; // frame lines, in pixels

} // namespace

// Places the controls around a board of the current square size; positions in twips.
void frmMain::LayoutAroundBoard() {
    const int size = display_.SquareSize();
    const double tpx = scale_.X;
    const double tpy = scale_.Y;
    const double L = kBoardLeft;
    const double T = kBoardTop;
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

    const int column = scale_.PixelsX(L + W + kGap);
    for (QWidget* label :
         {static_cast<QWidget*>(lblLocalSide), static_cast<QWidget*>(Label1[1]),
          static_cast<QWidget*>(lblCurPlayer), static_cast<QWidget*>(Label1[0]),
          static_cast<QWidget*>(lblMoveStatus), static_cast<QWidget*>(lblMessage)}) {
        label->move(column, label->y());
    }
    for (QFrame* line : Line1) {
        line->setGeometry(Label1[0]->x(), line->y(), Label1[0]->width(), line->height());
    }

    picDisplayJail->setGeometry(scale_.PixelsX(L), scale_.PixelsY(T + H + kJailGap), 8 * size,
                                scale_.PixelsY(3 * size * tpx));

    const double s = qRound(size * tpx);
    const double sy = qRound(size * tpy);
    for (int n = 1; n <= 8; ++n) {
        lblGrid[7 + n]->move(scale_.PixelsX(L + (n - 1) * s + 0.4 * s), 0);
        lblGrid[n - 1]->move(scale_.PixelsX(kRowLabelLeft),
                             scale_.PixelsY(T + (n - 1) * sy + 0.4 * s));
    }

    lstHistory->move(Label1[1]->x() + Label1[1]->width() + scale_.PixelsX(kGap), lstHistory->y());
    lstHistory->resize(lstHistory->width(),
                       picDisplayJail->y() + picDisplayJail->height() - lstHistory->y());
    // The window never gets smaller than what shows everything at the picture size.
    const int pictures = display_.PieceSize();
    centralWidget()->setMinimumSize(scale_.PixelsX(design::kAroundBoardWidth) + 8 * pictures,
                                    scale_.PixelsY(design::kAroundBoardHeight) + 11 * pictures);
    GrowToFitControls();
    ShowLastMove();
    PlaceCursor();
}

int frmMain::FittingSquareSize() const {
    const int pictures = display_.PieceSize();
    int aroundWidth = design::kAroundBoardWidth;
    if (IsOn(settings_.History)) {
        aroundWidth += design::kGap + design::kStatusWidth;
    }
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
    if (!shown) {
        return;
    }
    lstHistory->move(Label1[1]->x() + Label1[1]->width() + scale_.PixelsX(kGap), lstHistory->y());
    lstHistory->resize(lstHistory->width(),
                       picDisplayJail->y() + picDisplayJail->height() - lstHistory->y());
    // A list switched on beyond the window's right edge would look like no list at all.
    GrowToFitControls();
    FitBoardToWindow();
}

void frmMain::ShowGridLabels() {
    const bool shown = IsOn(settings_.GridLabels);
    for (QLabel* label : lblGrid) {
        label->setVisible(shown);
    }
}

} // namespace dorvash
