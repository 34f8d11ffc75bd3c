// SPDX-License-Identifier: GPL-3.0-or-later
// The options dialog's check boxes and its colour, font, sound and picture buttons.

#include "ui/options/frmClientOptions.h"

#include "ui/Text.h"
#include "ui/options/OptionValues.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>

namespace dorvash {

namespace {

// Empty when the file can be read, else why not.
QString ReadFailure(const QString& path) {
    // Really opening the file tests the access rights as well as its existence; QFile closes it
    // again when it goes out of scope.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return file.errorString();
    }
    return {};
}

// Also refuses files that exist but hold no picture the board could draw.
QString PictureFailure(const QString& path) {
    // Asked first, so that a missing or locked file is reported with the file system's reason and
    // not as a bad picture.
    QString failure = ReadFailure(path);
    if (!failure.isEmpty()) {
        return failure;
    }
    QImageReader reader(path);
    if (!reader.canRead()) {
        return QStringLiteral("This file does not hold a picture that can be shown (%1).")
            .arg(reader.errorString());
    }
    return {};
}

} // namespace

// A checked box is stored as -1 and a clear one as 0. Only the dialog's copy changes here;
// CopyBackPlayOptions carries it to the settings after OK.
void frmClientOptions::chkPlayOptions_Click(int i) {
    PlayOptions_[static_cast<std::size_t>(i)] =
        chkPlayOptions[static_cast<std::size_t>(i)]->isChecked() ? -1 : 0;
}

void frmClientOptions::chkMoreOptions_Click(int i) {
    MoreOptions_[static_cast<std::size_t>(i)] =
        chkMoreOptions[static_cast<std::size_t>(i)]->isChecked() ? -1 : 0;
}

void frmClientOptions::chkSounds_Click(int i) {
    PlaySounds_[static_cast<std::size_t>(i)] =
        chkSounds[static_cast<std::size_t>(i)]->isChecked() ? -1 : 0;
}

void frmClientOptions::btnChange_Click(int i) {
    const auto chosen = Dialogs_.ChooseColour(this, ColourFromValue(SampleColor(i)));
    // An empty answer and an invalid colour both leave the slot and its sample as they were.
    if (!chosen || !chosen->isValid()) {
        return;
    }
    SampleColor_[static_cast<std::size_t>(i)] = ValueFromColour(*chosen);
    ShowSampleColour(i);
}

void frmClientOptions::btnBoardColour_Click(int i) {
    const auto chosen = Dialogs_.ChooseColour(this, ColourFromValue(BoardColour(i)));
    if (!chosen || !chosen->isValid()) {
        return;
    }
    // Held as one packed number; CopyBackPlayOptions later splits it into the three parts of the
    // setting.
    BoardColour_[static_cast<std::size_t>(i)] = ValueFromColour(*chosen);
    ShowBoardColour(i);
}

void frmClientOptions::btnChangeFont_Click(int i) {
    const auto slot = static_cast<std::size_t>(i);
    QFont preset(Qs(SampleFontName_[slot]));
    // QFont accepts only sizes above zero, so a stored 0 or negative size leaves the preset at its
    // default size.
    if (SampleFontSize_[slot] >= 1) {
        preset.setPointSize(SampleFontSize_[slot]);
    }
    const auto chosen = Dialogs_.ChooseFont(this, preset);
    if (!chosen) {
        return;
    }
    SampleFontName_[slot] = Latin1(chosen->family());
    // A font given only in pixels has no point size to keep; the old size stays.
    if (const std::int16_t size = WholePointSize(chosen->pointSizeF()); size >= 1) {
        SampleFontSize_[slot] = size;
    }
    ShowSampleFont(i);
    // Slot 0 is the transcript font, so the transcript samples have to be shown again too; the
    // other slots do not touch them.
    if (i == 0) {
        ShowTranscriptSamples();
    }
}

void frmClientOptions::btnChangeSound_Click(int i) {
    const auto slot = static_cast<std::size_t>(i);
    // Naming a file that is not there is how a sound goes back to the beep.
    const auto chosen =
        AskForFile(QStringLiteral("Specify Sound File"), QStringLiteral("WAV files (*.WAV *.wav)"),
                   QString(), Sounds_[slot]);
    if (!chosen) {
        return;
    }
    const QString path = *chosen;
    // Also true for a folder or an empty path, which therefore clear the sound as a missing file
    // does.
    if (!QFileInfo(path).isFile()) {
        Sounds_[slot].clear();
    } else if (const QString failure = ReadFailure(path); !failure.isEmpty()) {
        // The early return keeps the previous sound: a file that exists but cannot be read neither
        // replaces nor clears it.
        ReportUnreadable(path, failure);
        return;
    } else {
        Sounds_[slot] = PathBytes(path);
    }
    ShowSound(i);
}

void frmClientOptions::btnChangePic_Click(Side side, int i) {
    auto& pictures = side == Side::Blue ? BluePics_ : RedPics_;
    auto& boxes = side == Side::Blue ? txtBluePicture : txtRedPicture;
    const auto slot = static_cast<std::size_t>(i);
    const auto chosen = AskForFile(QStringLiteral("Specify Picture File"),
                                   QStringLiteral("Pictures (*.BMP *.bmp *.SVG *.svg)"),
                                   SchemeFolder(), pictures[slot]);
    if (!chosen) {
        return;
    }
    // Stays in force when the chosen path is not an existing file, so such a choice has the same
    // result as btnClearPic_Click.
    std::string picture = "[none]";
    const QString path = *chosen;
    if (QFileInfo(path).isFile()) {
        if (const QString failure = PictureFailure(path); !failure.isEmpty()) {
            ReportUnreadable(path, failure);
            return;
        }
        // Converted to the stored form before the comparison below, which is made against a value
        // in that form.
        picture = PathBytes(StoredPicturePath(path, PathQs(AppDir_)));
    }
    // Choosing the picture already in the slot changes nothing, so the scheme keeps its name.
    if (picture != pictures[slot]) {
        // The pictures no longer match any scheme.
        PictureScheme_ = "[none]";
        ShowPictureScheme();
    }
    pictures[slot] = picture;
    ShowPath(boxes[slot], PathQs(picture));
}

void frmClientOptions::btnClearPic_Click(Side side, int i) {
    auto& pictures = side == Side::Blue ? BluePics_ : RedPics_;
    auto& boxes = side == Side::Blue ? txtBluePicture : txtRedPicture;
    const auto slot = static_cast<std::size_t>(i);
    // Clearing a slot that is already empty must not detach the scheme, hence the test before the
    // assignment.
    if (pictures[slot] != "[none]") {
        PictureScheme_ = "[none]";
        ShowPictureScheme();
    }
    pictures[slot] = "[none]";
    ShowPath(boxes[slot], PathQs(pictures[slot]));
}

void frmClientOptions::ReportUnreadable(const QString& path, const QString& reason) {
    // The two-argument arg fills both places in one pass, so a path that itself contains "%2" is
    // shown unchanged.
    Dialogs_.MessageBox(this, QStringLiteral("%1\n%2").arg(path, reason),
                        DialogService::Buttons::Ok, DialogService::Icon::Critical);
}

} // namespace dorvash
