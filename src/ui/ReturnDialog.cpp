// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ReturnDialog.h"

#include <QApplication>
#include <QFont>
#include <QShortcut>

namespace dorvash {

namespace {

// The first layout centres each picture in a cell this big.
constexpr int kCellWidth = 1080;
constexpr int kCellHeight = 1215;
constexpr int kMargin = 120;
// Pictures wider than this go to the second layout.
constexpr int kLargestCentredPicture = 1035;

QImage WhitePicture(int size) {
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

} // namespace

frmReturn::frmReturn(QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint),
      scale_(TwipScale::Of(*this)) {
    setObjectName(QStringLiteral("frmReturn"));
    setWindowTitle(QStringLiteral("Return Piece to Play"));
    setModal(true);

    picReturnOfficer = new PictureBox(this);
    picReturnOfficer->setObjectName(QStringLiteral("picReturnOfficer"));
    picReturnPawn = new PictureBox(this);
    picReturnPawn->setObjectName(QStringLiteral("picReturnPawn"));
    Label1 =
        new QLabel(QStringLiteral("Which piece returns? The Officer (O) or the Pawn (P)."), this);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont font = Label1->font();
    font.setPointSizeF(9.75);
    Label1->setFont(font);
    // The outline must exist before the event filters are installed below, because the filter
    // reaches ShowFocus, which uses it.
    shpFocus = new SelectionOutline(this, QColor(0, 120, 215));
    shpFocus->setObjectName(QStringLiteral("shpFocus"));
    // The outline overlaps the picture it surrounds, so clicks have to pass through it.
    shpFocus->setAttribute(Qt::WA_TransparentForMouseEvents);
    shpFocus->hide();
    for (PictureBox* picture : {picReturnOfficer, picReturnPawn}) {
        picture->setCursor(Qt::PointingHandCursor);
        picture->installEventFilter(this);
    }

    connect(picReturnOfficer, &PictureBox::MouseReleased, this, [this](Qt::MouseButton button) {
        if (button == Qt::LeftButton) {
            Choose(kChoiceOfficer);
        }
    });
    connect(picReturnPawn, &PictureBox::MouseReleased, this, [this](Qt::MouseButton button) {
        if (button == Qt::LeftButton) {
            Choose(kChoicePawn);
        }
    });

    // The keyboard: the focus starts on the Officer, Tab reaches the Pawn, Space or Enter
    // chooses, and O or P (with or without Alt) choose at once.
    const auto keys = [this](PictureBox* picture, int16 choice, const QString& name,
                             Qt::Key letter) {
        picture->setFocusPolicy(Qt::StrongFocus);
        picture->setAccessibleName(name);
        picture->setToolTip(QStringLiteral("%1 (%2)").arg(name, QKeySequence(letter).toString()));
        connect(picture, &PictureBox::KeyPressed, this, [this, choice](int key, bool, bool* taken) {
            *taken = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
            if (*taken) {
                Choose(choice);
            }
        });
        for (const QKeySequence& sequence :
             {QKeySequence(letter), QKeySequence(Qt::ALT | letter)}) {
            // Shortcuts owned by the dialog fire whichever of its widgets has the focus, while the
            // KeyPressed handler above needs its picture focused.
            auto* shortcut = new QShortcut(sequence, this);
            connect(shortcut, &QShortcut::activated, this, [this, choice] { Choose(choice); });
        }
    };
    keys(picReturnOfficer, kChoiceOfficer, QStringLiteral("Officer"), Qt::Key_O);
    keys(picReturnPawn, kChoicePawn, QStringLiteral("Pawn"), Qt::Key_P);
    setAccessibleName(windowTitle());
    setAccessibleDescription(Label1->text());
    // The dialog is not shown yet: Qt remembers this widget and gives it the focus when the window
    // becomes active, and the FocusIn event then brings up the outline.
    picReturnOfficer->setFocus();

    // Has to come before Form_Load, which centres the dialog by its width and height.
    ApplyGeometry();
    Form_Load(mainWindow);
}

// Centres the dialog on the main window's frame: with the frame at left 100 and 800 wide, a
// 243-pixel dialog goes to 100 + 557 / 2 = 378. Without a main window no position is set.
void frmReturn::Form_Load(QWidget* mainWindow) {
    if (mainWindow == nullptr) {
        return;
    }
    const QRect main = mainWindow->frameGeometry();
    move(main.left() + (main.width() - width()) / 2, main.top() + (main.height() - height()) / 2);
}

void frmReturn::SetPicSize(int16 size) {
    PicSize_ = size;
    SetSize();
}

// Turns the pixel size into twips and picks a layout: at 15 twips to a pixel, 69 pixels make 1035
// and stay centred in the cells, while 70 make 1050 and take the second layout.
void frmReturn::SetSize() {
    const int w = qRound(PicSize_ * scale_.X);
    const int h = qRound(PicSize_ * scale_.Y);
    officer_.setSize({w, h});
    pawn_.setSize({w, h});
    if (w <= kLargestCentredPicture) {
        // A 33-pixel picture is 495 twips wide, so dx is 585 / 2 = 292 and dy is 720 / 2 = 360.
        // The Pawn's cell begins at the label's right edge.
        const int dx = (kCellWidth - w) / 2;
        const int dy = (kCellHeight - h) / 2;
        officer_.moveTo(dx, dy);
        pawn_.moveTo(label_.left() + label_.width() + dx, dy);
    } else {
        officer_.moveTo(kMargin, kMargin);
        // The label moves before the Pawn, whose place is measured from it. For w = 1200 the label
        // starts at 1440, the Pawn at 1440 + 1455 + 120 = 3015, and the inner width becomes 4335.
        label_.moveTo(w + 2 * kMargin, kMargin);
        pawn_.moveTo(label_.left() + label_.width() + kMargin, kMargin);
        // Room for the Pawn's picture and a margin right of it and below the pictures.
        inner_ = QSize(w + pawn_.left() + kMargin, h + 2 * kMargin);
    }
    ApplyGeometry();
    picReturnOfficer->SetImage(WhitePicture(PicSize_));
    picReturnPawn->SetImage(WhitePicture(PicSize_));
}

// Converts the stored twips to pixels: at 15 twips to a pixel the default inner size of 3645 by
// 1230 gives a dialog of 243 by 82.
void frmReturn::ApplyGeometry() {
    const auto place = [this](QWidget* widget, const QRect& twips) {
        widget->setGeometry(scale_.PixelsX(twips.left()), scale_.PixelsY(twips.top()),
                            scale_.PixelsX(twips.width()), scale_.PixelsY(twips.height()));
    };
    place(picReturnOfficer, officer_);
    place(picReturnPawn, pawn_);
    place(Label1, label_);
    setFixedSize(scale_.PixelsX(inner_.width()), scale_.PixelsY(inner_.height()));
}

// QDialog brings both Escape and the close button here. Since the base version is not called, the
// dialog stays visible and its close event is ignored.
void frmReturn::reject() {
    QApplication::beep();
}

bool frmReturn::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut ||
        event->type() == QEvent::Move || event->type() == QEvent::Resize) {
        ShowFocus();
    }
    return QDialog::eventFilter(watched, event);
}

void frmReturn::ShowFocus() {
    PictureBox* focused = picReturnOfficer->hasFocus() ? picReturnOfficer
                          : picReturnPawn->hasFocus()  ? picReturnPawn
                                                       : nullptr;
    if (focused == nullptr) {
        shpFocus->setAttribute(Qt::WA_TransparentForMouseEvents);
        shpFocus->hide();
        return;
    }
    constexpr int kGap = 4;
    // Both widgets are children of the dialog, so their coordinates match: a 33-pixel picture at
    // (20, 24) gets a 41-pixel outline at (16, 20).
    shpFocus->setGeometry(focused->geometry().adjusted(-kGap, -kGap, kGap, kGap));
    shpFocus->show();
    shpFocus->raise();
}

// The answer is stored before accept, which ends the dialog and lets the caller read ReturnChoice.
void frmReturn::Choose(int16 choice) {
    ReturnChoice_ = choice;
    accept();
}

} // namespace dorvash
