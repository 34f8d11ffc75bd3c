// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Internet play as the main window sees it: "Connect to &Internet" opens one lobby window
// at a time, and the engine's network calls reach the lobby connection while one is open.

#include "net/frmClient.h"
#include "net/protocol/LobbyState.h"
#include "storage/AppDir.h"
#include "ui/NetworkLink.h"

#include <QObject>
#include <QPointer>

namespace dorvash {

class InternetPlay : public QObject, public NetworkLink {
    Q_OBJECT
public:
    // The lobby state lives here, for the whole run; `iniErrors` may be null (the lobby
    // window's position is then not kept), and so may `sideLabelColour`.
    InternetPlay(Game& game, Settings& settings, Engine& engine, DialogService& dialogs,
                 ProgramFolders folders, IniErrorSink* iniErrors,
                 std::function<void(Colour)> sideLabelColour, QObject* parent = nullptr);
    ~InternetPlay() override;

    // The open lobby window, or null.
    frmClient* Client() const;
    // Re-applies the client fonts from the settings to the open lobby window.
    void ApplyClientFonts() override;
    // Asked before an accepted invitation replaces the game on the board.
    void SetMayReplaceGame(std::function<bool()> ask) { mayReplaceGame_ = std::move(ask); }
    // The lobby server's port; tests use a server on a port of the system's choice.
    void SetServerPort(quint16 port) { environment_.ServerPort = port; }

    // --- NetworkLink
    void SendGameData(const std::string& data) override;
    void SendBoard() override;
    void SendRawText(const std::string& text) override;
    std::string LocalNickName() const override;
    // A fresh lobby window, or the open one brought to the front; dropped again when the
    // user gives no server.
    void ConnectToInternet() override;
    void MainWindowClosing() override;
    void MoveCompleted() override;

private:
    LobbyState lobby_;
    ClientEnvironment environment_;
    std::function<bool()> mayReplaceGame_;
    QPointer<frmClient> client_;
};

} // namespace dorvash
