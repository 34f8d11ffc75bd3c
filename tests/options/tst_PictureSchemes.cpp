// SPDX-License-Identifier: GPL-3.0-or-later
// Picture schemes: loading a ".dps" file into the dialog, and saving the six pictures as one.

#include "ui/options/frmClientOptions.h"

#include "Clicks.h"
#include "OptionsSandbox.h"
#include "support/FakeDialogService.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using dorvash::DialogService;
using dorvash::frmClientOptions;
using dorvash::testing::FakeDialogService;
using dorvash::testing::OptionsSandbox;

namespace {

// The dialog open on its picture page with six known pictures.
struct PicturePage {
    // Slots run from 1 to 3 on both sides. The six paths are plain names that differ from each
    // other, so a picture put in the wrong slot or on the wrong side shows up in a list
    // comparison. "[none]" is the value the dialog holds when no scheme is named.
    PicturePage() {
        Dialog = std::make_unique<frmClientOptions>(Dialogs, Sandbox.AppDir());
        for (int i = 1; i <= 3; ++i) {
            Dialog->SetBluePics(i, "pics/b" + std::to_string(i) + ".bmp");
            Dialog->SetRedPics(i, "pics/r" + std::to_string(i) + ".bmp");
        }
        Dialog->SetPictureScheme("[none]");
    }

    // Kept apart from the constructor so that a test can first set another scheme name and have
    // the dialog loaded with it. Index 3 selects the picture page.
    void Show() {
        Dialog->Form_Load();
        Dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(Dialog.get()));
        Dialog->cmbOptions->setCurrentIndex(3);
    }

    // The full qualification is needed: inside this member, a plain Click would find the member
    // itself and not the shared helper.
    void Click(QAbstractButton* button) { dorvash::testing::Click(button); }

    // The six pictures, Blue then Red, as held and as shown.
    QStringList Pictures() const {
        // Blue 1 to 3 come first, then Red 1 to 3. Original and the expected lists use the same
        // order, so one list comparison checks every slot.
        QStringList held;
        for (int i = 1; i <= 3; ++i) {
            held << QString::fromStdString(Dialog->BluePics(i));
        }
        for (int i = 1; i <= 3; ++i) {
            held << QString::fromStdString(Dialog->RedPics(i));
        }
        return held;
    }
    // Reads the text fields instead of the dialog's values. Comparing this as well as Pictures()
    // catches a change that reaches one of them but not the other. The field arrays are indexed
    // from 1, like the pictures.
    QStringList Shown() const {
        QStringList shown;
        for (int i = 1; i <= 3; ++i) {
            shown << Dialog->txtBluePicture[i]->text();
        }
        for (int i = 1; i <= 3; ++i) {
            shown << Dialog->txtRedPicture[i]->text();
        }
        return shown;
    }

    // Must stay in step with the names built in the constructor; tests compare against it to show
    // that no picture was touched.
    const QStringList Original{"pics/b1.bmp", "pics/b2.bmp", "pics/b3.bmp",
                               "pics/r1.bmp", "pics/r2.bmp", "pics/r3.bmp"};
    // Sandbox and Dialogs are declared before Dialog, so they are built first and destroyed last.
    // The dialog goes on asking Dialogs for answers at every click, so it must not outlive it.
    OptionsSandbox Sandbox;
    FakeDialogService Dialogs;
    std::unique_ptr<frmClientOptions> Dialog;
};

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data supplies the rows
// for its namesake. Each test builds its own PicturePage, so no scheme, file or queued answer
// passes from one to the next. Answers have to be queued before the click that uses them, because
// the file request is made while the click is handled.
class tst_PictureSchemes : public QObject {
    Q_OBJECT

private slots:
    void loadingBlueOnlySchemeKeepsRed();
    void schemeButtonOutcomes_data();
    void schemeButtonOutcomes();
    void clearSchemeKeepsPictures();
    void saveThenChangeAndSaveAgain();
    void overwriteOnlyOnYes_data();
    void overwriteOnlyOnYes();
    void saveNameGetsSuffix_data();
    void saveNameGetsSuffix();
    void failedSaveKeepsDialogRunning();
};

void tst_PictureSchemes::loadingBlueOnlySchemeKeepsRed() {
    PicturePage page;
    // One file covers the separate cases. Blue1 has blanks around its value, which must be
    // trimmed; Blue2 is present but empty; Blue3 occurs only in a comment line; and there is no
    // [Red] section at all. The result is a new first picture, an empty second one and four
    // unchanged.
    const QString scheme = page.Sandbox.WriteBytes(
        QStringLiteral("schemes/blue-only.dps"),
        "[Blue]\r\nBlue1 =   schemes/stone/blue1.bmp  \r\nBlue2=\r\n; Blue3 left out\r\n");
    // A name unlike the chosen file, so that the checks can tell the name offered in the request
    // from the name held after loading.
    page.Dialog->SetPictureScheme("/old/scheme.dps");
    page.Show();
    page.Dialogs.FileAnswers.push_back(scheme);
    page.Click(page.Dialog->btnChangePictureScheme);

    const DialogService::FileRequest& request = page.Dialogs.FileRequests.front();
    QCOMPARE(request.Title, QStringLiteral("Specify Picture Scheme"));
    // Both spellings are required, since a file system or file dialog may tell upper case from
    // lower case.
    QVERIFY(request.Filter.contains(QLatin1String("*.DPS")));
    QVERIFY(request.Filter.contains(QLatin1String("*.dps")));
    // The sandbox has a schemes folder: the dialog opens there.
    QCOMPARE(request.Directory, page.Sandbox.Path(QStringLiteral("schemes")));
    QCOMPARE(request.FileName, QStringLiteral("/old/scheme.dps"));
    // A name without a file may be chosen here; schemeButtonOutcomes shows that this clears the
    // scheme.
    QVERIFY(!request.FileMustExist);

    // Missing keys keep their pictures, an empty value empties one.
    const QStringList expected{
        "schemes/stone/blue1.bmp", "", "pics/b3.bmp", "pics/r1.bmp", "pics/r2.bmp", "pics/r3.bmp"};
    QCOMPARE(page.Pictures(), expected);
    QCOMPARE(page.Shown(), expected);
    QCOMPARE(QString::fromStdString(page.Dialog->PictureScheme()), scheme);
    QCOMPARE(page.Dialog->txtPictureScheme->text(), scheme);
    QVERIFY(page.Dialogs.Boxes.empty());
}

// The messages column is the number of boxes expected. Only the unreadable file is reported; a
// missing file silently resets the name to "[none]", and a cancelled request leaves the old name.
void tst_PictureSchemes::schemeButtonOutcomes_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<int>("messages");
    QTest::newRow("missing file clears the scheme") << "missing"
                                                    << "[none]" << 0;
    QTest::newRow("cancelled") << "cancel"
                               << "/old/scheme.dps" << 0;
    QTest::newRow("unreadable file") << "unreadable"
                                     << "/old/scheme.dps" << 1;
}

void tst_PictureSchemes::schemeButtonOutcomes() {
    QFETCH(QString, answer);
    QFETCH(QString, scheme);
    QFETCH(int, messages);
    PicturePage page;
    page.Dialog->SetPictureScheme("/old/scheme.dps");
    page.Show();
    // The rows hold keywords instead of paths because each run has its own sandbox, whose paths
    // are known only once the page exists.
    if (answer == QLatin1String("missing")) {
        page.Dialogs.FileAnswers.push_back(page.Sandbox.Path(QStringLiteral("nothing.dps")));
    } else if (answer == QLatin1String("cancel")) {
        // An empty optional stands for a request closed without a choice.
        page.Dialogs.FileAnswers.push_back(std::nullopt);
    } else {
        const QString locked = page.Sandbox.UnreadableFile();
        if (locked.isEmpty()) {
            // In a data-driven test this skips the current row only, so the other outcomes are
            // still checked.
            QSKIP("no unreadable file can be made here");
        }
        page.Dialogs.FileAnswers.push_back(locked);
    }
    page.Click(page.Dialog->btnChangePictureScheme);

    // In all three outcomes the pictures stay as they were, both held and shown; the scheme name
    // alone may differ.
    QCOMPARE(page.Pictures(), page.Original);
    QCOMPARE(page.Shown(), page.Original);
    QCOMPARE(QString::fromStdString(page.Dialog->PictureScheme()), scheme);
    QCOMPARE(page.Dialog->txtPictureScheme->text(), scheme);
    QCOMPARE(static_cast<int>(page.Dialogs.Boxes.size()), messages);
    QVERIFY(page.Dialog->isVisible());
}

void tst_PictureSchemes::clearSchemeKeepsPictures() {
    PicturePage page;
    page.Dialog->SetPictureScheme("/old/scheme.dps");
    page.Show();
    // Clearing drops the name of the scheme, not the pictures that came from it.
    page.Click(page.Dialog->btnClearScheme);
    QCOMPARE(page.Dialog->PictureScheme(), std::string("[none]"));
    QCOMPARE(page.Dialog->txtPictureScheme->text(), QStringLiteral("[none]"));
    QCOMPARE(page.Pictures(), page.Original);
}

void tst_PictureSchemes::saveThenChangeAndSaveAgain() {
    PicturePage page;
    page.Sandbox.WritePicture(QStringLiteral("pics/new.bmp"));
    page.Show();
    // Chosen without a suffix, so the file and the scheme name below are expected to end in
    // "stone.dps".
    page.Dialogs.FileAnswers.push_back(page.Sandbox.Path(QStringLiteral("stone")));
    page.Click(page.Dialog->btnSavePictureScheme);

    const DialogService::FileRequest& first = page.Dialogs.FileRequests.at(0);
    QCOMPARE(first.Title, QStringLiteral("Save Picture Scheme As"));
    QVERIFY(first.FileName.isEmpty()); // a fresh dialog has no scheme to offer
    QVERIFY(first.Filter.contains(QLatin1String("*.DPS")));
    QVERIFY(first.Filter.contains(QLatin1String("*.dps")));
    // Path() of an empty name ends in a separator, which chopped(1) removes to leave the sandbox
    // folder itself.
    QCOMPARE(first.Directory, page.Sandbox.Path(QString()).chopped(1));
    const QString file = page.Sandbox.Path(QStringLiteral("stone.dps"));
    QCOMPARE(QString::fromStdString(page.Dialog->PictureScheme()), file);
    QCOMPARE(page.Dialog->txtPictureScheme->text(), file);
    // Compared byte for byte: CR LF line ends, Blue before Red, and the pictures as the relative
    // paths they were set to.
    QCOMPARE(page.Sandbox.ReadBytes(QStringLiteral("stone.dps")),
             QByteArray("[Blue]\r\nBlue1=pics/b1.bmp\r\nBlue2=pics/b2.bmp\r\nBlue3=pics/b3.bmp\r\n"
                        "[Red]\r\nRed1=pics/r1.bmp\r\nRed2=pics/r2.bmp\r\nRed3=pics/r3.bmp\r\n"));

    // Someone adds a note to the file; changing a picture drops the scheme name.
    page.Sandbox.WriteBytes(QStringLiteral("stone.dps"),
                            page.Sandbox.ReadBytes(QStringLiteral("stone.dps")) +
                                "; our stone set\r\n");
    // Picture requests and scheme requests take their answers from the same queue, so the order of
    // pushes must follow the order of clicks.
    page.Dialogs.FileAnswers.push_back(page.Sandbox.Path(QStringLiteral("pics/new.bmp")));
    page.Click(page.Dialog->btnChangeRedPic[2]);
    QCOMPARE(page.Dialog->PictureScheme(), std::string("[none]"));

    page.Dialogs.FileAnswers.push_back(file);
    page.Dialogs.BoxAnswers.push_back(DialogService::Answer::Yes);
    page.Click(page.Dialog->btnSavePictureScheme);
    // This counts both saves. The first wrote a new file and asked nothing; the second finds
    // stone.dps in place and asks once.
    QCOMPARE(page.Dialogs.Boxes.size(), std::size_t{1});
    QCOMPARE(page.Dialogs.Boxes[0].Text,
             file + QStringLiteral("\nThis file already exists. Overwrite it?"));
    QCOMPARE(page.Dialogs.Boxes[0].Kind, DialogService::Buttons::YesNoCancel);
    QCOMPARE(page.Dialogs.Boxes[0].Symbol, DialogService::Icon::Exclamation);
    // Only the Red2 value changes, and the added note survives, so saving updates the keys in an
    // existing file and keeps its other lines. The picture was chosen by its full sandbox path but
    // is stored relative to that folder, as "pics/new.bmp".
    QCOMPARE(page.Sandbox.ReadBytes(QStringLiteral("stone.dps")),
             QByteArray("[Blue]\r\nBlue1=pics/b1.bmp\r\nBlue2=pics/b2.bmp\r\nBlue3=pics/b3.bmp\r\n"
                        "[Red]\r\nRed1=pics/r1.bmp\r\nRed2=pics/new.bmp\r\nRed3=pics/r3.bmp\r\n"
                        "; our stone set\r\n"));
    QCOMPARE(QString::fromStdString(page.Dialog->PictureScheme()), file);
}

void tst_PictureSchemes::overwriteOnlyOnYes_data() {
    QTest::addColumn<int>("answer");
    // Stored as int, a type that test data columns take without registering the enum; the test
    // casts it back.
    QTest::newRow("No") << int(DialogService::Answer::No);
    QTest::newRow("Cancel") << int(DialogService::Answer::Cancel);
}

void tst_PictureSchemes::overwriteOnlyOnYes() {
    QFETCH(int, answer);
    PicturePage page;
    // Holds one key only, so a save that went ahead would have to alter these bytes.
    const QByteArray before = "[Blue]\r\nBlue1=mine.bmp\r\n";
    const QString file = page.Sandbox.WriteBytes(QStringLiteral("classic.dps"), before);
    page.Dialog->SetPictureScheme("/old/scheme.dps");
    page.Show();
    page.Dialogs.FileAnswers.push_back(file);
    page.Dialogs.BoxAnswers.push_back(static_cast<DialogService::Answer>(answer));
    page.Click(page.Dialog->btnSavePictureScheme);
    // The save request offers the current scheme as its file name, and refusing to overwrite must
    // leave that name in place.
    QCOMPARE(page.Dialogs.FileRequests.at(0).FileName, QStringLiteral("/old/scheme.dps"));
    QCOMPARE(page.Dialogs.Boxes.size(), std::size_t{1});
    QCOMPARE(page.Sandbox.ReadBytes(QStringLiteral("classic.dps")), before);
    QCOMPARE(page.Dialog->PictureScheme(), std::string("/old/scheme.dps"));
}

void tst_PictureSchemes::saveNameGetsSuffix_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    // ".dps" is recognised in either case and then kept as typed. Any other ending counts as part
    // of the name, so "stone.txt" becomes "stone.txt.dps". Blanks are removed before the suffix is
    // added.
    QTest::newRow("no suffix") << "stone"
                               << "stone.dps";
    QTest::newRow("upper-case suffix kept") << "stone.DPS"
                                            << "stone.DPS";
    QTest::newRow("other suffix") << "stone.txt"
                                  << "stone.txt.dps";
    QTest::newRow("blanks around") << "  stone  "
                                   << "stone.dps";
}

void tst_PictureSchemes::saveNameGetsSuffix() {
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    PicturePage page;
    page.Show();
    // Blanks stand around the whole path, as a typed name would bring them.
    const QString blanks = chosen.startsWith(QLatin1Char(' ')) ? QStringLiteral("  ") : QString();
    page.Dialogs.FileAnswers.push_back(blanks + page.Sandbox.Path(chosen.trimmed()) + blanks);
    page.Click(page.Dialog->btnSavePictureScheme);
    QCOMPARE(QString::fromStdString(page.Dialog->PictureScheme()), page.Sandbox.Path(written));
    QVERIFY(page.Sandbox.ReadBytes(written).startsWith("[Blue]\r\nBlue1=pics/b1.bmp\r\n"));
    QVERIFY(page.Dialogs.Boxes.empty());
}

void tst_PictureSchemes::failedSaveKeepsDialogRunning() {
    PicturePage page;
    page.Dialog->SetPictureScheme("/old/scheme.dps");
    page.Show();
    // The parent folder does not exist, so the file cannot be created and the save has to fail.
    const QString target = page.Sandbox.Path(QStringLiteral("no-such-folder/stone.dps"));
    page.Dialogs.FileAnswers.push_back(target);
    page.Click(page.Dialog->btnSavePictureScheme);

    QCOMPARE(page.Dialogs.Boxes.size(), std::size_t{1});
    const QString text = page.Dialogs.Boxes[0].Text;
    QVERIFY2(text.startsWith(QStringLiteral("The following error was encountered:\n\n")),
             qPrintable(text));
    // A number, ": " and the system's reason follow.
    const QString detail =
        text.mid(QStringLiteral("The following error was encountered:\n\n").size());
    bool numbered = false;
    // Section 0 is the text before the first ": " and must parse as a whole number. Section 1
    // onwards is the rest, so a reason that itself contains ": " stays complete. "2: No such file"
    // would give 2 and "No such file".
    detail.section(QStringLiteral(": "), 0, 0).toInt(&numbered);
    QVERIFY2(numbered && detail.section(QStringLiteral(": "), 1).size() > 0, qPrintable(text));
    QVERIFY(!QFileInfo::exists(target));
    // The name changes only when a save succeeds; after a failure the old one is still held and
    // shown.
    QCOMPARE(page.Dialog->PictureScheme(), std::string("/old/scheme.dps"));
    QCOMPARE(page.Dialog->txtPictureScheme->text(), QStringLiteral("/old/scheme.dps"));
    QVERIFY(page.Dialog->isVisible());

    // The dialog still works: the next save succeeds.
    page.Dialogs.FileAnswers.push_back(page.Sandbox.Path(QStringLiteral("stone")));
    page.Click(page.Dialog->btnSavePictureScheme);
    QCOMPARE(QString::fromStdString(page.Dialog->PictureScheme()),
             page.Sandbox.Path(QStringLiteral("stone.dps")));
}

// Supplies main() with an application object for the widgets. The .moc include below is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_PictureSchemes)
#include "tst_PictureSchemes.moc"
