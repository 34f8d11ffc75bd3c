// SPDX-License-Identifier: GPL-3.0-or-later
// Picture schemes: the six piece pictures saved together in a ".dps" file and chosen again in
// one step. Loading one changes only the dialog's copy; saving writes the file at once.

#include "ui/options/frmClientOptions.h"

#include "storage/AtomicFile.h"
#include "storage/Blanks.h"
#include "storage/IniFile.h"
#include "ui/Text.h"
#include "ui/options/OptionValues.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QStandardPaths>

namespace dorvash {

namespace {

// Every call below registers first, so this only speaks if that rule is ever broken.
class SchemeIniErrors final : public IniErrorSink {
public:
    SchemeIniErrors(DialogService& dialogs, QWidget* parent) : Dialogs_(dialogs), Parent_(parent) {}
    void ShowIniError(const std::string& title, const std::string& text) override {
        Dialogs_.MessageBox(Parent_, QString::fromStdString(text), DialogService::Buttons::Ok,
                            DialogService::Icon::Critical, QString::fromStdString(title));
    }

private:
    DialogService& Dialogs_;
    QWidget* Parent_;
};

// Stands in PictureScheme_ when no scheme is chosen. Saving compares against this exact text, so
// it must stay equal to the member's default.
constexpr const char* kNoScheme = "[none]";

} // namespace

// Works on whatever path PictureScheme_ holds, so callers set that first. Only the picture slots
// change here; ApplyScheme refreshes the boxes afterwards.
bool frmClientOptions::PictureSchemeRead(std::string* error) {
    // An unreadable file would read as empty and silently keep every picture; refuse it.
    FileError failure;
    if (!ReadFileBytes(PictureScheme_, &failure)) {
        if (error) {
            *error = failure.Description;
        }
        return false;
    }
    SchemeIniErrors errors(Dialogs_, this);
    IniFile ini(errors);
    ini.IniRegister("Blue", PictureScheme_);
    for (std::size_t i = 1; i <= 3; ++i) {
        // The picture already in the slot is passed as the default, which is how a key missing
        // from the file leaves it alone.
        BluePics_[i] = Trimmed(ini.IniGetString("Blue" + std::to_string(i), BluePics_[i]));
    }
    ini.IniRegister("Red", PictureScheme_);
    for (std::size_t i = 1; i <= 3; ++i) {
        RedPics_[i] = Trimmed(ini.IniGetString("Red" + std::to_string(i), RedPics_[i]));
    }
    return true;
}

// Works in three stages: read the present bytes, put the same bytes back as a trial, then set the
// six keys one by one. A failure in the last stage can leave some keys new and others old.
bool frmClientOptions::PictureSchemeWrite(std::string* error) {
    // Rewriting the file as it is first finds out, with the system's reason, whether it can be
    // written at all, before any of the six keys changes.
    FileError readError;
    const auto existing = ReadFileBytes(PictureScheme_, &readError);
    // A file that does not exist yet is no error and starts out empty. One that exists but cannot
    // be read must stop here, or the trial write below would replace its contents with nothing.
    if (!existing && QFileInfo::exists(PathQs(PictureScheme_))) {
        if (error) {
            *error = std::to_string(readError.Code) + ": " + readError.Description;
        }
        return false;
    }
    if (const auto failure = ReplaceFile(PictureScheme_, existing.value_or(std::string()))) {
        if (error) {
            *error = std::to_string(failure->Code) + ": " + failure->Description;
        }
        return false;
    }
    SchemeIniErrors errors(Dialogs_, this);
    IniFile ini(errors);
    bool written = true;
    ini.IniRegister("Blue", PictureScheme_);
    for (std::size_t i = 1; i <= 3; ++i) {
        // After the first failed key the && skips the remaining puts, and the result stays false
        // through the Red loop too.
        written = written && ini.IniPutString("Blue" + std::to_string(i), BluePics_[i]);
    }
    ini.IniRegister("Red", PictureScheme_);
    for (std::size_t i = 1; i <= 3; ++i) {
        written = written && ini.IniPutString("Red" + std::to_string(i), RedPics_[i]);
    }
    if (!written && error) {
        *error = "0: The picture scheme could not be written completely to " + PictureScheme_;
    }
    return written;
}

void frmClientOptions::btnChangePictureScheme_Click() {
    const auto chosen = AskForFile(QStringLiteral("Specify Picture Scheme"),
                                   QStringLiteral("Dorvash PicScheme files (*.DPS *.dps)"),
                                   SchemeFolder(), PictureScheme_);
    if (!chosen) {
        return;
    }
    const QString path = *chosen;
    ApplyScheme(path);
}

// PictureScheme_ and the boxes change together: the name is shown only after a successful read, or
// after being reset because there is no such file.
void frmClientOptions::ApplyScheme(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        // A path that is not a file, the empty one included, drops only the scheme's name; the six
        // pictures stay as they are.
        PictureScheme_ = kNoScheme;
        ShowPictureScheme();
        return;
    }
    // PictureSchemeRead takes its path from the member, so the new path has to go in before the
    // read, and the old one is kept to be put back if it fails.
    const std::string previous = PictureScheme_;
    PictureScheme_ = PathBytes(path);
    std::string failure;
    if (!PictureSchemeRead(&failure)) {
        PictureScheme_ = previous;
        // The reason already names the file.
        Dialogs_.MessageBox(this, PathQs(failure), DialogService::Buttons::Ok,
                            DialogService::Icon::Critical);
        return;
    }
    ShowPictureScheme();
    ShowPictures();
}

void frmClientOptions::ListSchemes() {
    lstSchemes->clear();
    QStringList folders{PathQs(AppDir_) + QStringLiteral("schemes")};
    const QString user = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                         QStringLiteral("/dorvash/schemes");
    // Canonical paths resolve links, so a user folder that is really the program's own is not
    // listed twice. A folder that does not exist gives an empty path; if both are missing they
    // compare equal and the second is skipped, which loses nothing.
    if (QFileInfo(user).canonicalFilePath() != QFileInfo(folders[0]).canonicalFilePath()) {
        folders.append(user);
    }
    for (const QString& folder : folders) {
        const QDir dir(folder);
        for (const QFileInfo& file :
             dir.entryInfoList({QStringLiteral("*.dps"), QStringLiteral("*.DPS")}, QDir::Files,
                               QDir::Name | QDir::IgnoreCase)) {
            // Only the last suffix is removed, so "red.v2.dps" is listed as "Red.v2".
            QString name = file.completeBaseName();
            name[0] = name[0].toUpper();
            auto* item = new QListWidgetItem(name, lstSchemes);
            // The visible name has lost its folder, suffix and perhaps its case, so the full path
            // travels with the item. The tool tip also tells apart equal names from the two
            // folders.
            item->setData(Qt::UserRole, file.absoluteFilePath());
            item->setToolTip(file.absoluteFilePath());
        }
    }
}

void frmClientOptions::btnClearScheme_Click() {
    PictureScheme_ = kNoScheme;
    ShowPictureScheme();
}

// Settles the final file name first, then asks about overwriting, and only then touches
// PictureScheme_, so each early return leaves the dialog as it was.
void frmClientOptions::btnSavePictureScheme_Click() {
    const std::string current = Trimmed(PictureScheme_);
    DialogService::FileRequest request;
    request.Title = QStringLiteral("Save Picture Scheme As");
    request.Filter = QStringLiteral("Dorvash PicScheme (*.DPS *.dps);;All Files (*)");
    request.Directory = SchemeFolder();
    // The placeholder is not offered as a file name; the box starts empty instead.
    request.FileName = current == kNoScheme ? QString() : PathQs(current);
    const auto chosen = Dialogs_.SaveFile(this, request);
    if (!chosen) {
        return;
    }
    QString name = chosen->trimmed();
    if (name.isEmpty()) {
        return;
    }
    // The test ignores case: "a.DPS" is kept, "a" becomes "a.dps" and "a.txt" becomes "a.txt.dps".
    if (name.right(4).toLower() != QLatin1String(".dps")) {
        name += QLatin1String(".dps");
    }
    // Checked after the suffix is added, so the question concerns the file that will really be
    // written. No and Cancel both end the save.
    if (QFileInfo(name).isFile()) {
        const auto answer = Dialogs_.MessageBox(
            this, name + QStringLiteral("\nThis file already exists. Overwrite it?"),
            DialogService::Buttons::YesNoCancel, DialogService::Icon::Exclamation);
        if (answer != DialogService::Answer::Yes) {
            return;
        }
    }
    const std::string previous = PictureScheme_;
    // PictureSchemeWrite writes to the path in this member, so it is set before the call and
    // restored on failure.
    PictureScheme_ = PathBytes(name);
    std::string failure;
    if (!PictureSchemeWrite(&failure)) {
        // The dialog keeps running with the scheme it had; nothing else changed.
        PictureScheme_ = previous;
        Dialogs_.MessageBox(
            this, QStringLiteral("The following error was encountered:\n\n") + PathQs(failure),
            DialogService::Buttons::Ok, DialogService::Icon::Critical);
        return;
    }
    ShowPictureScheme();
}

} // namespace dorvash
