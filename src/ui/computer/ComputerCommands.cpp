// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/computer/ComputerCommands.h"

#include "ui/MainWindow.h"
#include "ui/Text.h"

namespace dorvash {

namespace {

// Puts the computer opponent's commands into the main window's menus and keeps their ticks and
// enabled states in step with the game. The commands pass their work to the player, which searches
// for moves, or to the snapshots, which take back and redo. Commands that change the side, the
// level or the position drop a running search, so that its answer cannot reach the changed game.
// AfterPass has to run after each main-loop pass: it lets the player act, records the turn and
// then refreshes the commands.
QAction* Item(QMenu* menu, const char* name, const QString& caption, QActionGroup* group) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    action->setCheckable(true);
    group->addAction(action);
    return action;
}

// A new item placed just before the named separator of a menu.
QAction* ItemBefore(QMenu* menu, const char* separator, const char* name, const QString& caption,
                    const QKeySequence& shortcut) {
    auto* action = new QAction(caption, menu);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(shortcut);
    // With no separator of that name this stays null, and insertAction then appends the item at
    // the menu's end.
    QAction* before = nullptr;
    for (QAction* a : menu->actions()) {
        if (a->objectName() == QLatin1String(separator)) {
            before = a;
        }
    }
    menu->insertAction(before, action);
    return action;
}

} // namespace

ComputerCommands::ComputerCommands(frmMain& window)
    : window_(window), player_(window.GameEngine(), window.CurrentSettings(), this) {
    shpHintPick = new SelectionOutline(window.picDisplay);
    shpHintPlace = new SelectionOutline(window.picDisplay);
    shpHintPick->setObjectName(QStringLiteral("shpHintPick"));
    shpHintPlace->setObjectName(QStringLiteral("shpHintPlace"));
    // A child widget that was not hidden would appear together with its parent.
    HideHint();
    CreateMenus();
    // Whatever replaces the position drops the computer's thinking about the old one.
    for (QAction* command : {window.mnuFileNew, window.mnuFileLoad}) {
        connect(command, &QAction::triggered, this, [this] {
            player_.Cancel();
            HideHint();
        });
    }
    // A press on the board ends a hint, but a search for the computer's own move goes on, because
    // CancelHint leaves that alone.
    connect(window.picDisplay, &PictureBox::MousePressed, this, [this] {
        player_.CancelHint();
        HideHint();
    });
}

void ComputerCommands::CreateMenus() {
    mnuOptionsComputer = window_.mnuOptions->addMenu(QStringLiteral("&Computer"));
    mnuOptionsComputer->setObjectName(QStringLiteral("mnuOptionsComputer"));
    // Action groups are exclusive by default, so sides and levels need one each to keep their
    // ticks independent.
    auto* sides = new QActionGroup(this);
    mnuComputerBlue =
        Item(mnuOptionsComputer, "mnuComputerBlue", QStringLiteral("Computer Plays &Blue"), sides);
    mnuComputerRed =
        Item(mnuOptionsComputer, "mnuComputerRed", QStringLiteral("Computer Plays &Red"), sides);
    mnuComputerOff =
        Item(mnuOptionsComputer, "mnuComputerOff", QStringLiteral("Computer &Off"), sides);
    mnuOptionsComputer->addSeparator()->setObjectName(QStringLiteral("mnuComputerSpacer1"));
    auto* levels = new QActionGroup(this);
    mnuComputerEasy = Item(mnuOptionsComputer, "mnuComputerEasy", QStringLiteral("&Easy"), levels);
    mnuComputerMedium =
        Item(mnuOptionsComputer, "mnuComputerMedium", QStringLiteral("&Medium"), levels);
    mnuComputerHard = Item(mnuOptionsComputer, "mnuComputerHard", QStringLiteral("&Hard"), levels);

    mnuFileTakeBack = ItemBefore(window_.mnuFile, "mnuFileSpacer1", "mnuFileTakeBack",
                                 QStringLiteral("&Take Back Move"), Qt::CTRL | Qt::Key_Z);
    // Also inserted directly before the separator, which puts it after Take Back Move.
    mnuFileRedo = ItemBefore(window_.mnuFile, "mnuFileSpacer1", "mnuFileRedo",
                             QStringLiteral("&Redo Move"), Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    // "&Help on Dorvash" has the H.
    mnuHelpHint = ItemBefore(window_.mnuHelp, "mnuHelpSpacer2", "mnuHelpHint",
                             QStringLiteral("Hi&nt"), Qt::CTRL | Qt::Key_H);

    // Ticks set by ShowSideChecks do not emit triggered, so refreshing them does not choose a side
    // or level again.
    connect(mnuComputerBlue, &QAction::triggered, this, [this] { SideChosen(kBlue); });
    connect(mnuComputerRed, &QAction::triggered, this, [this] { SideChosen(kRed); });
    connect(mnuComputerOff, &QAction::triggered, this, [this] { SideChosen(0); });
    connect(mnuComputerEasy, &QAction::triggered, this, [this] { LevelChosen(1); });
    connect(mnuComputerMedium, &QAction::triggered, this, [this] { LevelChosen(2); });
    connect(mnuComputerHard, &QAction::triggered, this, [this] { LevelChosen(3); });
    connect(mnuFileTakeBack, &QAction::triggered, this, &ComputerCommands::TakeBackMove);
    connect(mnuFileRedo, &QAction::triggered, this, &ComputerCommands::RedoMove);
    connect(mnuHelpHint, &QAction::triggered, this, &ComputerCommands::ShowHint);
    connect(mnuOptionsComputer, &QMenu::aboutToShow, this, &ComputerCommands::ShowSideChecks);
    ShowSideChecks();
    UpdateCommands();
}

void ComputerCommands::ShowSideChecks() {
    const int16 side = player_.Side();
    mnuComputerBlue->setChecked(side == kBlue);
    mnuComputerRed->setChecked(side == kRed);
    mnuComputerOff->setChecked(side == 0);
    const int16 level = window_.CurrentSettings().Level;
    mnuComputerEasy->setChecked(level == 1);
    // A level number other than 1 or 3 shows as Medium, so one level is ticked even for a value
    // such as 0 or 7.
    mnuComputerMedium->setChecked(level != 1 && level != 3);
    mnuComputerHard->setChecked(level == 3);
}

void ComputerCommands::SideChosen(int16 side) {
    if (window_.State().Connected) {
        side = 0; // a lobby connection means a human opponent
    }
    HideHint();
    player_.SetSide(side);
    ShowSideChecks();
    UpdateCommands();
}

void ComputerCommands::LevelChosen(int16 level) {
    window_.CurrentSettings().Level = level;
    // A search at the old level is dropped; the next pass starts one at the new level.
    if (player_.Thinking()) {
        player_.Cancel();
    }
    ShowSideChecks();
}

void ComputerCommands::TakeBackMove() {
    if (window_.State().Animating) {
        return;
    }
    // Cancel comes before the position changes: clicks queued for the old position must be gone,
    // and a late answer must count as outdated.
    player_.Cancel();
    HideHint();
    snapshots_.TakeBack(window_.GameEngine());
    UpdateCommands();
}

void ComputerCommands::RedoMove() {
    if (window_.State().Animating) {
        return;
    }
    player_.Cancel();
    HideHint();
    snapshots_.Redo(window_.GameEngine());
    UpdateCommands();
}

// The callback runs later, when the search has answered, and not at all if the request is refused
// or cancelled. UpdateCommands at the end greys the Hint command while the search runs.
void ComputerCommands::ShowHint() {
    HideHint();
    player_.RequestHint([this](const ai::Move& move) {
        // Measured when the answer arrives, since the board may have been resized during the
        // search.
        const PixelSize inner = window_.BoardInnerSize();
        const int w = static_cast<int>(RoundHalfEven(inner.Width, 8));
        const int h = static_cast<int>(RoundHalfEven(inner.Height, 8));
        using Mark = std::pair<SelectionOutline*, ai::Square>;
        for (const auto& [outline, sq] :
             {Mark{shpHintPick, move.From}, Mark{shpHintPlace, move.To}}) {
            // Columns and rows count from 1: with 40-pixel squares, column 3 and row 5 start at x
            // 80 and y 160.
            outline->setGeometry((ai::ColumnOf(sq) - 1) * w, (ai::RowOf(sq) - 1) * h, w, h);
            outline->show();
            outline->raise();
        }
        window_.Announce(
            QStringLiteral("Hint: %1 to %2")
                .arg(
                    window_.SquareAccessibleName(ai::ColumnOf(move.From), ai::RowOf(move.From)),
                    QString::fromStdString(SquareName(ai::ColumnOf(move.To), ai::RowOf(move.To)))));
    });
    UpdateCommands();
}

void ComputerCommands::HideHint() {
    shpHintPick->hide();
    shpHintPlace->hide();
}

void ComputerCommands::AfterPass() {
    Game& game = window_.State();
    // A lobby connection made during a game against the computer switches the computer off before
    // it can act in this pass.
    if (game.Connected && player_.Side() != 0) {
        SideChosen(0);
    }
    player_.AfterPass();
    snapshots_.Observe(game, Latin1(window_.lblMessage->text()));
    // Comes last because it depends on whether a search has just started and on what the snapshots
    // now hold.
    UpdateCommands();
}

// The end of a slide does not simply enable the three commands; UpdateCommands decides afresh
// which of them the new state allows.
void ComputerCommands::SetSliding(bool sliding) {
    if (sliding) {
        mnuFileTakeBack->setEnabled(false);
        mnuFileRedo->setEnabled(false);
        mnuHelpHint->setEnabled(false);
    } else {
        UpdateCommands();
    }
}

// A disabled action's shortcut is dead too, so these conditions also govern Ctrl+Z, Ctrl+Shift+Z
// and Ctrl+H.
void ComputerCommands::UpdateCommands() {
    const Game& game = window_.State();
    mnuOptionsComputer->setEnabled(!game.Connected);
    mnuFileTakeBack->setEnabled(snapshots_.CanTakeBack(game));
    mnuFileRedo->setEnabled(snapshots_.CanRedo(game));
    // RequestHint repeats the tests for a running search, the state and the side to move, and does
    // nothing when they fail.
    mnuHelpHint->setEnabled(!game.IsNetworkGame() && !game.Animating && !player_.Thinking() &&
                            game.GameState == kStatePickPiece && !game.RemoteToMove());
}

} // namespace dorvash
