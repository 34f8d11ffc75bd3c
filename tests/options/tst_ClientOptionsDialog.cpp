// SPDX-License-Identifier: GPL-3.0-or-later
// The options dialog on its own: what it shows on load, what its buttons store, and how it
// closes.

#include "ui/options/frmClientOptions.h"

#include "Clicks.h"
#include "OptionsSandbox.h"
#include "support/FakeDialogService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <memory>
#include <optional>

using dorvash::DialogService;
using dorvash::frmClientOptions;
using dorvash::testing::FakeDialogService;
using dorvash::testing::OptionsSandbox;

namespace {

// The dialog as the Options command hands it over: every property set, then loaded and shown.
struct OpenDialog {
    // An empty appDir stands for the sandbox's own program directory, while a test that needs
    // another folder passes it in. The values set below are the starting point the tests rely on:
    // flags at 0, three 8pt fonts and a scheme path that the picture tests expect either to stay
    // or to turn into "[none]".
    explicit OpenDialog(std::string appDir = {}) {
        if (appDir.empty()) {
            appDir = Sandbox.AppDir();
        }
        Dialog = std::make_unique<frmClientOptions>(Dialogs, appDir);
        // With 0 in all five flags their boxes load empty, so one Tick on a box that a test has
        // not prepared ticks it and stores -1.
        for (int i = 0; i < 5; ++i) {
            Dialog->SetPlayOptions(i, 0);
        }
        Dialog->SetSampleFontName(0, "MS Sans Serif");
        Dialog->SetSampleFontSize(0, 8);
        Dialog->SetSampleFontName(1, "MS Sans Serif");
        Dialog->SetSampleFontSize(1, 8);
        Dialog->SetSampleFontName(2, "MS Sans Serif");
        Dialog->SetSampleFontSize(2, 8);
        // Colours are packed as red + 256 * green + 65536 * blue. So 32768 is 256 * 128, a mid
        // green, and 8388736 is 128 + 65536 * 128, equal red and blue with no green. The cancelled
        // row of colourButton expects that second number back from slot 2.
        Dialog->SetSampleColor(0, 32768);
        Dialog->SetSampleColor(2, 8388736);
        Dialog->SetPictureScheme("/somewhere/classic.dps");
    }

    // Form_Load carries the properties into the controls, so a test sets its own values before
    // calling this. Waiting until the window is exposed lets the clicks, key presses and isVisible
    // checks that follow work on a window that is really on screen.
    void Show() {
        Dialog->Form_Load();
        Dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(Dialog.get()));
    }

    // Going through the combo box makes the dialog swap its own frames, as it does for a player.
    // Index 0 holds the play options, 1 the fonts and colours, 2 the sounds and 3 the pictures.
    void ShowPage(int page) { Dialog->cmbOptions->setCurrentIndex(page); }

    void Click(QAbstractButton* button) { dorvash::testing::Click(button); }
    void Tick(QCheckBox* box) { dorvash::testing::Tick(box); }

    // The order of these members matters. Sandbox and Dialogs are built before the constructor
    // body hands them to the dialog, and because members are destroyed in reverse, the dialog goes
    // first while the service and the folder it was given still exist.
    OptionsSandbox Sandbox;
    FakeDialogService Dialogs;
    std::unique_ptr<frmClientOptions> Dialog;
};

} // namespace

// Qt Test runs the private slots as tests and calls a slot ending in _data first to fill the rows
// for the test of the same name. Each test body builds its own OpenDialog, so rows share no state
// and can run alone or in another order.
class tst_ClientOptionsDialog : public QObject {
    Q_OBJECT

private slots:
    void everyPageHasDistinctAccessKeys_data();
    void everyPageHasDistinctAccessKeys();
    void enterAfterAChangeButtonIsOk();
    void flagBoxesTickOnlyMinusOne_data();
    void flagBoxesTickOnlyMinusOne();
    void opensOnPlayOptionsEveryTime();
    void fontSamplesOnLoad_data();
    void fontSamplesOnLoad();
    void fontButton_data();
    void fontButton();
    void colourButton_data();
    void colourButton();
    void soundButton_data();
    void soundButton();
    void unreadableSoundChangesNothing();
    void pictureButtonStoresPath_data();
    void pictureButtonStoresPath();
    void pictureChangeClearsScheme_data();
    void pictureChangeClearsScheme();
    void unusablePictureChangesNothing_data();
    void unusablePictureChangesNothing();
    void closingSetsCanceled_data();
    void closingSetsCanceled();
};

// Slot 5 stands for the new-user sound box on the sound page.
void tst_ClientOptionsDialog::flagBoxesTickOnlyMinusOne_data() {
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("ticked");
    // A click turns a ticked box into 0 and an empty one into -1, whatever number was there
    // before. Auto-save handed in as 5, for example, loads empty, stays 5 while it is left alone
    // and becomes -1 on its first click.
    QTest::addColumn<int>("afterClick");
    QTest::newRow("animate -1 ticked") << 0 << -1 << true << 0;
    QTest::newRow("animate 1 empty") << 0 << 1 << false << -1;
    QTest::newRow("grid labels 0 empty") << 1 << 0 << false << -1;
    QTest::newRow("zoc right 1 empty") << 2 << 1 << false << -1;
    QTest::newRow("history -1 ticked") << 3 << -1 << true << 0;
    QTest::newRow("auto-save 5 empty") << 4 << 5 << false << -1;
    QTest::newRow("new-user sound 1 empty") << 5 << 1 << false << -1;
    QTest::newRow("new-user sound -1 ticked") << 5 << -1 << true << 0;
}

// The flag is checked at three moments: after loading, after a different box was worked, and after
// its own box was worked. The middle check catches a dialog that writes back all its boxes at
// once, which would turn an odd value such as 5 into 0.
void tst_ClientOptionsDialog::flagBoxesTickOnlyMinusOne() {
    QFETCH(int, slot);
    QFETCH(int, value);
    QFETCH(bool, ticked);
    QFETCH(int, afterClick);
    OpenDialog open;
    // This is a lambda and not a saved number because it has to read the dialog's property afresh
    // after every click.
    const auto flag = [&] {
        return slot < 5 ? open.Dialog->PlayOptions(slot) : open.Dialog->PlaySounds(0);
    };
    if (slot < 5) {
        open.Dialog->SetPlayOptions(slot, static_cast<std::int16_t>(value));
    } else {
        open.Dialog->SetPlaySounds(0, static_cast<std::int16_t>(value));
    }
    open.Show();
    QCheckBox* box = slot < 5 ? open.Dialog->chkPlayOptions[slot] : open.Dialog->chkSounds[0];
    QCOMPARE(box->isChecked(), ticked);

    // Working the other boxes leaves this flag exactly as handed in.
    QCheckBox* other = open.Dialog->chkPlayOptions[slot == 0 ? 1 : 0];
    // The other box is 1 for slot 0 and 0 for the rest, so it is never the box under test. It sits
    // on the play page, which is showing after loading, so the page is switched for the sound slot
    // only afterwards.
    open.Tick(other);
    QVERIFY(other->isChecked());
    QCOMPARE(flag(), value);

    open.ShowPage(slot < 5 ? 0 : 2);
    // Tick works the box rather than forcing it on: in the rows that start with -1 the box is
    // already ticked, and this step empties it and stores 0.
    open.Tick(box);
    QCOMPARE(flag(), afterClick);
}

// Leaving the dialog on the last page and loading it again shows that Form_Load resets the page
// itself and does not depend on a newly built dialog, as the same dialog may be loaded more than
// once.
void tst_ClientOptionsDialog::opensOnPlayOptionsEveryTime() {
    OpenDialog open;
    open.Show();
    open.ShowPage(3);
    QVERIFY(open.Dialog->fraOptions[3]->isVisible());
    QVERIFY(!open.Dialog->fraOptions[0]->isVisible());
    // The hidden page must be disabled as well as invisible, so that its controls cannot take
    // focus or answer to keys while another page is showing.
    QVERIFY(!open.Dialog->fraOptions[0]->isEnabled());

    open.Dialog->Form_Load();
    QCOMPARE(open.Dialog->CurrentPage(), 0);
    QCOMPARE(open.Dialog->cmbOptions->currentText(), QStringLiteral("Play Options"));
    for (int page = 0; page < 4; ++page) {
        QCOMPARE(open.Dialog->fraOptions[page]->isVisible(), page == 0);
        QCOMPARE(open.Dialog->fraOptions[page]->isEnabled(), page == 0);
    }
    // The pages lie on top of one another at the same spot, so switching between them must not
    // shift the contents of the dialog.
    QCOMPARE(open.Dialog->fraOptions[0]->geometry().topLeft(),
             open.Dialog->fraOptions[3]->geometry().topLeft());
}

// A sample needs both a name and a size of at least 1 to replace the design text. "Serif" with
// size 0 therefore leaves "14pt Times New Roman" in place, just as an empty name with size 8 does.
void tst_ClientOptionsDialog::fontSamplesOnLoad_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("shown");
    QTest::newRow("named font") << "MS Sans Serif" << 8 << "8pt MS Sans Serif";
    QTest::newRow("no name keeps the design text") << "" << 8 << "14pt Times New Roman";
    QTest::newRow("size 0 keeps the design text") << "Serif" << 0 << "14pt Times New Roman";
}

void tst_ClientOptionsDialog::fontSamplesOnLoad() {
    QFETCH(QString, name);
    QFETCH(int, size);
    QFETCH(QString, shown);
    OpenDialog open;
    open.Dialog->SetSampleFontName(1, name.toStdString());
    open.Dialog->SetSampleFontSize(1, static_cast<std::int16_t>(size));
    open.Show();
    QCOMPARE(open.Dialog->txtSampleFont[1]->text(), shown);
    // The box is drawn in the font it names, so the text and the real point size have to agree.
    // When the name or the size is missing, both fall back to the design's 14 points together.
    QCOMPARE(open.Dialog->txtSampleFont[1]->font().pointSize(),
             size >= 1 && !name.isEmpty() ? size : 14);
}

void tst_ClientOptionsDialog::fontButton_data() {
    QTest::addColumn<int>("slot");
    QTest::addColumn<double>("points");
    QTest::addColumn<int>("stored");
    // Sizes are stored as whole points, and a half goes to the even neighbour: 10.5 becomes 10 and
    // 11.5 becomes 12. Rounding halves upwards would give 11 for the first, so the two rows
    // together pin the rule down. 13.4 simply becomes 13.
    QTest::newRow("transcript, half rounds to even below") << 0 << 10.5 << 10;
    QTest::newRow("transcript, half rounds to even above") << 0 << 11.5 << 12;
    QTest::newRow("users list") << 1 << 9.0 << 9;
    QTest::newRow("chat text") << 2 << 13.4 << 13;
}

// One font is queued and the button is clicked twice. The first click has to update the stored
// name, the stored size and the sample text together; the second finds no answer left and must
// change nothing.
void tst_ClientOptionsDialog::fontButton() {
    QFETCH(int, slot);
    QFETCH(double, points);
    QFETCH(int, stored);
    OpenDialog open;
    open.Show();
    open.ShowPage(1);
    // Taken before the click, so that the rows for the users list and the chat text can show that
    // the colour samples did not move.
    const QFont samplesBefore = open.Dialog->txtSample[2]->font();
    // The face need not be installed. QFont::family reports the name that was asked for, not the
    // font finally used for drawing, so the comparisons below hold on any machine.
    QFont chosen(QStringLiteral("Dorvash Test Face"));
    chosen.setPointSizeF(points);
    open.Dialogs.FontAnswers.push_back(chosen);
    open.Click(open.Dialog->btnChangeFont[slot]);

    QCOMPARE(open.Dialog->SampleFontName(slot), std::string("Dorvash Test Face"));
    QCOMPARE(open.Dialog->SampleFontSize(slot), stored);
    QCOMPARE(open.Dialog->txtSampleFont[slot]->text(),
             QStringLiteral("%1pt Dorvash Test Face").arg(stored));
    // Only the transcript font is the font of the four colour samples.
    for (QLineEdit* sample : open.Dialog->txtSample) {
        if (slot == 0) {
            QCOMPARE(sample->font().family(), QStringLiteral("Dorvash Test Face"));
            QCOMPARE(sample->font().pointSize(), stored);
        } else {
            QCOMPARE(sample->font(), samplesBefore);
        }
    }

    // Cancelling the font dialog keeps the choice just made.
    open.Click(open.Dialog->btnChangeFont[slot]);
    QCOMPARE(open.Dialog->SampleFontSize(slot), stored);
    QCOMPARE(open.Dialog->SampleFontName(slot), std::string("Dorvash Test Face"));
}

void tst_ClientOptionsDialog::colourButton_data() {
    QTest::addColumn<int>("slot");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<QColor>("answer");
    QTest::addColumn<int>("stored");
    // The sum is written out to show the packing: 10 + 5120 + 1966080 is 1971210. Pure blue in the
    // next row gives 65536 * 255, or 16711680, which would come out as 255 if red and blue were
    // swapped.
    QTest::newRow("your text") << 0 << false << QColor(10, 20, 30) << 10 + 256 * 20 + 65536 * 30;
    QTest::newRow("everything else, pure blue") << 3 << false << QColor(0, 0, 255) << 65536 * 255;
    QTest::newRow("cancelled keeps system colour") << 2 << true << QColor() << 8388736;
}

void tst_ClientOptionsDialog::colourButton() {
    QFETCH(int, slot);
    QFETCH(bool, cancelled);
    QFETCH(QColor, answer);
    QFETCH(int, stored);
    OpenDialog open;
    open.Show();
    open.ShowPage(1);
    // An empty optional stands for a cancelled chooser. That row expects slot 2 to keep the
    // 8388736 that OpenDialog gave it.
    open.Dialogs.ColourAnswers.push_back(cancelled ? std::nullopt : std::optional<QColor>(answer));
    open.Click(open.Dialog->btnChange[slot]);
    QCOMPARE(open.Dialog->SampleColor(slot), stored);
    // The sample's text colour is packed again by hand and compared with the same number as the
    // property, so what the player sees and what is stored cannot drift apart, even after a
    // cancel.
    const QColor shown = open.Dialog->txtSample[slot]->palette().color(QPalette::Text);
    QCOMPARE(shown.red() + 256 * shown.green() + 65536 * shown.blue(), stored);
}

// Three outcomes are told apart: a file that exists is stored by its path, a name of no file
// stores an empty string and shows "<beep>", and a cancel leaves the old sound alone. Blanks
// around the path must be trimmed, or an existing file would be taken for a missing one.
void tst_ClientOptionsDialog::soundButton_data() {
    QTest::addColumn<QString>("answer"); // "cancel", or a name under the program directory
    QTest::addColumn<bool>("padded");    // the dialog hands back blanks around the path
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("stored"); // under the program directory, or "" for none
    QTest::addColumn<QString>("shown");
    QTest::newRow("existing file") << "win.wav" << false << true << "win.wav"
                                   << "win.wav";
    QTest::newRow("blanks around the path") << "win.wav" << true << true << "win.wav"
                                            << "win.wav";
    QTest::newRow("missing file gives the beep") << "gone.wav" << false << false << ""
                                                 << "<beep>";
    QTest::newRow("cancelled keeps the old sound") << "cancel" << false << false << "old.wav"
                                                   << "old.wav";
}

void tst_ClientOptionsDialog::soundButton() {
    QFETCH(QString, answer);
    QFETCH(bool, padded);
    QFETCH(bool, exists);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    OpenDialog open;
    // The old sound is a real file whose content is just the four letters RIFF. The chosen file is
    // written the same way, so accepting it does not depend on its being a complete sound.
    const QString old = open.Sandbox.WriteBytes(QStringLiteral("old.wav"), "RIFF");
    open.Dialog->SetSounds(1, old.toStdString());
    if (exists) {
        open.Sandbox.WriteBytes(answer, "RIFF");
    }
    open.Show();
    // Slot 0 was given no sound, so its text shows how an empty path looks on load, before any
    // button is used.
    QCOMPARE(open.Dialog->txtSound[0]->text(), QStringLiteral("<beep>"));
    open.ShowPage(2);
    if (answer == QLatin1String("cancel")) {
        open.Dialogs.FileAnswers.push_back(std::nullopt);
    } else {
        const QString blanks = padded ? QStringLiteral("  ") : QString();
        open.Dialogs.FileAnswers.push_back(blanks + open.Sandbox.Path(answer) + blanks);
    }
    open.Click(open.Dialog->btnChangeSound[1]);

    // The count is checked before front() is called, since front() on an empty container is
    // undefined. It also shows that one click asks for one file.
    QCOMPARE(open.Dialogs.FileRequests.size(), std::size_t{1});
    const DialogService::FileRequest& request = open.Dialogs.FileRequests.front();
    QCOMPARE(request.Title, QStringLiteral("Specify Sound File"));
    QVERIFY(request.Filter.contains(QLatin1String("*.WAV")));
    QVERIFY(request.Filter.contains(QLatin1String("*.wav")));
    // The chooser starts from the sound now stored. That is a full path, which already names its
    // folder, so the separate directory stays empty.
    QCOMPARE(request.FileName, old);
    QVERIFY(request.Directory.isEmpty());
    // A name of no file is the one way back to the beep, so the dialog must let it through.
    QVERIFY(!request.FileMustExist);

    const QString storedPath = stored.isEmpty() ? QString() : open.Sandbox.Path(stored);
    const QString shownText = shown == QLatin1String("<beep>") ? shown : open.Sandbox.Path(shown);
    QCOMPARE(QString::fromStdString(open.Dialog->Sounds(1)), storedPath);
    QCOMPARE(open.Dialog->txtSound[1]->text(), shownText);
    // A missing file is an ordinary choice here and must not raise a message, unlike the
    // unreadable one in the next test.
    QVERIFY(open.Dialogs.Boxes.empty());
}

// A file that exists but cannot be read is an error, not a request for the beep. The player gets
// one message naming the file, and the stored path, the shown text and the open dialog stay as
// they were.
void tst_ClientOptionsDialog::unreadableSoundChangesNothing() {
    OpenDialog open;
    const QString locked = open.Sandbox.UnreadableFile();
    // An empty path means the sandbox could not make such a file, for instance because the account
    // running the test may read everything. The test is then skipped, as it would have nothing to
    // check.
    if (locked.isEmpty()) {
        QSKIP("no unreadable file can be made here");
    }
    // This old sound need not exist on disk. Loading shows the stored path as it is, which the
    // final comparison of the text relies on.
    open.Dialog->SetSounds(2, "/old/lose.wav");
    open.Show();
    open.ShowPage(2);
    open.Dialogs.FileAnswers.push_back(locked);
    open.Click(open.Dialog->btnChangeSound[2]);

    QCOMPARE(open.Dialogs.Boxes.size(), std::size_t{1});
    QVERIFY(open.Dialogs.Boxes.front().Text.contains(locked));
    QCOMPARE(open.Dialogs.Boxes.front().Kind, DialogService::Buttons::Ok);
    QCOMPARE(open.Dialog->Sounds(2), std::string("/old/lose.wav"));
    QCOMPARE(open.Dialog->txtSound[2]->text(), QStringLiteral("/old/lose.wav"));
    QVERIFY(open.Dialog->isVisible());
}

void tst_ClientOptionsDialog::pictureButtonStoresPath_data() {
    // Paths: "app:" is under the program directory, "other:" under a sibling folder.
    QTest::addColumn<QString>("programDir");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("stored");
    QTest::newRow("inside the program directory is relative") << "App"
                                                              << "app:pics/blue.bmp"
                                                              << "pics/blue.bmp";
    QTest::newRow("elsewhere is kept whole") << "App"
                                             << "other:pics/blue.bmp"
                                             << "other:pics/blue.bmp";
    QTest::newRow("a folder differing only in case is elsewhere") << "App"
                                                                  << "lower:pics/blue.bmp"
                                                                  << "lower:pics/blue.bmp";
    QTest::newRow("missing file is none") << "App"
                                          << "app:pics/gone.bmp"
                                          << "[none]";
}

void tst_ClientOptionsDialog::pictureButtonStoresPath() {
    QFETCH(QString, programDir);
    QFETCH(QString, chosen);
    QFETCH(QString, stored);
    OptionsSandbox files;
    // Turns the short forms of the rows into full paths. With programDir "App",
    // "app:pics/blue.bmp" becomes the sandbox path followed by App/pics/blue.bmp. The stored forms
    // "pics/blue.bmp" and "[none]" hold no prefix and pass through unchanged, which is how a row
    // says it expects a relative path or no picture.
    const auto expand = [&](QString text) {
        text.replace(QLatin1String("app:"), files.Path(programDir + QLatin1Char('/')));
        text.replace(QLatin1String("other:"), files.Path(QStringLiteral("Elsewhere/")));
        text.replace(QLatin1String("lower:"), files.Path(programDir.toLower() + QLatin1Char('/')));
        return text;
    };
    // The picture is written in all three folders, so a row that expects a path to be kept whole
    // cannot pass merely because the file was missing. The missing row uses gone.bmp, which is
    // written nowhere.
    for (const char* picture :
         {"App/pics/blue.bmp", "Elsewhere/pics/blue.bmp", "app/pics/blue.bmp"}) {
        files.WritePicture(QString::fromLatin1(picture));
    }
    // The program directory is handed over with a slash at its end. The chooser's directory is
    // compared below without one, so the dialog has to cope with either form.
    OpenDialog open(files.Path(programDir + QLatin1Char('/')).toStdString());
    open.Show();
    open.ShowPage(3);
    open.Dialogs.FileAnswers.push_back(expand(chosen));
    open.Click(open.Dialog->btnChangeRedPic[3]);

    QCOMPARE(QString::fromStdString(open.Dialog->RedPics(3)), expand(stored));
    QCOMPARE(open.Dialog->txtRedPicture[3]->text(), expand(stored));
    // The blue picture of the same index stays empty, which shows that the red button writes to
    // its own colour alone.
    QCOMPARE(open.Dialog->BluePics(3), std::string("[none]"));
    const DialogService::FileRequest& request = open.Dialogs.FileRequests.front();
    QCOMPARE(request.Title, QStringLiteral("Specify Picture File"));
    QCOMPARE(request.Directory, files.Path(programDir));
    QVERIFY(request.Filter.contains(QLatin1String("*.BMP")));
    QVERIFY(request.Filter.contains(QLatin1String("*.bmp")));
    QCOMPARE(request.FileName, QStringLiteral("[none]"));
    QVERIFY(!request.FileMustExist);
}

// The scheme name is dropped when the stored picture really changes, not whenever a button is
// used. A missing file over "[none]" stores "[none]" again, so the scheme stays; the same missing
// file over pics/blue.bmp replaces a picture, so the scheme goes.
void tst_ClientOptionsDialog::pictureChangeClearsScheme_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("action"); // a file to choose under the program directory, or "clear"
    QTest::addColumn<bool>("schemeKept");
    QTest::newRow("same picture again") << "pics/blue.bmp"
                                        << "pics/blue.bmp" << true;
    QTest::newRow("another picture") << "pics/blue.bmp"
                                     << "pics/other.bmp" << false;
    QTest::newRow("missing file over a picture") << "pics/blue.bmp"
                                                 << "pics/gone.bmp" << false;
    QTest::newRow("missing file over none") << "[none]"
                                            << "pics/gone.bmp" << true;
    QTest::newRow("clearing a picture") << "pics/blue.bmp"
                                        << "clear" << false;
    QTest::newRow("clearing none") << "[none]"
                                   << "clear" << true;
}

void tst_ClientOptionsDialog::pictureChangeClearsScheme() {
    QFETCH(QString, before);
    QFETCH(QString, action);
    QFETCH(bool, schemeKept);
    OpenDialog open;
    open.Sandbox.WritePicture(QStringLiteral("pics/blue.bmp"));
    open.Sandbox.WritePicture(QStringLiteral("pics/other.bmp"), 0xFF000080);
    open.Dialog->SetBluePics(2, before.toStdString());
    open.Show();
    open.ShowPage(3);
    if (action == QLatin1String("clear")) {
        open.Click(open.Dialog->btnClearBlue[2]);
    } else {
        // The answer is a full path while the old value is relative. Choosing blue.bmp again has
        // to be shortened to pics/blue.bmp before it is compared, or the "same picture again" row
        // would lose its scheme.
        open.Dialogs.FileAnswers.push_back(open.Sandbox.Path(action));
        open.Click(open.Dialog->btnChangeBluePic[2]);
    }
    const std::string scheme = schemeKept ? "/somewhere/classic.dps" : "[none]";
    QCOMPARE(open.Dialog->PictureScheme(), scheme);
    QCOMPARE(open.Dialog->txtPictureScheme->text(), QString::fromStdString(scheme));
}

void tst_ClientOptionsDialog::unusablePictureChangesNothing_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("not a picture") << "text";
    QTest::newRow("cannot be read") << "unreadable";
}

// A picture that exists but cannot be used is refused with one message, whereas a missing one
// quietly becomes "[none]". Refusing must come before anything is stored, so the old path, its
// text and the scheme name all survive.
void tst_ClientOptionsDialog::unusablePictureChangesNothing() {
    QFETCH(QString, kind);
    OpenDialog open;
    // The name ends in .bmp but the content is plain text, so the file has to be judged by trying
    // to load it and not by its extension.
    QString chosen = open.Sandbox.WriteBytes(QStringLiteral("pics/notes.bmp"), "just some text\n");
    if (kind == QLatin1String("unreadable")) {
        chosen = open.Sandbox.UnreadableFile();
        if (chosen.isEmpty()) {
            QSKIP("no unreadable file can be made here");
        }
    }
    open.Dialog->SetBluePics(1, "pics/blue.bmp");
    open.Show();
    open.ShowPage(3);
    open.Dialogs.FileAnswers.push_back(chosen);
    open.Click(open.Dialog->btnChangeBluePic[1]);

    QCOMPARE(open.Dialogs.Boxes.size(), std::size_t{1});
    QVERIFY(open.Dialogs.Boxes.front().Text.contains(chosen));
    QCOMPARE(open.Dialog->BluePics(1), std::string("pics/blue.bmp"));
    QCOMPARE(open.Dialog->PictureScheme(), std::string("/somewhere/classic.dps"));
    QCOMPARE(open.Dialog->txtBluePicture[1]->text(), QStringLiteral("pics/blue.bmp"));
    QVERIFY(open.Dialog->isVisible());
}

// Both ways of accepting must leave Canceled false and all three ways of leaving must set it, the
// close box included. The dialog's result is checked beside it, so a caller may rely on either
// one.
void tst_ClientOptionsDialog::closingSetsCanceled_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("canceled");
    QTest::addColumn<int>("result");
    QTest::newRow("OK button") << "ok" << false << int(QDialog::Accepted);
    QTest::newRow("Enter key") << "enter" << false << int(QDialog::Accepted);
    QTest::newRow("Cancel button") << "cancel" << true << int(QDialog::Rejected);
    QTest::newRow("Escape key") << "escape" << true << int(QDialog::Rejected);
    QTest::newRow("close box") << "close" << true << int(QDialog::Rejected);
}

void tst_ClientOptionsDialog::closingSetsCanceled() {
    QFETCH(QString, how);
    QFETCH(bool, canceled);
    QFETCH(int, result);
    OpenDialog open;
    open.Show();
    open.Dialog->SetCanceled(false); // a stale value must not survive
    open.Dialog->Form_Load();
    open.Tick(open.Dialog->chkPlayOptions[3]);
    if (how == QLatin1String("ok")) {
        open.Click(open.Dialog->btnOkay);
    } else if (how == QLatin1String("enter")) {
        // The key goes to the combo box and not to OK, so it has to travel up to the dialog and
        // reach the default button from there.
        QTest::keyClick(open.Dialog->cmbOptions, Qt::Key_Return);
    } else if (how == QLatin1String("cancel")) {
        open.Click(open.Dialog->btnCancel);
    } else if (how == QLatin1String("escape")) {
        QTest::keyClick(open.Dialog.get(), Qt::Key_Escape);
    } else {
        // QDialog answers close() by rejecting, so this takes the same way out as Cancel and
        // Escape.
        open.Dialog->close();
    }
    QVERIFY(!open.Dialog->isVisible());
    QCOMPARE(open.Dialog->Canceled(), canceled);
    QCOMPARE(open.Dialog->result(), result);
    // The edit itself stays in the dialog; the caller decides whether to take it.
    QCOMPARE(open.Dialog->PlayOptions(3), -1);
}

void tst_ClientOptionsDialog::everyPageHasDistinctAccessKeys_data() {
    QTest::addColumn<int>("page");
    for (int page = 0; page < 4; ++page) {
        QTest::newRow(qPrintable(QStringLiteral("page %1").arg(page))) << page;
    }
}

// Check boxes and OK carry an access key, and no two controls one can reach share one.
void tst_ClientOptionsDialog::everyPageHasDistinctAccessKeys() {
    QFETCH(int, page);
    OpenDialog o;
    o.Show();
    o.ShowPage(page);
    QMap<QChar, QString> seen;
    // Records the access key of one text and fails if it was seen before. The character after a
    // single ampersand is the key, in lower case, so "&Open" and "c&olour" would clash on o.
    // Keeping the whole text as the value lets the message name both controls.
    const auto note = [&](const QString& text, bool required) {
        const int at = text.indexOf(QRegularExpression(QStringLiteral("&[^&]")));
        QVERIFY2(at >= 0 || !required, qPrintable(text + " has no access key"));
        if (at < 0) {
            return;
        }
        const QChar key = text.at(at + 1).toLower();
        QVERIFY2(!seen.contains(key), qPrintable(text + " and " + seen.value(key)));
        seen.insert(key, text);
    };
    for (QAbstractButton* button : o.Dialog->findChildren<QAbstractButton*>()) {
        // isVisibleTo leaves out controls on the hidden pages, so the same key may be used on two
        // pages but not twice on one. Buttons outside the pages are checked with every page.
        if (button->isVisibleTo(o.Dialog.get()) && button->isEnabled()) {
            note(button->text(),
                 qobject_cast<QCheckBox*>(button) != nullptr || button == o.Dialog->btnOkay);
        }
    }
    for (QLabel* label : o.Dialog->findChildren<QLabel*>()) {
        // A label's access key moves the focus to its buddy, so a label without one cannot compete
        // for a key. Labels may go without a key, hence the false below.
        if (label->buddy() != nullptr && label->isVisibleTo(o.Dialog.get())) {
            note(label->text(), false);
        }
    }
}

// A Change button that opened its chooser keeps no claim on Enter: Enter is OK.
void tst_ClientOptionsDialog::enterAfterAChangeButtonIsOk() {
    OpenDialog o;
    o.Show();
    o.Click(o.Dialog->btnBoardColour[0]);
    // In a QDialog an auto-default push button that has the focus takes Enter for itself. Giving
    // the focus back to the Change button sets up exactly that case; the dialog must still be
    // accepted instead of opening the chooser again.
    o.Dialog->btnBoardColour[0]->setFocus();
    QTest::keyClick(o.Dialog->btnBoardColour[0], Qt::Key_Return);
    QCOMPARE(o.Dialog->result(), int(QDialog::Accepted));
}

QTEST_MAIN(tst_ClientOptionsDialog)
#include "tst_ClientOptionsDialog.moc"
