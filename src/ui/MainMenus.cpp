// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/AboutBox.h"
#include "ui/HelpWindow.h"
#include "ui/MainWindow.h"

#include <QMenuBar>

namespace dorvash {

namespace {

// The menu owns the action it adds, so the returned pointer is only borrowed. The name becomes the
// Qt object name, by which findChild can look the action up. An entry called without a shortcut
// gets an empty QKeySequence, which means no key at all.
QAction* Item(QMenu* menu, const char* name, const QString& caption,
              const QKeySequence& shortcut = {}) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(shortcut);
    return action;
}

void Separator(QMenu* menu, const char* name) {
    menu->addSeparator()->setObjectName(QLatin1String(name));
}

} // namespace

// Builds the three menus first and connects them afterwards, so each connect finds its action
// already created. The constructor calls this after CreateControls. The mnu pointers have no
// initial value in the class, so nothing may use them, SetGameCommandsEnabled included, before
// this has run.
void frmMain::CreateMenus() {
    mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuFileNew = Item(mnuFile, "mnuFileNew", QStringLiteral("&New Game"), Qt::CTRL | Qt::Key_N);
    mnuFileLoad = Item(mnuFile, "mnuFileLoad", QStringLiteral("&Load Game"), Qt::CTRL | Qt::Key_L);
    // The shortcut every other program opens a file with, beside the first program's.
    mnuFileLoad->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_L), QKeySequence::Open});
    mnuFileSave = Item(mnuFile, "mnuFileSave", QStringLiteral("&Save Game"), Qt::CTRL | Qt::Key_S);
    mnuFileSaveAs = Item(mnuFile, "mnuFileSaveAs", QStringLiteral("Save Game &As"));
    Separator(mnuFile, "mnuFileSpacer1");
    mnuFileInternet = Item(mnuFile, "mnuFileInternet", QStringLiteral("Connect to &Internet"),
                           Qt::CTRL | Qt::Key_I);
    Separator(mnuFile, "mnuFileSpacer2");
    mnuFileExit = Item(mnuFile, "mnuFileExit", QStringLiteral("E&xit"), Qt::CTRL | Qt::Key_Q);

    mnuOptions = menuBar()->addMenu(QStringLiteral("&Options"));
    mnuOptions->setObjectName(QStringLiteral("mnuOptions"));
    mnuOptionsImperial = Item(mnuOptions, "mnuOptionsImperial", QStringLiteral("&Imperial Board"));
    // "&Options..." keeps the O.
    mnuOptionsOmbrel = Item(mnuOptions, "mnuOptionsOmbrel", QStringLiteral("O&mbrel Crown Board"));
    Separator(mnuOptions, "mnuOptionsSpacer1");
    mnuSetColors = Item(mnuOptions, "mnuSetColors", QStringLiteral("&Options..."));
    // A check mark shows only on a checkable action, so this has to come before mnuOptions_Show
    // sets the marks. The two boards are not in a QActionGroup; mnuOptions_Show is what keeps
    // exactly one of them ticked.
    for (QAction* board : {mnuOptionsImperial, mnuOptionsOmbrel}) {
        board->setCheckable(true);
    }
    mnuOptions_Show();

    mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuHelpHelp = Item(mnuHelp, "mnuHelpHelp", QStringLiteral("&Help on Dorvash"), Qt::Key_F1);
    Separator(mnuHelp, "mnuHelpSpacer1");
    mnuOptionsShowZOC = Item(mnuHelp, "mnuOptionsShowZOC", QStringLiteral("&Show ZOC"));
    mnuOptionsShowZOCAll = Item(mnuHelp, "mnuOptionsShowZOCAll", QStringLiteral("Show &ZOC All"));
    Separator(mnuHelp, "mnuHelpSpacer2");
    mnuHelpAbout = Item(mnuHelp, "mnuHelpAbout", QStringLiteral("&About Dorvash"));

    connect(mnuFileNew, &QAction::triggered, this, [this] {
        if (OfferToSaveGame()) {
            engine_.NewGame();
        }
    });
    // The question comes before the file is chosen, and a refusal leaves the current game alone.
    // LoadGame's result goes straight to MarkSaved, so a load that did not happen does not count
    // the board's moves as saved.
    connect(mnuFileLoad, &QAction::triggered, this, [this] {
        if (OfferToSaveGame()) {
            MarkSaved(fileCommands_.LoadGame());
        }
    });
    connect(mnuFileSave, &QAction::triggered, this,
            [this] { MarkSaved(fileCommands_.SaveGame()); });
    connect(mnuFileSaveAs, &QAction::triggered, this,
            [this] { MarkSaved(fileCommands_.SaveGameAs()); });
    connect(mnuFileInternet, &QAction::triggered, this, &frmMain::mnuFileInternet_Click);
    // Goes through close(), so leaving by the menu takes the same path through closeEvent, with
    // its save question, as closing the window itself.
    connect(mnuFileExit, &QAction::triggered, this, &QWidget::close);
    // Other code can change the settings through the shared reference, so the marks are read
    // afresh each time the menu opens.
    connect(mnuOptions, &QMenu::aboutToShow, this, &frmMain::mnuOptions_Show);
    // Qt flips a checkable action's own mark before it emits triggered. With GameBoard already 1,
    // choosing this entry would untick it; the handler stores 1 again and mnuOptions_Show restores
    // the tick. setChecked does not emit triggered, so this cannot loop.
    connect(mnuOptionsImperial, &QAction::triggered, this, [this] {
        settings_.GameBoard = 1;
        mnuOptions_Show();
    });
    connect(mnuOptionsOmbrel, &QAction::triggered, this, [this] {
        settings_.GameBoard = 2;
        mnuOptions_Show();
    });
    connect(mnuSetColors, &QAction::triggered, this, &frmMain::mnuSetColors_Click);
    connect(mnuHelpHelp, &QAction::triggered, this, &frmMain::mnuHelpHelp_Click);
    connect(mnuOptionsShowZOC, &QAction::triggered, this, &frmMain::ShowSelectedZone);
    connect(mnuOptionsShowZOCAll, &QAction::triggered, this, &frmMain::ShowAllZones);
    connect(mnuHelpAbout, &QAction::triggered, this, &frmMain::mnuHelpAbout_Click);
}

// Derives both marks from the one setting, so they cannot disagree. A GameBoard other than 1 ticks
// the Ombrel entry: 2 does, and so would 0.
void frmMain::mnuOptions_Show() {
    const bool imperial = settings_.GameBoard == 1;
    mnuOptionsImperial->setChecked(imperial);
    mnuOptionsOmbrel->setChecked(!imperial);
}

// network_ stays null until SetNetworkLink supplies a link, and the link is not owned here.
// Without one the command answers with a message instead of following the null pointer.
void frmMain::mnuFileInternet_Click() {
    if (network_ == nullptr) {
        dialogs_.MessageBox(this, QStringLiteral("Internet play is not available yet."),
                            DialogService::Buttons::Ok, DialogService::Icon::Information);
        return;
    }
    network_->ConnectToInternet();
}

// Calling an empty std::function throws std::bad_function_call, so the command is tested before it
// is run.
void frmMain::mnuSetColors_Click() {
    if (!optionsCommand_) {
        dialogs_.MessageBox(this, QStringLiteral("The options are not available yet."),
                            DialogService::Buttons::Ok, DialogService::Icon::Information);
        return;
    }
    optionsCommand_();
}

// Keeps at most one help window. WA_DeleteOnClose destroys it when the user closes it, and the
// QPointer help_ then turns null by itself, so the next call builds a new one. If it is still
// open, the same window returns to its contents and comes to the front.
void frmMain::mnuHelpHelp_Click() {
    if (!help_) {
        help_ = new HelpWindow;
        help_->setAttribute(Qt::WA_DeleteOnClose);
    }
    help_->ShowContents();
    help_->show();
    help_->raise();
    help_->activateWindow();
}

void frmMain::mnuHelpAbout_Click() {
    // The dialog lives on the stack although it has a parent. It is destroyed when the method
    // returns and takes itself off the parent's list of children, so the window does not delete it
    // a second time.
    frmSplash about(this);
    dialogs_.Exec(about);
}

} // namespace dorvash
