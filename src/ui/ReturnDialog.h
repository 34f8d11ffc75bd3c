// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// frmReturn: asks the side to move whether its jailed Officer or its jailed Pawn comes back.
// The Officer's picture stands left, the Pawn's right; a click on one, or its key, is the
// answer. The choice cannot be skipped: Escape and the close button leave the dialog open.

#include "dialogs/Twips.h"
#include "display/PictureBox.h"
#include "engine/GameState.h"

#include <QDialog>
#include <QLabel>
#include <QRect>

namespace dorvash {

class frmReturn : public QDialog {
    Q_OBJECT
public:
    static constexpr int16 kChoicePawn = 1;
    static constexpr int16 kChoiceOfficer = 2;

    explicit frmReturn(QWidget* mainWindow);

    int16 PicSize() const { return PicSize_; }
    // Stores the piece picture size in pixels and lays the dialog out for it.
    void SetPicSize(int16 size);
    void SetSize();

    // 1 = Pawn, 2 = Officer, 0 = closed without a choice.
    int16 ReturnChoice() const { return ReturnChoice_; }

    // Control geometry in twips, as laid out.
    QRect OfficerTwips() const { return officer_; }
    QRect PawnTwips() const { return pawn_; }
    QRect LabelTwips() const { return label_; }
    QSize InnerTwips() const { return inner_; }

    PictureBox* picReturnOfficer;
    PictureBox* picReturnPawn;
    QLabel* Label1;
    // Around the picture that has the keyboard focus.
    SelectionOutline* shpFocus;

    // A return is owed: closing without a choice would silently pick one.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Places shpFocus around the focused picture, hides it when neither has the focus.
    void ShowFocus();
    void Form_Load(QWidget* mainWindow);
    void Choose(int16 choice);
    void ApplyGeometry();

    TwipScale scale_;
    int16 PicSize_ = 0;
    int16 ReturnChoice_ = 0;
    QRect officer_{300, 360, 495, 495};
    QRect pawn_{2820, 360, 495, 495};
    QRect label_{1080, 120, 1455, 975};
    QSize inner_{3645, 1230};
};

} // namespace dorvash
