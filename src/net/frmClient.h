// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The lobby window: the general and private transcripts, the users list, the chat input and
// the buttons and menus of the lobby commands. It owns the connection to the server and the
// lobby conversation, and shows everything that conversation shows or asks.

#include "engine/EngineHost.h"
#include "net/ClientSocket.h"
#include "net/Reconnect.h"
#include "net/protocol/LobbyClient.h"
#include "net/protocol/LobbyView.h"

#include <QMainWindow>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QSoundEffect;
class QPlainTextEdit;

namespace dorvash {

class DialogService;
class Engine;
class IniErrorSink;
struct Game;
struct LobbyState;
struct Settings;

// What a lobby window works with; it lives as long as the program.
struct ClientEnvironment {
    LobbyState& Lobby;
    Game& State;
    Settings& Options;
    Engine& GameEngine;
    DialogService& Dialogs;
    // Home of "servers.txt".
    std::string AppDir;
    // Reports misuse of the settings file; without one the window's position is neither read
    // nor saved.
    IniErrorSink* IniErrors = nullptr;
    // Colours the main window's "Player is..." label.
    std::function<void(Colour)> SideLabelColour;
    quint16 ServerPort = kLobbyPort;
    // Folder of the settings file, when it is not AppDir (an installed copy).
    std::string SettingsDir = {};
};

class frmClient : public QMainWindow, public LobbyView {
    Q_OBJECT
public:
    explicit frmClient(const ClientEnvironment& environment, QWidget* parent = nullptr);
    ~frmClient() override;

    // Shows the window, asks for the server and starts connecting.
    void Open();
    // The server dialog, then the connection attempt; Connected stays false when cancelled.
    void ConnectToServer();
    // The window has been closed and waits to be deleted.
    bool IsClosed() const { return closed_; }
    // The connection has gone and is not being mended: File > Reconnect, or the main
    // window's Connect to Internet (the server dialog), makes a new one in this window.
    bool IsDead() const { return dead_; }
    // File > Reconnect: the same server again.
    void Reconnect();

    LobbyClient& Conversation() { return conversation_; }
    // Asked before an accepted invitation replaces the game on the board; none lets it.
    void SetMayReplaceGame(std::function<bool()> ask) { mayReplaceGame_ = std::move(ask); }

    // --- Properties of the window
    const std::string& NickName() const { return conversation_.NickName(); }
    void SetNickName(const std::string& name) { conversation_.SetNickName(name); }
    bool PrivateMode() const { return privateMode_; }
    void SetPrivateMode(bool on);
    void SetCaption() { conversation_.SetCaption(); }

    // Puts the three font settings on the transcripts, the users list and the chat input.
    void ApplyClientFonts();

    // --- LobbyView
    void WriteTranscript(const std::string& text, bool system) override;
    int UserCount() const override;
    std::string UserEntry(int index) const override;
    void AddUser(const std::string& entry) override;
    void RemoveUser(int index) override;
    int FindUser(const std::string& name) const override;
    void ClearUsers() override;
    int SelectedUser() const override;
    void SelectUser(int index) override;
    void ShowMessageBox(const std::string& text, const std::string& title,
                        MessageIcon icon) override;
    bool AskYesNo(const std::string& text, const std::string& title) override;
    bool MayReplaceGame() override;
    std::string AskText(const std::string& prompt, const std::string& title,
                        const std::string& defaultText) override;
    void FocusChatInput() override;
    void SetWindowCaption(const std::string& text) override;
    void SetInviteEnabled(bool enabled) override;
    void SetBreakEnabled(bool enabled) override;
    void CloseWindow() override;
    void SetSideLabelColour(Colour colour) override;
    void SeatResumed(bool back) override;
    void Beep() override;
    bool FileExists(const std::string& path) const override;
    void PlaySound(const std::string& path) override;

    // --- Controls
    QLabel* lblRX;
    std::array<QPlainTextEdit*, 2> txtRX;
    QLabel* lblUsers;
    QListWidget* lstUsers;
    QPushButton* btnP;
    QPushButton* btnInvite;
    QPushButton* btnBreak;
    QPushButton* btnNickname;
    QPushButton* btnExit;
    QLineEdit* txtTX;
    QLabel* lblTX;
    QFrame* linHoriz;
    QFrame* linVert;
    ClientSocket AsyncSocket1;

    QMenu* mnuFile;
    QAction* mnuFileReconnect;
    QAction* mnuFileExit;
    // "Connection lost. Reconnecting in N s..." with its Cancel button.
    ReconnectBar* Reconnecting;
    QMenu* mnuActions;
    QAction* mnuActionsInvite;
    QAction* mnuActionsBreak;
    QAction* mnuActionsNickname;
    QAction* mnuActionsSwap;
    QAction* mnuActionsClearTranscript;
    QAction* mnuActionsClearPrivateTranscript;
    QMenu* mnuView;
    QAction* mnuViewTranscript;
    QAction* mnuViewTranscriptPrivate;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void CreateMenus();
    void Form_Load();
    void Form_Resize();
    const std::string& SettingsDir() const {
        return env_.SettingsDir.empty() ? env_.AppDir : env_.SettingsDir;
    }
    void LoadClientPosition();
    void SaveClientPosition();
    void txtTX_Enter();
    void btnP_Click();
    void mnuActions_Open();
    void mnuView_Open();
    void AsyncSocket1_Connect(bool peer);
    void AsyncSocket1_Read(const std::string& text);
    // --- Connection trouble (frmClientConnection.cpp)
    void CreateReconnect();
    void ShowReconnectBar(bool shown);
    void StartConnecting();
    void AsyncSocket1_Close();
    void ConnectionFailed(const std::string& reason);
    void TryAgainNow();
    // The seat is given up (the wait is over, or Cancel): the window stays, dead.
    void EndReconnecting();
    // Cancel in the bar: the seat is given up, and a server that speaks version 2 is told.
    void CancelReconnecting();
    // Break, also while the connection is being mended.
    void btnBreak_Click();
    // After Cancel: tries on in the background, only to tell the server the seat is given
    // up, until it is told or the seat's wait is over.
    void TellLeaving();
    void StopTelling();
    void SetDead(bool dead);

    // Runs a modal question; see closeEvent.
    template <typename Ask> auto Modal(Ask ask);

    ClientEnvironment env_;
    std::function<bool()> mayReplaceGame_;
    LobbyClient conversation_;
    // The entries of lstUsers by name, each name's in list order, so that a rename or a
    // removal does not read the whole list.
    std::unordered_map<std::string, std::deque<QListWidgetItem*>> usersByName_;
    std::unique_ptr<QSoundEffect> sound_;
    bool privateMode_ = false;
    bool closed_ = false;
    bool dead_ = false;
    // The schedule's tries only tell the server that the seat is given up.
    bool telling_ = false;
    ReconnectSchedule reconnect_;
    // Modal questions open on this window.
    int modalDepth_ = 0;
};

} // namespace dorvash
