// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// frmMain: the game window. It carries the visible board and jail, the status column, the
// move history, the grid labels and the menus, owns the board buffers, the piece pictures and
// the animation timer, and is the rules engine's host.

#include "dialogs/DialogService.h"
#include "dialogs/Twips.h"
#include "display/BoardDisplay.h"
#include "display/MoveAnimation.h"
#include "display/PictureBox.h"
#include "engine/Engine.h"
#include "engine/EngineHost.h"
#include "storage/AppDir.h"
#include "storage/GameFileCommands.h"
#include "storage/IniFile.h"
#include "storage/SettingsFile.h"
#include "ui/DialogAdapters.h"
#include "ui/HelpWindow.h"
#include "ui/NetworkLink.h"
#include "ui/SoundOutput.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dorvash {

class ComputerCommands;
class TargetMarks;

class frmMain : public QMainWindow, public EngineHost {
    Q_OBJECT
public:
    frmMain(Game& game, Settings& settings, DialogService& dialogs, ProgramFolders folders,
            QWidget* parent = nullptr);
    ~frmMain() override;

    Engine& GameEngine() { return engine_; }
    Game& State() { return game_; }
    Settings& CurrentSettings() { return settings_; }
    BoardDisplay& Display() { return display_; }
    MoveAnimation& Animation() { return animation_; }
    GameFileCommands& FileCommands() { return fileCommands_; }
    const std::string& AppDirectory() const { return appDir_; }
    TwipScale Scale() const { return scale_; }

    // Internet play; null plays hot-seat only.
    void SetNetworkLink(NetworkLink* link) { network_ = link; }
    // The victory and defeat sounds; null plays none.
    void SetSoundOutput(SoundOutput* sound) { sound_ = sound; }
    // What "&Options..." runs; without one the command says the options are not available.
    void SetOptionsCommand(std::function<void()> command) { optionsCommand_ = std::move(command); }

    // The computer opponent's commands, take back and hint.
    ComputerCommands& Computer() { return *computer_; }
    // Runs after every main-loop pass: the computer's turn and the commands' enabled state.
    void AfterPass();

    // The window has been closed; the main loop ends.
    bool Closed() const { return closed_; }

    // The window's geometry in twips, as the settings file holds it.
    WindowGeometry GeometryTwips() const;
    void ApplyGeometryTwips(const WindowGeometry& geometry);
    // The first window on a computer: most of the screen, in its middle.
    void FitToScreen();

    // The text colour of "Player is...": the local side's in a network game, else black.
    void SetPlayerIsColour(Colour colour);

    // A square as assistive technology names it: "4E, Blue Pawn", "3C, empty".
    QString SquareAccessibleName(int column, int row) const;
    // Says `text` to assistive technology as a status message, without moving the focus.
    void Announce(const QString& text);

    // The game on the board has moves that no saved or loaded file holds.
    bool HasUnsavedMoves() const;
    // Before the game on the board gives way to another: with unsaved moves, asks "Save the
    // current game first?". False keeps the game: Cancel, or a save that did not happen.
    bool OfferToSaveGame();
    // Loads the saved game at `path` (given on the command line); a file that cannot be read
    // says why and leaves the game on the board.
    void OpenGame(const std::string& path);

    void LayoutHistory();
    void ShowGridLabels();
    void LoadPiecePictures();
    void ShowSelectedZone();
    void ShowAllZones();

    // --- EngineHost
    void SetMoveStatus(const std::string& text) override;
    void SetCurPlayerLabel(const std::string& text, Colour colour) override;
    void SetMessage(const std::string& text) override;
    void Beep() override;
    void ShowSelection(bool visible) override;
    void PlaceSelection(int left, int top, int width, int height) override;
    void SetBoardPointer(BoardPointer pointer) override;
    PixelSize BoardInnerSize() const override;
    void DrawBoard() override;
    void AnimateMove(int16 slot, int16 targetX, int16 targetY) override;
    void MarkZoneSquare(int16 column, int16 row, int16 kind) override;
    int16 AskReturnChoice(int16 side) override;
    void HistoryAdded(const std::string& line) override;
    void HistoryCleared() override;
    void HistoryReplaced(const std::vector<std::string>& lines) override;
    void SetCaption(const std::string& text) override;
    void SendGameData(const std::string& data) override;
    void SendBoard() override;
    void SendRawText(const std::string& text) override;
    void MoveCompleted() override;
    std::string LocalNickName() const override;
    bool FileExists(const std::string& path) const override;
    void PlaySound(const std::string& path) override;
    void WriteGameLog() override;
    void GameEnded(const std::string& result) override;

    // --- Controls
    PictureBox* picDisplay;
    PictureBox* picDisplayJail;
    SelectionOutline* Shape1;
    // The keyboard's square on the board, shown while the board has the focus.
    SelectionOutline* shpCursor;
    // The squares the picked piece may go to, when the settings ask for them.
    TargetMarks* shpTargets;
    // The from- and to-squares of the last move and the square of a return after it.
    std::array<SelectionOutline*, 3> shpLastMove{};
    QFrame* linLeft;
    QFrame* linRight;
    QFrame* linTop;
    QFrame* linBottom;
    std::array<QLabel*, 16> lblGrid{};
    std::array<QLabel*, 2> Label1{};
    // "You play Blue" / "You play Red" during a network game, empty otherwise.
    QLabel* lblLocalSide;
    std::array<QFrame*, 2> Line1{};
    QLabel* lblCurPlayer;
    QLabel* lblMoveStatus;
    QLabel* lblMessage;
    QListWidget* lstHistory;

    // --- Menus
    QMenu* mnuFile;
    QAction* mnuFileNew;
    QAction* mnuFileLoad;
    QAction* mnuFileSave;
    QAction* mnuFileSaveAs;
    QAction* mnuFileInternet;
    QAction* mnuFileExit;
    QMenu* mnuOptions;
    QAction* mnuOptionsImperial;
    QAction* mnuOptionsOmbrel;
    QAction* mnuSetColors;
    // F11: the whole screen for the window, and back.
    QAction* mnuOptionsFullScreen;
    QMenu* mnuHelp;
    QAction* mnuHelpHelp;
    QAction* mnuOptionsShowZOC;
    QAction* mnuOptionsShowZOCAll;
    QAction* mnuHelpAbout;

    // The help window, while it is open.
    HelpWindow* Help() const { return help_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    // The board follows the size of the window's inner area.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The zone commands' message box, kept off the board that shows the zone.
    void AskToClearZone();
    void CreateControls();
    void CreateMenus();
    void CreateFullScreenCommand();
    void LayoutAroundBoard();
    void PlaceAroundBoard();
    void LayoutStatusColumn(int left, int top, int width, int bottom);
    void GrowToFitControls();
    // The largest square with which the board, the jail and the columns beside them fit the
    // inner area, never below the picture size.
    int FittingSquareSize() const;
    // Redraws the board at the fitting square size when that changed.
    void FitBoardToWindow();
    void SetGameCommandsEnabled(bool enabled);
    // Places the last move's outlines from the history, when the settings ask for them.
    void ShowLastMove();
    // Marks the picked piece's legal targets, or takes the marks away.
    void ShowTargets();
    // Keyboard play on the board: arrows move the cursor square, Space or Enter clicks it,
    // Escape puts a picked piece back, Z held shows the zone under the cursor.
    bool BoardKeyPressed(int key, bool repeated);
    void BoardKeyReleased(int key, bool repeated);
    void PlaceCursor();
    // Shows or hides the keyboard's square as the focus and the last input say.
    void ShowCursor();
    // The jail's accessible name lists the pieces in it.
    void DescribeJail();
    // The history list's last line in view; current only while the list has the focus.
    void FollowHistoryEnd();
    // The game-end dialog: a new game, saving this one, or nothing.
    void ShowGameEnd(const QString& result);
    // A save, save-as or load that happened: the board's moves are in a file now.
    void MarkSaved(bool saved);
    // The caption the engine set, after "*" while there are unsaved moves.
    void ShowTitle();

    void mnuFileInternet_Click();
    void mnuOptions_Show();
    void mnuSetColors_Click();
    void mnuHelpHelp_Click();
    void mnuHelpAbout_Click();
    void Form_QueryUnload();
    void Form_Unload();

    Game& game_;
    Settings& settings_;
    DialogService& dialogs_;
    std::string appDir_;
    std::string settingsDir_;
    TwipScale scale_;
    Engine engine_;
    BoardDisplay display_;
    MoveAnimation animation_;
    DialogFileCommandUi fileUi_;
    GameFileCommands fileCommands_;
    DialogIniErrorSink iniErrors_;
    IniFile ini_;
    QPointer<HelpWindow> help_;
    NetworkLink* network_ = nullptr;
    SoundOutput* sound_ = nullptr;
    std::function<void()> optionsCommand_;
    bool closed_ = false;
    QString caption_ = QStringLiteral("Dorvash");
    // The history lines as the last saved or loaded file holds them.
    std::vector<std::string> savedHistory_;
    // A resize during a slide waits for its end: the slide keeps the squares it started with.
    bool fitPending_ = false;
    bool fitting_ = false;
    bool laying_ = false;
    bool layoutAgain_ = false;
    // The last input on the board came from the keyboard: its square shows with the focus.
    bool keyboardUser_ = false;
    class Announcer* announcer_ = nullptr;
    int cursorX_ = 4;
    int cursorY_ = 5;
    // Last, so that it goes first: its worker thread stops before the window's parts do.
    std::unique_ptr<ComputerCommands> computer_;
};

} // namespace dorvash
