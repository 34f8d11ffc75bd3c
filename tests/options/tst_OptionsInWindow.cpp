// SPDX-License-Identifier: GPL-3.0-or-later
// The options reached through the game window's "&Options..." command: what the player sees
// change at once on the board, the history list, the grid labels and the lobby window.

#include "ui/options/OptionsCommand.h"
#include "ui/options/frmClientOptions.h"

#include "Clicks.h"
#include "OptionsSandbox.h"
#include "SettingsDiff.h"
#include "net/frmClient.h"
#include "net/protocol/LobbyState.h"
#include "support/FakeDialogService.h"
#include "ui/MainWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>

#include <memory>

using namespace dorvash;
using dorvash::testing::Click;
using dorvash::testing::FakeDialogService;
using dorvash::testing::OptionsSandbox;
using dorvash::testing::SettingsDiff;
using dorvash::testing::Tick;

namespace {

// A game window with a fresh game, its program directory holding a copy of the shipped
// schemes, as the build puts them beside the program.
struct GameWindow {
    // Everything is prepared before a test touches the window: the schemes are copied first, then
    // the window is built on the sandbox's program directory, shown and given its labels, pictures
    // and a new game. Window is the last member, so it is destroyed before the game, settings and
    // dialog service it was built with.
    GameWindow() {
        QDir source(QStringLiteral(DORVASH_SCHEMES_DIR));
        for (const QString& scheme : {QStringLiteral("classic"), QStringLiteral("stone")}) {
            // QFile::copy does not create folders, so schemes/classic and schemes/stone have to
            // exist first. Making them also makes the schemes folder that the .dps files go into.
            QDir().mkpath(Sandbox.Path(QStringLiteral("schemes/") + scheme));
            QFile::copy(source.filePath(scheme + QStringLiteral(".dps")),
                        Sandbox.Path(QStringLiteral("schemes/%1.dps").arg(scheme)));
            for (const QString& picture : QDir(source.filePath(scheme)).entryList(QDir::Files)) {
                QFile::copy(source.filePath(scheme + QLatin1Char('/') + picture),
                            Sandbox.Path(QStringLiteral("schemes/%1/%2").arg(scheme, picture)));
            }
        }
        settings.AnimateMoves = 0;
        Window = std::make_unique<frmMain>(game, settings, Dialogs, Sandbox.AppDir());
        Window->show();
        Window->ShowGridLabels();
        Window->LoadPiecePictures();
        Window->GameEngine().NewGame();
    }

    // Runs "&Options..." with `edit` working the dialog, then OK or Cancel.
    void RunOptions(std::function<void(frmClientOptions&)> edit, bool ok = true) {
        Dialogs.DialogHandlers.push_back([edit, ok](QDialog& dialog) {
            auto& options = static_cast<frmClientOptions&>(dialog);
            dialog.show();
            if (!QTest::qWaitForWindowExposed(&dialog)) {
                // The cast to int is needed because a lambda with several returns must give the
                // same type in each, and result() is an int.
                return int(QDialog::Rejected);
            }
            edit(options);
            Click(ok ? options.btnOkay : options.btnCancel);
            return dialog.result();
        });
        Window->mnuSetColors->trigger();
    }

    OptionsSandbox Sandbox;
    Game game;
    Settings settings;
    FakeDialogService Dialogs;
    std::unique_ptr<frmMain> Window;
};

// A picture's pixels, a bitmap's or a drawing's at its own size, in one format.
QImage Pixels(const QImage& picture) {
    return picture.convertToFormat(QImage::Format_ARGB32);
}

QImage Pixels(const QString& file) {
    return Pixels(QImage(file));
}

} // namespace

class tst_OptionsInWindow : public QObject {
    Q_OBJECT

private slots:
    void historyAndGridLabelsFollowAtOnce();
    void shippedSchemeReachesTheBoard_data();
    void shippedSchemeReachesTheBoard();
    void cancelledSchemeLeavesTheBoard();
    void boardColoursAndSafetyNetsFromThePlayPage();
    void transcriptFontReachesExistingText_data();
    void transcriptFontReachesExistingText();
};

// Both items start hidden, and ticking their boxes and pressing OK must show them without a
// restart. The list must also end inside the window's right edge, so showing it may not leave it
// cut off.
void tst_OptionsInWindow::historyAndGridLabelsFollowAtOnce() {
    GameWindow game;
    InstallOptionsCommand(*game.Window, game.Dialogs);
    QVERIFY(!game.Window->lstHistory->isVisible());
    QVERIFY(!game.Window->lblGrid[0]->isVisible());

    game.RunOptions([](frmClientOptions& options) {
        Tick(options.chkPlayOptions[3]); // "Show Move History"
        Tick(options.chkPlayOptions[1]); // "Show Grid Labels"
    });

    // Unanswered stays at 0 when no dialog was opened that the test had not prepared an answer
    // for.
    QCOMPARE(game.Dialogs.Unanswered, 0);
    QCOMPARE(game.settings.History, -1);
    QVERIFY(game.Window->lstHistory->isVisible());
    QVERIFY(game.Window->lblGrid[0]->isVisible());
    QVERIFY(game.Window->lstHistory->geometry().right() < game.Window->width());
    // The settings file is written when the game window closes, not here.
    QVERIFY(!QFileInfo::exists(game.Sandbox.Path(QStringLiteral("dorvash.ini"))));
}

// The Play page shows the square colours kept in [BoardBlack] and [BoardWhite], changes
// them on the board, and switches the save question off.
void tst_OptionsInWindow::boardColoursAndSafetyNetsFromThePlayPage() {
    GameWindow game;
    // The value goes past 255 on purpose. The dialog must show it as 255, yet pressing OK with
    // that colour untouched must leave 300 in the settings, so the shown colour may not be written
    // back unasked.
    game.settings.BoardWhiteR = 300; // a hand-edited part the board shows as 255
    game.settings.BoardWhiteG = 250;
    game.settings.BoardWhiteB = 240;
    InstallOptionsCommand(*game.Window, game.Dialogs);
    QColor darkShown;
    QColor lightShown;
    bool askTicked = false;
    game.Dialogs.ColourAnswers.push_back(QColor(40, 90, 60));
    // The colours and the tick are copied out before anything is clicked, as the dialog is closed
    // once RunOptions returns and the click changes the dark colour.
    game.RunOptions([&](frmClientOptions& options) {
        darkShown = options.txtBoardColour[0]->palette().color(QPalette::Base);
        lightShown = options.txtBoardColour[1]->palette().color(QPalette::Base);
        askTicked = options.chkMoreOptions[0]->isChecked();
        Click(options.btnBoardColour[0]);
        Tick(options.chkMoreOptions[0]);
    });
    QCOMPARE(game.Dialogs.Unanswered, 0);
    QCOMPARE(darkShown, QColor(0, 0, 0));
    QCOMPARE(lightShown, QColor(255, 250, 240));
    QVERIFY(askTicked);
    QCOMPARE(game.settings.BoardBlackR, 40);
    QCOMPARE(game.settings.BoardBlackG, 90);
    QCOMPARE(game.settings.BoardBlackB, 60);
    QCOMPARE(game.settings.BoardWhiteR, 300); // untouched colours keep their file values
    QCOMPARE(game.settings.AskToSaveGame, 0);
    QCOMPARE(game.settings.GameEndDialog, -1);
    // (1, 1) is a dark square, empty at the start.
    QCOMPARE(game.Window->Display().picBoard().pixel(2, 2), qRgb(40, 90, 60));
}

void tst_OptionsInWindow::shippedSchemeReachesTheBoard_data() {
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<bool>("fromList");
    QTest::newRow("Classic, from its file") << "classic" << false;
    QTest::newRow("Stone, from its file") << "stone" << false;
    QTest::newRow("Classic, from the list") << "classic" << true;
    QTest::newRow("Stone, from the list") << "stone" << true;
}

// The same scheme is taken either through the file chooser or by a click in the list, and both
// ways must end in the same settings and the same pictures. The scheme file is kept by its full
// path, the pictures by paths relative to the program directory.
void tst_OptionsInWindow::shippedSchemeReachesTheBoard() {
    QFETCH(QString, scheme);
    QFETCH(bool, fromList);
    GameWindow game;
    InstallOptionsCommand(*game.Window, game.Dialogs);
    const QString file = game.Sandbox.Path(QStringLiteral("schemes/%1.dps").arg(scheme));
    QStringList listed;
    if (!fromList) {
        game.Dialogs.FileAnswers.push_back(file);
    }
    game.RunOptions([&](frmClientOptions& options) {
        options.cmbOptions->setCurrentIndex(3);
        QVERIFY(options.lstSchemes->isVisible());
        for (int row = 0; row < options.lstSchemes->count(); ++row) {
            listed.append(options.lstSchemes->item(row)->text());
        }
        if (!fromList) {
            Click(options.btnChangePictureScheme);
            return;
        }
        // The list shows names with a capital while the files are in lower case, so "stone" is
        // looked up as "Stone". When nothing matches, value(0) gives a null pointer and not an
        // out-of-range access.
        QString name = scheme;
        name[0] = name[0].toUpper();
        QListWidgetItem* item = options.lstSchemes->findItems(name, Qt::MatchExactly).value(0);
        QVERIFY(item != nullptr);
        // The click goes to the viewport because that is the widget that receives mouse events in
        // a list, and visualItemRect is given in its coordinates.
        QTest::mouseClick(options.lstSchemes->viewport(), Qt::LeftButton, {},
                          options.lstSchemes->visualItemRect(item).center());
    });
    QVERIFY(listed.contains(QStringLiteral("Classic")) && listed.contains(QStringLiteral("Stone")));
    if (!fromList) {
        // The file dialog opens in the schemes folder.
        QCOMPARE(game.Dialogs.FileRequests.at(0).Directory, game.Sandbox.Path("schemes"));
    }

    QVERIFY2(game.Dialogs.Boxes.empty(), "loading a shipped scheme reported a problem");
    QCOMPARE(QString::fromStdString(game.settings.PictureScheme), file);
    const PiecePictures& pictures = game.Window->Display().Pictures();
    for (int16 kind = 1; kind <= 3; ++kind) {
        const QString blue = QStringLiteral("schemes/%1/blue%2.svg").arg(scheme).arg(kind);
        const QString red = QStringLiteral("schemes/%1/red%2.svg").arg(scheme).arg(kind);
        // Stored relative to the program directory, and loaded from there.
        QCOMPARE(QString::fromStdString(game.settings.BluePics[kind]), blue);
        QCOMPARE(QString::fromStdString(game.settings.RedPics[kind]), red);
        // A picture that failed to load is a null image, and two null images compare equal.
        // Without this check the blue comparison could pass with no picture on either side.
        QVERIFY(!Pixels(game.Sandbox.Path(blue)).isNull());
        QCOMPARE(Pixels(pictures.picBlue(kind)), Pixels(game.Sandbox.Path(blue)));
        QCOMPARE(Pixels(pictures.picRed(kind)), Pixels(game.Sandbox.Path(red)));
        QVERIFY(pictures.picBlue(kind) != pictures.picDefaultBlue(kind));
    }
    // The board was redrawn at the scheme's square size.
    const int size = pictures.picBlue(1).width();
    QCOMPARE(int(game.Window->Display().PieceSize()), size);
    QCOMPARE(game.Window->Display().picBoard().width(), 8 * size);
}

// Cancel must undo the scheme for the game but not the file already saved. The settings and the
// board are copied beforehand and compared afterwards, while mine.dps has to be on disk even
// though the dialog was cancelled.
void tst_OptionsInWindow::cancelledSchemeLeavesTheBoard() {
    GameWindow game;
    InstallOptionsCommand(*game.Window, game.Dialogs);
    const Settings before = game.settings;
    const QImage board = game.Window->Display().picBoard();
    game.Dialogs.FileAnswers.push_back(game.Sandbox.Path(QStringLiteral("schemes/stone.dps")));
    // The answers are used in the order they were queued: stone.dps for opening, then "mine" for
    // saving. The second has no extension, and the check for mine.dps shows that one is added.
    game.Dialogs.FileAnswers.push_back(game.Sandbox.Path(QStringLiteral("mine")));
    game.RunOptions(
        [](frmClientOptions& options) {
            options.cmbOptions->setCurrentIndex(3);
            Click(options.btnChangePictureScheme);
            Click(options.btnSavePictureScheme);
        },
        false);

    QCOMPARE(SettingsDiff(game.settings, before), QStringList());
    QCOMPARE(game.Window->Display().picBoard(), board);
    QCOMPARE(game.Window->Display().Pictures().picBlue(1),
             game.Window->Display().Pictures().picDefaultBlue(1));
    QVERIFY(QFileInfo(game.Sandbox.Path(QStringLiteral("mine.dps"))).isFile());
}

void tst_OptionsInWindow::transcriptFontReachesExistingText_data() {
    QTest::addColumn<bool>("connected");
    QTest::newRow("connected") << true;
    QTest::newRow("not connected") << false;
}

// Both lines are written before the options open, so the test sees what happens to old text. The
// font must reach it while connected, the new colour must not, and the words themselves must stay
// the same either way.
void tst_OptionsInWindow::transcriptFontReachesExistingText() {
    QFETCH(bool, connected);
    GameWindow game;
    LobbyState lobby;
    ClientEnvironment environment{lobby,         game.game,
                                  game.settings, game.Window->GameEngine(),
                                  game.Dialogs,  game.Sandbox.AppDir(),
                                  nullptr,       nullptr,
                                  kLobbyPort};
    frmClient client(environment);
    client.show();
    client.WriteTranscript("Bob: hello there\r\n", false);
    client.WriteTranscript("*** Carol has logged on\r\n", true);
    const QString textBefore = client.txtRX[0]->toPlainText();
    // Collects the colour of each run of equally formatted text, in order. It is called before and
    // after the options run, so it reads the document afresh each time.
    const auto colours = [&client] {
        QList<QColor> shown;
        for (QTextBlock block = client.txtRX[0]->document()->begin(); block.isValid();
             block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                shown << it.fragment().charFormat().foreground().color();
            }
        }
        return shown;
    };
    const QList<QColor> coloursBefore = colours();
    // Makes sure the two lines really differ in colour. If they shared one, a change that painted
    // the whole transcript in a single colour would be harder to notice below.
    QVERIFY(coloursBefore.size() >= 2 && coloursBefore.first() != coloursBefore.last());
    game.game.Connected = connected;
    // The callback is how the command reaches the lobby window, which the game window does not own
    // here: it lets the client apply the new fonts to itself.
    InstallOptionsCommand(*game.Window, game.Dialogs, [&client] { client.ApplyClientFonts(); });
    QFont chosen(QStringLiteral("Dorvash Test Face"));
    chosen.setPointSize(15);
    game.Dialogs.FontAnswers.push_back(chosen);
    game.Dialogs.ColourAnswers.push_back(QColor(255, 0, 0));
    game.RunOptions([](frmClientOptions& options) {
        options.cmbOptions->setCurrentIndex(1);
        Click(options.btnChangeFont[0]);
        Click(options.btnChange[2]);
    });

    QCOMPARE(game.settings.TranscriptFontName, std::string("Dorvash Test Face"));
    QCOMPARE(game.settings.TranscriptFontSize, 15);
    QCOMPARE(client.txtRX[0]->toPlainText(), textBefore);
    // A new colour is for lines written from now on; the lines there keep theirs.
    QCOMPARE(game.settings.TranscriptSysColor, 255);
    QCOMPARE(colours(), coloursBefore);
    // Every character already in the transcript takes the font only while connected; not
    // connected, the lobby window takes it from the settings when it next opens.
    int characters = 0;
    for (QTextBlock block = client.txtRX[0]->document()->begin(); block.isValid();
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            // Comparing with connected checks both directions in one line: every run has the new
            // face when connected, and none has it when not.
            QCOMPARE(format.font().family() == QStringLiteral("Dorvash Test Face"), connected);
            QCOMPARE(format.font().pointSize() == 15, connected);
            characters += it.fragment().length();
        }
    }
    // An empty transcript would skip the loops and pass without a single comparison, so some text
    // must have been counted.
    QVERIFY(characters > 0);
}

QTEST_MAIN(tst_OptionsInWindow)
#include "tst_OptionsInWindow.moc"
