// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/options/frmClientOptions.h"

#include "dialogs/Twips.h"
#include "ui/Text.h"
#include "ui/options/OptionValues.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>

#include <utility>

namespace dorvash {

namespace {

// Indexed properties ignore table outside their range instead of reading past the table.
template <typename T, std::size_t N> T SlotValue(const std::array<T, N>& table, int i) {
    // An index outside the table yields T{}: 0 for numbers and flags, an empty string for names
    // and paths.
    return i >= 0 && static_cast<std::size_t>(i) < N ? table[static_cast<std::size_t>(i)] : T{};
}

template <typename T, std::size_t N> void SetSlot(std::array<T, N>& table, int i, T value) {
    if (i >= 0 && static_cast<std::size_t>(i) < N) {
        table[static_cast<std::size_t>(i)] = std::move(value);
    }
}

} // namespace

frmClientOptions::frmClientOptions(DialogService& dialogs, std::string appDir, QWidget* parent)
    : QDialog(parent), Dialogs_(dialogs), AppDir_(std::move(appDir)) {
    setObjectName(QStringLiteral("frmClientOptions"));
    // Must come before BuildWindow, so that widgets placed through PlaceTwips use this screen's
    // scale and not the member's default of 15.
    TwipsPerPixel_ = dorvash::TwipsPerPixel(this);
    BuildWindow();
}

int frmClientOptions::TwipsToPixels(int twips) const {
    return dorvash::TwipsToPixels(twips, TwipsPerPixel_);
}

void frmClientOptions::PlaceTwips(QWidget* widget, int left, int top, int width, int height) const {
    widget->setGeometry(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width),
                        TwipsToPixels(height));
}

std::string frmClientOptions::SampleFontName(int i) const {
    return SlotValue(SampleFontName_, i);
}
void frmClientOptions::SetSampleFontName(int i, const std::string& name) {
    SetSlot(SampleFontName_, i, name);
}
std::int16_t frmClientOptions::SampleFontSize(int i) const {
    return SlotValue(SampleFontSize_, i);
}
void frmClientOptions::SetSampleFontSize(int i, std::int16_t size) {
    SetSlot(SampleFontSize_, i, size);
}
std::int32_t frmClientOptions::SampleColor(int i) const {
    return SlotValue(SampleColor_, i);
}
void frmClientOptions::SetSampleColor(int i, std::int32_t colour) {
    SetSlot(SampleColor_, i, colour);
}
std::int16_t frmClientOptions::MoreOptions(int i) const {
    return SlotValue(MoreOptions_, i);
}
void frmClientOptions::SetMoreOptions(int i, std::int16_t flag) {
    SetSlot(MoreOptions_, i, flag);
}
std::int32_t frmClientOptions::BoardColour(int i) const {
    return SlotValue(BoardColour_, i);
}
void frmClientOptions::SetBoardColour(int i, std::int32_t colour) {
    SetSlot(BoardColour_, i, colour);
}

std::int16_t frmClientOptions::PlayOptions(int i) const {
    return SlotValue(PlayOptions_, i);
}
void frmClientOptions::SetPlayOptions(int i, std::int16_t flag) {
    SetSlot(PlayOptions_, i, flag);
}
std::int16_t frmClientOptions::PlaySounds(int i) const {
    return SlotValue(PlaySounds_, i);
}
void frmClientOptions::SetPlaySounds(int i, std::int16_t flag) {
    SetSlot(PlaySounds_, i, flag);
}
std::string frmClientOptions::Sounds(int i) const {
    return SlotValue(Sounds_, i);
}
void frmClientOptions::SetSounds(int i, const std::string& file) {
    SetSlot(Sounds_, i, file);
}
std::string frmClientOptions::BluePics(int i) const {
    return SlotValue(BluePics_, i);
}
void frmClientOptions::SetBluePics(int i, const std::string& file) {
    SetSlot(BluePics_, i, file);
}
std::string frmClientOptions::RedPics(int i) const {
    return SlotValue(RedPics_, i);
}
void frmClientOptions::SetRedPics(int i, const std::string& file) {
    SetSlot(RedPics_, i, file);
}

// Copies the property values into the controls and returns to the first page. Canceled_ starts out
// true, so a dialog closed by any way other than OK counts as cancelled.
void frmClientOptions::Form_Load() {
    Canceled_ = true;
    CurrentPage_ = 0;
    // Only -1 ticks a box: a flag of 1 still counts as on elsewhere, but shows empty here and
    // is handed back unchanged unless the box is clicked.
    for (int i = 0; i < 5; ++i) {
        // Keeps setChecked from emitting signals, so filling a box is not taken for a click. The
        // blocker ends with each pass, and the box then signals normally again.
        const QSignalBlocker quiet(chkPlayOptions[i]);
        chkPlayOptions[i]->setChecked(PlayOptions_[i] == -1);
    }
    {
        const QSignalBlocker quiet(chkSounds[0]);
        chkSounds[0]->setChecked(PlaySounds_[0] == -1);
    }
    for (std::size_t i = 0; i < chkMoreOptions.size(); ++i) {
        const QSignalBlocker quiet(chkMoreOptions[i]);
        chkMoreOptions[i]->setChecked(MoreOptions_[i] == -1);
    }
    for (int i = 0; i < 2; ++i) {
        ShowBoardColour(i);
    }
    for (int i = 0; i < 3; ++i) {
        ShowSound(i);
        ShowSampleFont(i);
    }
    ShowTranscriptSamples();
    for (int j = 0; j < 4; ++j) {
        ShowSampleColour(j);
    }
    // The scheme file is not read here. The pictures shown are the ones the caller set, even if
    // they differ from those in the named scheme.
    ShowPictureScheme();
    ShowPictures();
    ListSchemes();
    // A dialog loaded again may still show another page.
    for (QGroupBox* frame : fraOptions) {
        frame->hide();
        frame->setEnabled(false);
    }
    // The page is switched by the direct call below. Relying on the signal would not do, since
    // setting index 0 when it is already 0 emits nothing.
    const QSignalBlocker quiet(cmbOptions);
    cmbOptions->setCurrentIndex(0);
    cmbOptions_Click();
}

// CurrentPage_ remembers which frame is showing, so that frame can be hidden before the new one is
// placed. It must always be a valid index into fraOptions.
void frmClientOptions::cmbOptions_Click() {
    QGroupBox* old = fraOptions[static_cast<std::size_t>(CurrentPage_)];
    old->hide();
    old->setEnabled(false);
    const int page = cmbOptions->currentIndex();
    // With nothing selected the index is -1: no page is shown, and CurrentPage_ keeps its last
    // valid value for the next call.
    if (page < 0 || page >= static_cast<int>(fraOptions.size())) {
        return;
    }
    QGroupBox* frame = fraOptions[static_cast<std::size_t>(page)];
    // All pages share one spot. At 15 twips to the pixel it is 333 by 333 pixels at (4, 40).
    PlaceTwips(frame, 60, 600, 4995, 4995);
    CurrentPage_ = page;
    frame->setEnabled(true);
    frame->show();
    // The scheme list lies outside the page frames, so it has to be shown and hidden separately;
    // index 3 is the picture page.
    lblSchemes->setVisible(page == 3);
    lstSchemes->setVisible(page == 3);
}

void frmClientOptions::ShowSampleFont(int i) {
    QLineEdit* box = txtSampleFont[static_cast<std::size_t>(i)];
    const std::string& name = SampleFontName_[static_cast<std::size_t>(i)];
    const std::int16_t size = SampleFontSize_[static_cast<std::size_t>(i)];
    if (name.empty() || size < 1) {
        return; // keeps its design font and text
    }
    QFont font(Qs(name));
    font.setPointSize(size);
    box->setFont(font);
    // Size 12 and name "Arial" give "12pt Arial". The name is filled in last, so a percent sign in
    // it is not taken for a placeholder.
    box->setText(QStringLiteral("%1pt %2").arg(size).arg(Qs(name)));
}

// Starts from the font the sample already has, so a missing name or a size below 1 leaves just
// that part unchanged. ShowSampleFont, in contrast, needs both and otherwise does nothing.
void frmClientOptions::ShowTranscriptSamples() {
    QFont font = txtSample[0]->font();
    if (!SampleFontName_[0].empty()) {
        font.setFamily(Qs(SampleFontName_[0]));
    }
    if (SampleFontSize_[0] >= 1) {
        font.setPointSize(SampleFontSize_[0]);
    }
    for (QLineEdit* box : txtSample) {
        box->setFont(font);
    }
}

void frmClientOptions::ShowSampleColour(int j) {
    QLineEdit* box = txtSample[static_cast<std::size_t>(j)];
    QPalette palette = box->palette();
    // The colour goes to the text of the sample line; ShowBoardColour instead paints the
    // background, as its box serves as a swatch.
    palette.setColor(QPalette::Text, ColourFromValue(SampleColor_[static_cast<std::size_t>(j)]));
    box->setPalette(palette);
}

void frmClientOptions::ShowBoardColour(int i) {
    QLineEdit* box = txtBoardColour[static_cast<std::size_t>(i)];
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, ColourFromValue(BoardColour_[static_cast<std::size_t>(i)]));
    box->setPalette(palette);
}

void frmClientOptions::ShowSound(int i) {
    const std::string& sound = Sounds_[static_cast<std::size_t>(i)];
    ShowPath(txtSound[static_cast<std::size_t>(i)],
             sound.empty() ? QStringLiteral("<beep>") : PathQs(sound));
}

void frmClientOptions::ShowPictures() {
    for (std::size_t i = 1; i <= 3; ++i) {
        ShowPath(txtBluePicture[i], PathQs(BluePics_[i]));
        ShowPath(txtRedPicture[i], PathQs(RedPics_[i]));
    }
}

void frmClientOptions::ShowPictureScheme() {
    ShowPath(txtPictureScheme, PathQs(PictureScheme_));
}

void frmClientOptions::ShowPath(QLineEdit* box, const QString& text) {
    box->setText(text);
    // setText leaves the cursor at the end, which would scroll a long path to its tail; moving it
    // to 0 shows the beginning.
    box->setCursorPosition(0);
    box->setToolTip(text);
}

// AppDir_ already ends in "/", so the folder name is simply appended. The check runs on each call,
// so a folder created meanwhile is found.
QString frmClientOptions::SchemeFolder() const {
    const QString schemes = PathQs(AppDir_) + QStringLiteral("schemes");
    return QFileInfo(schemes).isDir() ? schemes : StartFolder();
}

QString frmClientOptions::StartFolder() const {
    QString folder = PathQs(AppDir_);
    // "/opt/d/" becomes "/opt/d", but the root "/" is left alone because removing its only
    // character would leave an empty path.
    if (folder.endsWith(QLatin1Char('/')) && folder.size() > 1) {
        folder.chop(1);
    }
    return folder;
}

std::optional<QString> frmClientOptions::AskForFile(const QString& title, const QString& filter,
                                                    const QString& folder,
                                                    const std::string& current) {
    DialogService::FileRequest request;
    request.Title = title;
    request.Filter = filter;
    request.Directory = folder;
    request.FileName = PathQs(current);
    request.FileMustExist = false;
    const auto chosen = Dialogs_.OpenFile(this, request);
    if (!chosen) {
        return std::nullopt;
    }
    // Trimming can leave an empty string. That is still an answer, distinct from the nullopt of a
    // cancelled dialog, and ApplyScheme treats it as a file that is not there.
    return chosen->trimmed();
}

void frmClientOptions::btnOkay_Click() {
    // Set before accept(), which emits signals and ends the dialog, so whoever reacts already
    // reads the right value.
    Canceled_ = false;
    accept();
}

// Closing with Escape goes straight to reject() without passing here; the result is the same
// because Form_Load already set Canceled_ to true.
void frmClientOptions::btnCancel_Click() {
    Canceled_ = true;
    reject();
}

} // namespace dorvash
