// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/InternetPlay.h"

#include "engine/GameState.h"
#include "engine/Settings.h"

namespace dorvash {

// Passes the program's network calls on to the lobby window, and drops them while none is open.
// The forwarding methods ask Client() afresh on each call, so none of them keeps a pointer to a
// window that may have gone. The lobby state and environment belong to this object and outlast the
// single windows that ConnectToInternet creates from them.
InternetPlay::InternetPlay(Game& game, Settings& settings, Engine& engine, DialogService& dialogs,
                           ProgramFolders folders, IniErrorSink* iniErrors,
                           std::function<void(Colour)> sideLabelColour, QObject* parent)
    : QObject(parent), environment_{lobby_,     game,
                                    settings,   engine,
                                    dialogs,    std::move(folders.AppDir),
                                    iniErrors,  std::move(sideLabelColour),
                                    kLobbyPort, std::move(folders.SettingsDir)} {}

InternetPlay::~InternetPlay() {
    // Deleted in the body, while lobby_ and environment_ still exist; members are destroyed only
    // afterwards. The pointer is null if the window has already gone, and deleting null does
    // nothing.
    delete client_.data();
}

frmClient* InternetPlay::Client() const {
    // The QPointer turns null only when the window is destroyed. One that is closed but still
    // exists must count as absent too.
    return client_ && !client_->IsClosed() ? client_.data() : nullptr;
}

void InternetPlay::ApplyClientFonts() {
    if (frmClient* client = Client()) {
        client->ApplyClientFonts();
    }
}

void InternetPlay::SendGameData(const std::string& data) {
    if (frmClient* client = Client()) {
        client->Conversation().SendGameData(data);
    }
}

void InternetPlay::SendBoard() {
    if (frmClient* client = Client()) {
        client->Conversation().SendBoard();
    }
}

// The engine's one raw text is the result of a won game.
void InternetPlay::SendRawText(const std::string& text) {
    if (frmClient* client = Client()) {
        client->Conversation().AnnounceResult(text);
    }
}

void InternetPlay::MoveCompleted() {
    if (frmClient* client = Client()) {
        client->Conversation().MoveCompleted();
    }
}

std::string InternetPlay::LocalNickName() const {
    return lobby_.NickName.empty() ? environment_.Options.Nickname : lobby_.NickName;
}

void InternetPlay::ConnectToInternet() {
    if (frmClient* client = Client()) {
        if (client->isMinimized()) {
            // show() alone would leave a minimized window minimized.
            client->showNormal();
        }
        client->show();
        client->raise();
        client->activateWindow();
        // A window whose connection has gone asks for the server again.
        if (client->IsDead()) {
            client->ConnectToServer();
        }
        return;
    }
    client_ = new frmClient(environment_);
    client_->SetMayReplaceGame(mayReplaceGame_);
    client_->Open();
    // The window may be destroyed while Open runs, so the pointer is tested again. Without a
    // connection the window is closed and forgotten, and the next call builds a new one.
    if (client_ && !environment_.State.Connected) {
        client_->close();
        client_ = nullptr;
    }
}

void InternetPlay::MainWindowClosing() {
    if (frmClient* client = Client()) {
        client->close();
    }
}

} // namespace dorvash
