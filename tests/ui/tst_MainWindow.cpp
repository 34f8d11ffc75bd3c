// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's menus, board-variant marks, history list, help window, about box, return
// dialog and closing.
#include "WindowFixture.h"
#include "ui/AboutBox.h"
#include "ui/HelpWindow.h"
#include "ui/ReturnDialog.h"

#include <QApplication>
#include <QMap>
#include <QMenuBar>

using namespace dorvash;
using namespace dorvash::testing;

// Drives the main window and its dialogs through Qt Test and compares what they show and store
// with fixed expectations. Each test builds its own WindowFixture, so settings, game state and
// recorded dialogs do not carry over from one test to the next. Modal dialogs are answered by
// handlers queued in the fixture before the command that opens them; the handlers note what they
// see, and the checks follow once the command has returned. Tests of the window's end trigger Exit
// or destroy the window, then look at what is left: the settings file, the loop's answer, or late
// events on a watched widget.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls a slot ending in _data first and then runs the slot of the same name once for
    // each row, so the two names must stay paired.
    void menuItems_data();
    void menuItems();
    void menusInOrder();
    void accessKeysDifferWithinEveryMenu();
    void boardVariantMarksAndNextGame();
    void historyListHiddenKeepsCollecting();
    void helpWindowShowsEveryPage();
    void aboutBoxIsFreshEachTime();
    void returnDialogLayouts_data();
    void returnDialogLayouts();
    void returnDialogAnswers_data();
    void returnDialogAnswers();
    void returnDialogShowsItsKeysAndFocusAndOwesAChoice();
    void exitSavesSettingsAndEndsTheLoop();
    void internetWithoutClientSaysSo();
    void destroyedWindowWithTheFocusRunsNothingOfItsOwn();
};

// One row for each named command: object name, title of the menu that holds it, caption with its
// access key, and main shortcut. The menu is given apart from the name because the two can differ:
// mnuOptionsShowZOC sits under Help, not Options.
void MainWindowTest::menuItems_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("shortcut");
    // An empty key sequence equals the shortcut of an action that has none, so these rows also
    // fail if a command gains a shortcut.
    const QKeySequence none;
    QTest::newRow("new") << "mnuFileNew"
                         << "&File"
                         << "&New Game" << QKeySequence("Ctrl+N");
    QTest::newRow("load") << "mnuFileLoad"
                          << "&File"
                          << "&Load Game" << QKeySequence("Ctrl+L");
    QTest::newRow("save") << "mnuFileSave"
                          << "&File"
                          << "&Save Game" << QKeySequence("Ctrl+S");
    QTest::newRow("save as") << "mnuFileSaveAs"
                             << "&File"
                             << "Save Game &As" << none;
    QTest::newRow("take back") << "mnuFileTakeBack"
                               << "&File"
                               << "&Take Back Move" << QKeySequence("Ctrl+Z");
    QTest::newRow("redo") << "mnuFileRedo"
                          << "&File"
                          << "&Redo Move" << QKeySequence("Ctrl+Shift+Z");
    QTest::newRow("internet") << "mnuFileInternet"
                              << "&File"
                              << "Connect to &Internet" << QKeySequence("Ctrl+I");
    QTest::newRow("exit") << "mnuFileExit"
                          << "&File"
                          << "E&xit" << QKeySequence("Ctrl+Q");
    QTest::newRow("imperial") << "mnuOptionsImperial"
                              << "&Options"
                              << "&Imperial Board" << none;
    QTest::newRow("ombrel") << "mnuOptionsOmbrel"
                            << "&Options"
                            << "O&mbrel Crown Board" << none;
    QTest::newRow("options") << "mnuSetColors"
                             << "&Options"
                             << "&Options..." << none;
    QTest::newRow("help") << "mnuHelpHelp"
                          << "&Help"
                          << "&Help on Dorvash" << QKeySequence("F1");
    QTest::newRow("zone") << "mnuOptionsShowZOC"
                          << "&Help"
                          << "&Show ZOC" << none;
    QTest::newRow("zones") << "mnuOptionsShowZOCAll"
                           << "&Help"
                           << "Show &ZOC All" << none;
    QTest::newRow("hint") << "mnuHelpHint"
                          << "&Help"
                          << "Hi&nt" << QKeySequence("Ctrl+H");
    QTest::newRow("about") << "mnuHelpAbout"
                           << "&Help"
                           << "&About Dorvash" << none;
}

// Finds the action by object name, so renaming an object in the window breaks its row even when
// caption and shortcut stay the same.
void MainWindowTest::menuItems() {
    QFETCH(QString, name);
    QFETCH(QString, menu);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, shortcut);
    WindowFixture fixture;
    // The search covers the window's whole tree of children and says nothing about the menu; that
    // is checked separately below.
    auto* action = fixture.window->findChild<QAction*>(name);
    QVERIFY2(action != nullptr, qPrintable(name));
    QCOMPARE(action->text(), caption);
    QCOMPARE(action->shortcut(), shortcut);
    if (name == "mnuFileLoad") {
        // shortcut() gives only the first of an action's shortcuts, here Ctrl+L. The platform's
        // standard Open key is an additional one and has to be looked up in the full list.
        QVERIFY(action->shortcuts().contains(QKeySequence::Open));
    }
    // Stays false when no top-level menu has the expected title, so a renamed menu fails the row
    // as surely as a misplaced command.
    bool inMenu = false;
    for (QAction* top : fixture.window->menuBar()->actions()) {
        if (top->text() == menu) {
            inMenu = top->menu()->actions().contains(action);
        }
    }
    QVERIFY(inMenu);
}

// Flattens the menu bar into one list, each menu title followed by its items, and compares it
// whole. Adding, moving or removing an item or a separator means changing this list as well. Full
// Screen and Computer are checked here but have no row in menuItems_data.
void MainWindowTest::menusInOrder() {
    WindowFixture fixture;
    QStringList seen;
    for (QAction* top : fixture.window->menuBar()->actions()) {
        seen << top->text();
        for (QAction* item : top->menu()->actions()) {
            // Separators have no caption to compare, so a dash stands in for each and keeps the
            // grouping part of the order.
            seen << (item->isSeparator() ? QStringLiteral("-") : item->text());
        }
    }
    QCOMPARE(seen, (QStringList{"&File",
                                "&New Game",
                                "&Load Game",
                                "&Save Game",
                                "Save Game &As",
                                "&Take Back Move",
                                "&Redo Move",
                                "-",
                                "Connect to &Internet",
                                "-",
                                "E&xit",
                                "&Options",
                                "&Imperial Board",
                                "O&mbrel Crown Board",
                                "-",
                                "&Options...",
                                "-",
                                "&Full Screen",
                                "&Computer",
                                "&Help",
                                "&Help on Dorvash",
                                "-",
                                "&Show ZOC",
                                "Show &ZOC All",
                                "Hi&nt",
                                "-",
                                "&About Dorvash"}));
    QCOMPARE(fixture.window->windowTitle(), QStringLiteral("Dorvash"));
}

// Alt and a letter, or the letter in an open menu, must reach one command only.
void MainWindowTest::accessKeysDifferWithinEveryMenu() {
    WindowFixture fixture;
    // Takes the character after the first ampersand in lower case, since access keys ignore case:
    // "Hi&nt" gives n and "E&xit" gives x. Without an ampersand, or with one as the last
    // character, it returns a null QChar.
    const auto accessKey = [](const QString& text) {
        const int at = text.indexOf(QLatin1Char('&'));
        return at >= 0 && at + 1 < text.size() ? text.at(at + 1).toLower() : QChar();
    };
    // The menu bar's own titles form the first group, because Alt and a letter chooses among them
    // just as a letter chooses within an open menu.
    QList<QList<QAction*>> menus{fixture.window->menuBar()->actions()};
    for (QMenu* menu : fixture.window->findChildren<QMenu*>()) {
        menus << menu->actions();
    }
    for (const QList<QAction*>& actions : menus) {
        // Starts empty for each group: the same letter may serve in two different menus, as the S
        // of Save Game and of Show ZOC does.
        QMap<QChar, QString> seen;
        for (QAction* action : actions) {
            if (action->isSeparator()) {
                continue;
            }
            const QChar key = accessKey(action->text());
            QVERIFY2(!key.isNull(), qPrintable(action->text() + " has no access key"));
            // The map keeps the caption that claimed each letter first, so a failure names both
            // commands.
            QVERIFY2(!seen.contains(key),
                     qPrintable(action->text() + " and " + seen.value(key) + " share a key"));
            seen.insert(key, action->text());
        }
    }
}

// Choosing a board variant changes the setting and the marks at once but leaves the pieces of the
// running game alone; the layout follows with the next New Game. Piece 1 shows it: column 4 on the
// Imperial board, column 3 on the Ombrel Crown one.
void MainWindowTest::boardVariantMarksAndNextGame() {
    WindowFixture fixture;
    frmMain& window = *fixture.window;
    QVERIFY(window.mnuOptionsImperial->isChecked());
    QVERIFY(!window.mnuOptionsOmbrel->isChecked());
    window.mnuOptionsOmbrel->trigger();
    // QCOMPARE wants both sides to be of one type, hence int16{2} and not a plain 2.
    QCOMPARE(fixture.settings.GameBoard, int16{2});
    // The running game keeps its Imperial layout.
    QCOMPARE(fixture.game.Pieces[1].X, ToFixed(4));
    // A settings value other than 1 marks the Ombrel Crown Board when the menu opens.
    fixture.settings.GameBoard = 3;
    // The setting was changed behind the menu's back, so the marks are read again only when the
    // menu is about to open. Emitting the signal does this without showing a menu.
    emit window.mnuOptions->aboutToShow();
    QVERIFY(window.mnuOptionsOmbrel->isChecked());
    QVERIFY(!window.mnuOptionsImperial->isChecked());
    // GameBoard is still 3 here, so the new game also shows that such a value lays out the Ombrel
    // Crown Board and does not merely mark it.
    window.mnuFileNew->trigger();
    QCOMPARE(fixture.game.Pieces[1].X, ToFixed(3));
    QCOMPARE(fixture.game.Pieces[14].X, ToFixed(2));
    window.mnuOptionsImperial->trigger();
    QVERIFY(window.mnuOptionsImperial->isChecked());
    QCOMPARE(fixture.settings.GameBoard, int16{1});
}

// The list gathers moves while it is hidden, so showing it in the middle of a game must reveal
// those already made.
void MainWindowTest::historyListHiddenKeepsCollecting() {
    WindowFixture fixture;
    frmMain& window = *fixture.window;
    QVERIFY(!window.lstHistory->isVisible());
    // Each move takes two clicks, one to pick the piece and one to place it: Blue goes from (4, 5)
    // to (4, 4), then Red from (3, 4) to (4, 4). Four clicks therefore give two lines.
    fixture.Click(4, 5);
    fixture.Click(4, 4);
    fixture.Click(3, 4);
    fixture.Click(4, 4); // Red's Pawn takes Blue's
    QCOMPARE(window.lstHistory->count(), 2);
    fixture.settings.History = -1;
    // Changing the setting alone moves nothing in this test; the call applies it to the window
    // that is already open.
    window.LayoutHistory();
    QVERIFY(window.lstHistory->isVisible());
    QVERIFY(window.lstHistory->isEnabled());
    QCOMPARE(window.lstHistory->count(), 2);
    // No line became current: that would take a screen reader to the list.
    QCOMPARE(window.lstHistory->currentRow(), -1);
    QCOMPARE(window.lstHistory->item(0)->text(), QString::fromStdString(fixture.game.History[0]));
    // Its bottom lines up with the bottom of the visible jail; it stands right of the column.
    QCOMPARE(window.lstHistory->geometry().bottom(), window.picDisplayJail->geometry().bottom());
    QVERIFY(window.lstHistory->x() > window.Label1[1]->geometry().right());
    QVERIFY(window.lstHistory->geometry().right() < window.centralWidget()->width());
    window.mnuFileNew->trigger();
    // A new game empties the list while it is on show.
    QCOMPARE(window.lstHistory->count(), 0);
}

// Walks the help pages by setting the browser's address directly, then opens help a second time
// and finally closes the main window.
void MainWindowTest::helpWindowShowsEveryPage() {
    WindowFixture fixture;
    fixture.window->mnuHelpHelp->trigger();
    HelpWindow* help = fixture.window->Help();
    QVERIFY(help != nullptr);
    QVERIFY(help->isVisible());
    QTextBrowser* browser = help->Browser();
    QCOMPARE(browser->source(), QUrl("qrc:/help/index.html"));
    for (const char* page : {"rules.html", "hotseat.html", "internet.html", "options.html"}) {
        browser->setSource(QUrl(QStringLiteral("qrc:/help/") + QLatin1String(page)));
        // A page missing from the resources would leave little or no text, so the length check
        // catches a broken resource as well as a stub. The page's name is printed on failure.
        QVERIFY2(browser->toPlainText().size() > 500, page);
    }
    browser->setSource(QUrl("qrc:/help/rules.html"));
    const QString rules = browser->toPlainText();
    for (const char* topic : {"Master", "Officer", "Pawn", "zone", "Lost Power", "jail"}) {
        QVERIFY2(rules.contains(QLatin1String(topic), Qt::CaseInsensitive), topic);
    }
    // F1 again brings the same window back at its contents.
    fixture.window->mnuHelpHelp->trigger();
    QCOMPARE(fixture.window->Help(), help);
    // The browser was left on rules.html above, so finding index.html here shows that the command
    // really went back to the contents.
    QCOMPARE(browser->source(), QUrl("qrc:/help/index.html"));
    // Closing the main window closes the help window too.
    fixture.window->close();
    QVERIFY(help == nullptr || !help->isVisible());
}

void MainWindowTest::aboutBoxIsFreshEachTime() {
    WindowFixture fixture;
    // Holds what the handler saw of the box. The values are copied out because the checks run
    // after the command has returned, when the box can no longer be relied on.
    struct Seen {
        frmSplash* Box;
        QString Title;
        QSize Picture;
        QString Notice;
        QString Licence;
        bool LicenceFits;
        bool ButtonCentred;
        int Result;
    };
    QList<Seen> seen;
    for (int i = 0; i < 2; ++i) {
        // A handler is queued before each opening. It returns an int, so QVERIFY and QCOMPARE,
        // which leave the function with a bare return, cannot be used inside it; it records
        // booleans instead.
        fixture.dialogs.DialogHandlers.push_back([&](QDialog& dialog) {
            auto* about = qobject_cast<frmSplash*>(&dialog);
            if (about == nullptr) {
                return int(QDialog::Rejected);
            }
            // Integer division drops half a pixel when the spare width is odd, so the button's
            // position has to be rounded down in the same way to match.
            const bool centred =
                about->btnOkay->x() == (about->width() - about->btnOkay->width()) / 2;
            const QRect licence = about->lblLicence->geometry();
            const bool fits = about->rect().contains(licence) &&
                              !licence.intersects(about->Label1->geometry()) &&
                              !licence.intersects(about->btnOkay->geometry());
            // Clicked before the record is made, so that the result stored is the one the button
            // set.
            about->btnOkay->click();
            seen.append({about, about->windowTitle(), about->Picture1->pixmap().size(),
                         about->Label1->text(), about->lblLicence->text(), fits, centred,
                         about->result()});
            return about->result();
        });
        fixture.window->mnuHelpAbout->trigger();
    }
    // Fails if a dialog of another type came up, since the handler then returns without adding a
    // record.
    QCOMPARE(seen.size(), 2);
    for (const Seen& box : seen) {
        QCOMPARE(box.Title, QStringLiteral("Dorvash 2.6.4"));
        QCOMPARE(box.Picture, QSize(300, 225));
        QVERIFY(box.Notice.contains(QStringLiteral("the Dorvash authors")));
        QVERIFY(box.Notice.contains(QStringLiteral("the Dorvash developers")));
        QVERIFY(
            box.Licence.contains(QStringLiteral("GNU General Public License, version 3 or later")));
        QVERIFY(box.LicenceFits);
        QVERIFY(box.ButtonCentred);
        QCOMPARE(box.Result, int(QDialog::Accepted));
    }
    QCOMPARE(fixture.dialogs.DialogsRun, (std::vector<QString>{"frmSplash", "frmSplash"}));
    QCOMPARE(VersionText(), QStringLiteral("2.6.4"));
}

// Expected positions in twips, 15 to the pixel, on both sides of the change of layout between 69
// and 70 pixels. Up to 69 the pictures grow around fixed centres and the dialog keeps its size.
void MainWindowTest::returnDialogLayouts_data() {
    QTest::addColumn<int>("picSize");
    QTest::addColumn<QRect>("officer");
    QTest::addColumn<QRect>("label");
    QTest::addColumn<QRect>("pawn");
    QTest::addColumn<QSize>("inner");
    QTest::newRow("32 pixels, centred in their cells")
        << 32 << QRect(300, 367, 480, 480) << QRect(1080, 120, 1455, 975)
        << QRect(2835, 367, 480, 480) << QSize(3645, 1230);
    QTest::newRow("69 pixels, still centred")
        << 69 << QRect(22, 90, 1035, 1035) << QRect(1080, 120, 1455, 975)
        << QRect(2557, 90, 1035, 1035) << QSize(3645, 1230);
    // Here the parts follow one another with gaps of 120 twips. The picture is 70 * 15 = 1050
    // wide, so the label starts at 120 + 1050 + 120 = 1290, the Pawn at 1290 + 1455 + 120 = 2865,
    // and the inner width is 2865 + 1050 + 120 = 4035.
    QTest::newRow("70 pixels, side by side")
        << 70 << QRect(120, 120, 1050, 1050) << QRect(1290, 120, 1455, 975)
        << QRect(2865, 120, 1050, 1050) << QSize(4035, 1290);
}

void MainWindowTest::returnDialogLayouts() {
    QFETCH(int, picSize);
    QFETCH(QRect, officer);
    QFETCH(QRect, label);
    QFETCH(QRect, pawn);
    QFETCH(QSize, inner);
    WindowFixture fixture;
    frmReturn dialog(fixture.window.get());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Return Piece to Play"));
    // Loaded centred over the main window, before the pictures size it.
    const QRect main = fixture.window->frameGeometry();
    // Compared before SetPicSize, because the formula uses the dialog's current width and height
    // and the pictures change them.
    QCOMPARE(dialog.pos(), QPoint(main.left() + (main.width() - dialog.width()) / 2,
                                  main.top() + (main.height() - dialog.height()) / 2));
    dialog.SetPicSize(int16(picSize));
    QCOMPARE(dialog.PicSize(), int16(picSize));
    QCOMPARE(dialog.OfficerTwips(), officer);
    QCOMPARE(dialog.LabelTwips(), label);
    QCOMPARE(dialog.PawnTwips(), pawn);
    QCOMPARE(dialog.InnerTwips(), inner);
    QCOMPARE(dialog.picReturnOfficer->size(), QSize(picSize, picSize));
    // Twips become pixels by rounding to the nearest: for 69-pixel pictures the Pawn's 2557 / 15 =
    // 170.47 gives 170.
    QCOMPARE(dialog.picReturnPawn->x(), qRound(pawn.left() / 15.0));
    // For 32-pixel pictures 3645 by 1230 twips make a dialog of 243 by 82 pixels.
    QCOMPARE(dialog.size(), QSize(qRound(inner.width() / 15.0), qRound(inner.height() / 15.0)));
    // Every picture lies inside the dialog and clear of the request.
    for (QWidget* picture : {static_cast<QWidget*>(dialog.picReturnOfficer),
                             static_cast<QWidget*>(dialog.picReturnPawn)}) {
        QVERIFY(dialog.rect().contains(picture->geometry()));
        QVERIFY(!picture->geometry().intersects(dialog.Label1->geometry()));
    }
}

// The expected numbers are what AskReturnChoice gives back: 2 for the Officer and 1 for the Pawn.
void MainWindowTest::returnDialogAnswers_data() {
    QTest::addColumn<QString>("click"); // the picture clicked
    QTest::addColumn<int>("choice");
    QTest::newRow("Officer") << "picReturnOfficer" << 2;
    QTest::newRow("Pawn") << "picReturnPawn" << 1;
}

// Asks for Red's choice, clicks the named picture from within the handler, and then compares the
// Officer picture shown with Red's own, pixel by pixel.
void MainWindowTest::returnDialogAnswers() {
    QFETCH(QString, click);
    QFETCH(int, choice);
    WindowFixture fixture;
    QImage officerShown;
    fixture.dialogs.DialogHandlers.push_back([&](QDialog& dialog) {
        auto* ask = qobject_cast<frmReturn*>(&dialog);
        // Kept outside the handler and taken before the click, since the click settles the dialog.
        officerShown = ask->picReturnOfficer->Image();
        QTest::mouseClick(ask->findChild<PictureBox*>(click), Qt::LeftButton);
        return ask->result();
    });
    QCOMPARE(int(fixture.window->AskReturnChoice(kRed)), choice);
    QCOMPARE(fixture.dialogs.DialogsRun, std::vector<QString>{"frmReturn"});
    // Red's Officer on white: green pixels of the picture show the white box.
    const QImage& red = fixture.window->Display().Pictures().picRed(kOfficer);
    QCOMPARE(officerShown.size(), QSize(32, 32));
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            QCOMPARE(officerShown.pixel(x, y),
                     red.pixel(x, y) == KeyGreen ? 0xFFFFFFFF : red.pixel(x, y));
        }
    }
}

// Shows the dialog directly instead of through AskReturnChoice, so the test can go on sending keys
// and looking at it while it stays open.
void MainWindowTest::returnDialogShowsItsKeysAndFocusAndOwesAChoice() {
    WindowFixture fixture;
    frmReturn dialog(fixture.window.get());
    dialog.SetPicSize(32);
    QVERIFY(dialog.Label1->text().contains(QStringLiteral("(O)")));
    QVERIFY(dialog.Label1->text().contains(QStringLiteral("(P)")));
    QVERIFY(!dialog.Label1->text().contains(QStringLiteral("click"), Qt::CaseInsensitive));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QTRY_VERIFY(dialog.picReturnOfficer->hasFocus());
    // True when the focus frame is visible, encloses the given picture and does not touch the
    // other one, so a frame drawn around both would fail.
    const auto framed = [&](QWidget* picture) {
        return dialog.shpFocus->isVisible() &&
               dialog.shpFocus->geometry().contains(picture->geometry()) &&
               !dialog.shpFocus->geometry().intersects((picture == dialog.picReturnOfficer
                                                            ? dialog.picReturnPawn
                                                            : dialog.picReturnOfficer)
                                                           ->geometry());
    };
    QVERIFY(framed(dialog.picReturnOfficer));
    // Sent to the dialog and not to the focused picture; the focus must still move on from the
    // Officer to the Pawn.
    QTest::keyClick(&dialog, Qt::Key_Tab);
    QVERIFY(dialog.picReturnPawn->hasFocus());
    QVERIFY(framed(dialog.picReturnPawn));
    // Escape and the close button choose nothing; the dialog waits for a choice.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    dialog.close();
    QVERIFY(dialog.isVisible());
    // Zero means that nothing has been chosen yet, so a refused close must leave it as it was.
    QCOMPARE(int(dialog.ReturnChoice()), 0);
    // The Pawn has the focus at this point, so the letter O must choose the Officer whatever is
    // focused.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(int(dialog.ReturnChoice()), int(frmReturn::kChoiceOfficer));
}

// Exit has to close the window, end the game, write the settings and stop the loop, in one
// command.
void MainWindowTest::exitSavesSettingsAndEndsTheLoop() {
    WindowFixture fixture;
    // Set to something other than the Imperial board the window starts with, so the value in the
    // file must come from the current settings and not from a default.
    fixture.settings.GameBoard = 2;
    fixture.window->mnuFileExit->trigger();
    QVERIFY(fixture.window->Closed());
    QCOMPARE(fixture.game.GameState, kStateNone);
    QFile ini(fixture.folder.filePath("dorvash.ini"));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    QVERIFY(text.contains("GameBoard=2"));
    QVERIFY(text.contains("[Position]"));
    // RunOnePass answers false once the window has closed, which is what ends the loop that calls
    // it.
    QVERIFY(!RunOnePass(fixture.engine(), *fixture.window));
}

// The command must answer with exactly one message box and not do nothing in silence.
void MainWindowTest::internetWithoutClientSaysSo() {
    WindowFixture fixture;
    fixture.window->mnuFileInternet->trigger();
    QCOMPARE(fixture.dialogs.Boxes.size(), size_t{1});
    QCOMPARE(fixture.dialogs.Boxes[0].Text, QStringLiteral("Internet play is not available yet."));
}

namespace {

// Counts the events a widget gets from being placed or raised once `after` has gone.
class LateEvents : public QObject {
public:
    // Watches one object and waits for the end of another. Naming this as the context of the
    // connection drops it if the counter goes first.
    LateEvents(QWidget* watched, QObject* after) {
        watched->installEventFilter(this);
        connect(after, &QObject::destroyed, this, [this] { gone_ = true; });
    }
    int Count() const { return count_; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        // Events that come while the window's parts still exist are ordinary and are not counted;
        // only placing, resizing or raising after that point is.
        if (gone_ &&
            (type == QEvent::ZOrderChange || type == QEvent::Move || type == QEvent::Resize)) {
            ++count_;
        }
        // Returning false lets the event go on to the widget, so counting does not change what is
        // being watched.
        return false;
    }

private:
    bool gone_ = false;
    int count_ = 0;
};

} // namespace

// The window goes while its board holds the focus, as at the end of the program: the board's
// focus loss comes after the window's own parts are gone and must reach none of its code.
// Under ASan and UBSan the same happened as a use of the destroyed window in PlaceCursor.
void MainWindowTest::destroyedWindowWithTheFocusRunsNothingOfItsOwn() {
    WindowFixture f;
    // A widget gets the keyboard focus only in the active window, so the window is activated and
    // waited for before the board is given the focus.
    QApplication::setActiveWindow(f.window.get());
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    // The Tab reason makes the focus arrive as it would from the keyboard, which matters for the
    // cursor square watched below.
    f.window->picDisplay->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(f.window->picDisplay->hasFocus());
    // The animation's timer is a part of the window, gone when its destructor has run.
    LateEvents late(f.window->shpCursor, &f.window->Animation().Timer1());
    // Destroys the window while the board still has the focus. Child widgets go in the base class
    // destructor, after the window's own members, which is when the focus loss arrives.
    f.window.reset();
    QCOMPARE(late.Count(), 0);
}

// Supplies main() with a QApplication and runs the test slots. The moc file included after it is
// needed because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(MainWindowTest)
#include "tst_MainWindow.moc"
