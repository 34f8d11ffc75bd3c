// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's commands for playing the computer: the Options menu's "&Computer"
// submenu (the side it plays, its level), "&Take Back Move" and "&Redo Move" in the File menu
// and "Hi&nt" in
// the Help menu, with the outlines that show a hint on the board.

#include "display/PictureBox.h"
#include "ui/computer/ComputerPlayer.h"
#include "ui/computer/TakeBack.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QObject>

namespace dorvash {

class frmMain;

class ComputerCommands : public QObject {
    Q_OBJECT
public:
    explicit ComputerCommands(frmMain& window);

    ComputerPlayer& Player() { return player_; }
    TurnSnapshots& Snapshots() { return snapshots_; }

    // After each main-loop pass: the computer's turn, the take-back record and which of the
    // commands may be used now.
    void AfterPass();
    // While a piece slides, nothing may take back or ask for a hint.
    void SetSliding(bool sliding);

    QMenu* mnuOptionsComputer;
    QAction* mnuComputerBlue;
    QAction* mnuComputerRed;
    QAction* mnuComputerOff;
    QAction* mnuComputerEasy;
    QAction* mnuComputerMedium;
    QAction* mnuComputerHard;
    QAction* mnuFileTakeBack;
    QAction* mnuFileRedo;
    QAction* mnuHelpHint;
    // The hint's pick and place squares.
    SelectionOutline* shpHintPick;
    SelectionOutline* shpHintPlace;

private:
    void CreateMenus();
    void SideChosen(int16 side);
    void LevelChosen(int16 level);
    void TakeBackMove();
    void RedoMove();
    void ShowHint();
    void HideHint();
    void UpdateCommands();
    void ShowSideChecks();

    frmMain& window_;
    ComputerPlayer player_;
    TurnSnapshots snapshots_;
};

} // namespace dorvash
