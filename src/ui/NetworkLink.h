// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one place where Internet play plugs into the main window. Until a link is set
// (frmMain::SetNetworkLink), the window plays hot-seat only: the engine's network calls do
// nothing and "Connect to &Internet" says that Internet play is not available.
//
// The client window implements this interface: the engine's SendGameData, SendBoard and
// SendRawText reach the lobby connection through it, LocalNickName answers with the lobby
// nickname, and ConnectToInternet runs the "Connect to &Internet" command.

#include <string>

namespace dorvash {

class NetworkLink {
public:
    virtual ~NetworkLink() = default;

    // Game data for the opponent (wrapped in the lobby's play command).
    virtual void SendGameData(const std::string& data) = 0;
    // The whole position to the opponent.
    virtual void SendBoard() = 0;
    // A line for the lobby server as it is, without the command separator.
    virtual void SendRawText(const std::string& text) = 0;
    // The local user's nickname on the lobby server.
    virtual std::string LocalNickName() const = 0;
    // Shows the client window without waiting for it and connects.
    virtual void ConnectToInternet() = 0;
    // The main window is closing: close the client window and drop the connection.
    virtual void MainWindowClosing() = 0;
    // Re-applies the client fonts from the settings to the open client window, if any.
    virtual void ApplyClientFonts() {}
    // A move has been completed on the board.
    virtual void MoveCompleted() {}
};

} // namespace dorvash
