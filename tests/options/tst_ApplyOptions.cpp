// SPDX-License-Identifier: GPL-3.0-or-later
// The Options command: the dialog on a copy of the settings, and what OK applies, in order.

#include "ui/options/ApplyOptions.h"
#include "ui/options/frmClientOptions.h"

#include "Clicks.h"
#include "OptionsSandbox.h"
#include "SettingsDiff.h"
#include "support/FakeDialogService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using dorvash::DialogService;
using dorvash::frmClientOptions;
using dorvash::OptionsRefresh;
using dorvash::Settings;
using dorvash::testing::Click;
using dorvash::testing::FakeDialogService;
using dorvash::testing::OptionsSandbox;
using dorvash::testing::SettingsDiff;
using dorvash::testing::Tick;

namespace {

// Settings away from their defaults, so that a copy that drops or swaps a value shows.
Settings SampleSettings() {
    Settings s;
    s.AnimateMoves = 1; // on for the game, but not -1: the dialog must hand it back as it is
    s.GridLabels = 0;
    s.ZOCRight = -1;
    s.History = 0;
    s.AutoSaveLog = -1;
    s.UseNewUserSound = -1;
    s.NewUserSound = "/snd/hello.wav";
    s.SoundVictor = "/snd/win.wav";
    s.SoundLoser = "/snd/lose.wav";
    // The four colours use twelve different byte values, 1 to 12, so a swapped colour or a swapped
    // channel within one changes the result.
    s.TranscriptMyColor = 0x010203;
    s.TranscriptOppColor = 0x040506;
    s.TranscriptSysColor = 0x070809;
    s.TranscriptColor = 0x0A0B0C;
    s.TranscriptFontName = "Transcript Face";
    s.TranscriptFontSize = 9;
    s.UserListFontName = "List Face";
    s.UserListFontSize = 10;
    s.ChatTextFontName = "Chat Face";
    s.ChatTextFontSize = 11;
    s.PictureScheme = "/schemes/old.dps";
    // Entry 0 stays empty; the pictures sit at 1 to 3, matching Blue1 to Blue3 and Red1 to Red3 in
    // a scheme file.
    s.BluePics = {"", "pics/b1.bmp", "pics/b2.bmp", "pics/b3.bmp"};
    s.RedPics = {"", "pics/r1.bmp", "pics/r2.bmp", "pics/r3.bmp"};
    s.GameBoard = 2;
    s.Nickname = "Ann";
    s.NewUserSoundDelay = 4;
    return s;
}

// The window's refresh steps, each recording its name and the settings it would read.
struct RecordingWindow {
    // The callbacks keep this object's address and a reference to the settings, so the window must
    // stay where it was built and the settings must outlive it.
    explicit RecordingWindow(const Settings& settings, bool connected = false) {
        const auto record = [this, &settings](const char* step) {
            return [this, &settings, step] {
                Steps << QString::fromLatin1(step);
                // Stores a copy, so later changes to the live settings do not alter what this step
                // saw.
                Seen.push_back(settings);
            };
        };
        Refresh.LayoutHistory = record("LayoutHistory");
        Refresh.ShowGridLabels = record("ShowGridLabels");
        Refresh.ApplyClientFonts = record("ApplyClientFonts");
        Refresh.LoadPiecePictures = record("LoadPiecePictures");
        Refresh.DrawBoard = record("DrawBoard");
        // A query, not a refresh step, so asking it leaves no entry in Steps.
        Refresh.Connected = [connected] { return connected; };
    }
    // Returns the settings as they were when the named step first ran. For a step that never ran,
    // indexOf gives -1, which becomes a huge index, and at() throws instead of returning a wrong
    // snapshot.
    const Settings& At(const QString& step) const {
        return Seen.at(static_cast<std::size_t>(Steps.indexOf(step)));
    }

    OptionsRefresh Refresh;
    // Steps and Seen grow together: entry i of Seen belongs to entry i of Steps.
    QStringList Steps;
    std::vector<Settings> Seen;
};

// The cast is unchecked, so this is only for handlers whose dialog comes from mnuSetColors_Click.
frmClientOptions& Options(QDialog& dialog) {
    return static_cast<frmClientOptions&>(dialog);
}

// Shows the dialog as running it modally would, so that clicks reach visible controls.
void Present(QDialog& dialog) {
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
}

} // namespace

// Each test queues answers and a handler in FakeDialogService, then calls mnuSetColors_Click. The
// handler plays the user during the dialog's run, clicking real controls and returning the
// dialog's result. Afterwards the test checks the settings and the steps that RecordingWindow
// noted.
class tst_ApplyOptions : public QObject {
    Q_OBJECT

private slots:
    void cancelAfterChangesKeepsEverything_data();
    void cancelAfterChangesKeepsEverything();
    void okWithoutChangesStillRedraws();
    void okAppliesInOrder();
    void clientFontsOnlyWhileConnected_data();
    void clientFontsOnlyWhileConnected();
    void freshDialogEveryTime();
};

// Qt Test runs the test of the same name once per row, so both ways of leaving the dialog go
// through the same edits.
void tst_ApplyOptions::cancelAfterChangesKeepsEverything_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel button") << "cancel";
    QTest::newRow("close box") << "close";
}

void tst_ApplyOptions::cancelAfterChangesKeepsEverything() {
    QFETCH(QString, how);
    OptionsSandbox sandbox;
    const QString picture = sandbox.WritePicture(QStringLiteral("pics/new.bmp"));
    // Names only Blue1 and Red1, so the file saved later shows that loading a scheme leaves the
    // other entries alone: Blue3 is still pics/b3.bmp and Red2 still pics/r2.bmp.
    const QString scheme =
        sandbox.WriteBytes(QStringLiteral("stone.dps"), "[Blue]\r\nBlue1=pics/stone1.bmp\r\n"
                                                        "[Red]\r\nRed1=pics/stone4.bmp\r\n");
    const QString sound = sandbox.WriteBytes(QStringLiteral("tada.wav"), "RIFF");
    Settings settings = SampleSettings();
    const Settings before = settings;
    // Connected, so that the lobby font step would also be recorded if cancelling applied
    // anything.
    RecordingWindow window(settings, true);
    FakeDialogService dialogs;
    dialogs.ColourAnswers.push_back(QColor(200, 0, 0));
    dialogs.FontAnswers.push_back(QFont(QStringLiteral("Other Face"), 20));
    // Listed in the order of the clicks below: sound, scheme, picture, save name. Moving a click
    // means moving its answer. The save name has no extension, yet the file is read back as
    // saved.dps.
    dialogs.FileAnswers = {sound, scheme, picture, sandbox.Path(QStringLiteral("saved"))};
    dialogs.DialogHandlers.push_back([&](QDialog& dialog) {
        frmClientOptions& dlg = Options(dialog);
        Present(dialog);
        for (QCheckBox* box : dlg.chkPlayOptions) {
            Tick(box);
        }
        // Mouse clicks need visible controls, so each page is selected before its buttons are
        // used: 1 for colours and fonts, 2 for sounds, 3 for pictures.
        dlg.cmbOptions->setCurrentIndex(1);
        Click(dlg.btnChange[0]);
        Click(dlg.btnChangeFont[0]);
        dlg.cmbOptions->setCurrentIndex(2);
        Tick(dlg.chkSounds[0]);
        Click(dlg.btnChangeSound[1]);
        dlg.cmbOptions->setCurrentIndex(3);
        Click(dlg.btnChangePictureScheme);
        Click(dlg.btnChangeBluePic[2]);
        Click(dlg.btnClearRed[3]);
        // Saving comes last on this page, so the file includes the loaded scheme, the new Blue2
        // and the cleared Red3.
        Click(dlg.btnSavePictureScheme);
        if (how == QLatin1String("cancel")) {
            Click(dlg.btnCancel);
        } else {
            dialog.close();
        }
        return dialog.result();
    });

    dorvash::mnuSetColors_Click(settings, dialogs, window.Refresh, sandbox.AppDir(), nullptr);

    // These two checks prove that the edits took place: no request went without an answer and the
    // four file choices were asked for. Without them, unchanged settings could just mean that
    // nothing was clicked.
    QCOMPARE(dialogs.Unanswered, 0);
    QCOMPARE(dialogs.FileRequests.size(), std::size_t{4});
    QCOMPARE(SettingsDiff(settings, before), QStringList());
    QCOMPARE(window.Steps, QStringList()); // board, history, labels and lobby fonts untouched
    // The scheme saved on the way stays written, with the edits made before saving it.
    QCOMPARE(sandbox.ReadBytes(QStringLiteral("saved.dps")),
             QByteArray("[Blue]\r\nBlue1=pics/stone1.bmp\r\nBlue2=pics/new.bmp\r\n"
                        "Blue3=pics/b3.bmp\r\n[Red]\r\nRed1=pics/stone4.bmp\r\nRed2=pics/r2.bmp\r\n"
                        "Red3=[none]\r\n"));
}

void tst_ApplyOptions::okWithoutChangesStillRedraws() {
    OptionsSandbox sandbox;
    Settings settings = SampleSettings();
    const Settings before = settings;
    // Not connected by default, which is why ApplyClientFonts is absent from the steps expected
    // below.
    RecordingWindow window(settings);
    FakeDialogService dialogs;
    dialogs.DialogHandlers.push_back([](QDialog& dialog) {
        Present(dialog);
        Click(Options(dialog).btnOkay);
        return dialog.result();
    });

    dorvash::mnuSetColors_Click(settings, dialogs, window.Refresh, sandbox.AppDir(), nullptr);

    QCOMPARE(dialogs.DialogsRun.size(), std::size_t{1});
    QCOMPARE(dialogs.DialogsRun[0], QStringLiteral("frmClientOptions"));
    QCOMPARE(SettingsDiff(settings, before), QStringList());
    // A box ticked by hand gives -1, as History shows in okAppliesInOrder, so 1 here means that
    // the untouched value came back as it was.
    QCOMPARE(settings.AnimateMoves, 1);
    QCOMPARE(window.Steps,
             (QStringList{"LayoutHistory", "ShowGridLabels", "LoadPiecePictures", "DrawBoard"}));
}

// Each refresh step sees exactly the values copied back before it: the history list and grid
// labels follow the play options at once, the lobby fonts are set before the pictures are
// taken over, and the board is drawn with the new pictures.
void tst_ApplyOptions::okAppliesInOrder() {
    OptionsSandbox sandbox;
    const QString picture = sandbox.WritePicture(QStringLiteral("pics/new.bmp"));
    Settings settings = SampleSettings();
    // Must be connected: otherwise ApplyClientFonts would not run and looking up its snapshot
    // would throw.
    RecordingWindow window(settings, true);
    FakeDialogService dialogs;
    dialogs.FontAnswers.push_back(QFont(QStringLiteral("New Face"), 14));
    dialogs.FileAnswers.push_back(picture);
    dialogs.DialogHandlers.push_back([](QDialog& dialog) {
        frmClientOptions& dlg = Options(dialog);
        Present(dialog);
        // Both options start at 0 in the sample, so one tick turns each on and stores -1.
        Tick(dlg.chkPlayOptions[3]); // "Show Move History"
        Tick(dlg.chkPlayOptions[1]); // "Show Grid Labels"
        dlg.cmbOptions->setCurrentIndex(1);
        Click(dlg.btnChangeFont[0]);
        dlg.cmbOptions->setCurrentIndex(3);
        Click(dlg.btnChangeBluePic[1]);
        Click(dlg.btnOkay);
        return dialog.result();
    });

    dorvash::mnuSetColors_Click(settings, dialogs, window.Refresh, sandbox.AppDir(), nullptr);

    QCOMPARE(window.Steps, (QStringList{"LayoutHistory", "ShowGridLabels", "ApplyClientFonts",
                                        "LoadPiecePictures", "DrawBoard"}));
    // Both play options are already in place at the first step, while the transcript font is still
    // the old one.
    const Settings& history = window.At(QStringLiteral("LayoutHistory"));
    QCOMPARE(history.History, -1);
    QCOMPARE(history.GridLabels, -1);
    QCOMPARE(history.TranscriptFontName, std::string("Transcript Face"));
    const Settings& fonts = window.At(QStringLiteral("ApplyClientFonts"));
    QCOMPARE(fonts.TranscriptFontName, std::string("New Face"));
    QCOMPARE(fonts.TranscriptFontSize, 14);
    // The new font has arrived but the picture has not, which places this step between the two
    // copies.
    QCOMPARE(fonts.BluePics[1], std::string("pics/b1.bmp"));
    const Settings& pictures = window.At(QStringLiteral("LoadPiecePictures"));
    QCOMPARE(pictures.BluePics[1], std::string("pics/new.bmp"));
    // Picking a single picture drops the scheme name: /schemes/old.dps becomes [none].
    QCOMPARE(pictures.PictureScheme, std::string("[none]"));

    // Built from the same sample with just the intended edits, so a side effect on another
    // compared setting is reported by name.
    Settings expected = SampleSettings();
    expected.History = -1;
    expected.GridLabels = -1;
    expected.TranscriptFontName = "New Face";
    expected.TranscriptFontSize = 14;
    expected.BluePics[1] = "pics/new.bmp";
    expected.PictureScheme = "[none]";
    QCOMPARE(SettingsDiff(settings, expected), QStringList());
}

void tst_ApplyOptions::clientFontsOnlyWhileConnected_data() {
    QTest::addColumn<bool>("connected");
    QTest::newRow("connected") << true;
    QTest::newRow("not connected") << false;
}

void tst_ApplyOptions::clientFontsOnlyWhileConnected() {
    QFETCH(bool, connected);
    OptionsSandbox sandbox;
    Settings settings = SampleSettings();
    RecordingWindow window(settings, connected);
    FakeDialogService dialogs;
    dialogs.FontAnswers.push_back(QFont(QStringLiteral("Chat Face 2"), 12));
    dialogs.DialogHandlers.push_back([](QDialog& dialog) {
        Present(dialog);
        Options(dialog).cmbOptions->setCurrentIndex(1);
        // Font button 2 belongs to the chat text; button 0, used in the other tests, belongs to
        // the transcript.
        Click(Options(dialog).btnChangeFont[2]);
        Click(Options(dialog).btnOkay);
        return dialog.result();
    });

    dorvash::mnuSetColors_Click(settings, dialogs, window.Refresh, sandbox.AppDir(), nullptr);

    QCOMPARE(window.Steps.contains(QStringLiteral("ApplyClientFonts")), connected);
    // Not connected, the lobby window takes the font from the settings when it next opens.
    QCOMPARE(settings.ChatTextFontName, std::string("Chat Face 2"));
    QCOMPARE(settings.ChatTextFontSize, 12);
}

void tst_ApplyOptions::freshDialogEveryTime() {
    OptionsSandbox sandbox;
    Settings settings = SampleSettings();
    RecordingWindow window(settings);
    FakeDialogService dialogs;
    QWidget owner;
    // A QPointer turns null when its object is destroyed, so it can be tested after the dialog is
    // gone.
    QPointer<QDialog> first;
    dialogs.DialogHandlers.push_back([&](QDialog& dialog) {
        first = &dialog;
        Present(dialog);
        // Leaves the first dialog on page 3, so a reused dialog or a remembered page would show up
        // as 3 at the second opening.
        Options(dialog).cmbOptions->setCurrentIndex(3);
        Click(Options(dialog).btnOkay);
        return dialog.result();
    });
    // No page has index -1, so the final check for 0 also proves that the second handler ran.
    int pageOnOpening = -1;
    dialogs.DialogHandlers.push_back([&](QDialog& dialog) {
        pageOnOpening = Options(dialog).CurrentPage();
        Present(dialog);
        Click(Options(dialog).btnCancel);
        return dialog.result();
    });

    dorvash::mnuSetColors_Click(settings, dialogs, window.Refresh, sandbox.AppDir(), &owner);
    // Checked straight after the call: the dialog must already be destroyed by then, not merely
    // hidden or left with its owner.
    QVERIFY(first.isNull());
    QVERIFY(owner.findChildren<QDialog*>().isEmpty());
    dorvash::mnuSetColors_Click(settings, dialogs, window.Refresh, sandbox.AppDir(), &owner);
    QCOMPARE(pageOnOpening, 0);
    QVERIFY(owner.findChildren<QDialog*>().isEmpty());
    QCOMPARE(dialogs.DialogsRun.size(), std::size_t{2});
}

// Supplies main() with an application object, which the widgets need. The moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(tst_ApplyOptions)
#include "tst_ApplyOptions.moc"
