#include "net/InternetPlay.h"

#include "engine/GameState.h"
#include "engine/Settings.h"

namespace dorvash {

namespace {

ClientEnvironment WithLobby(ClientEnvironment environment, LobbyState& lobby) {
    return ClientEnvironment{lobby,
                             environment.State,
                             environment.Options,
                             environment.GameEngine,
                             environment.Dialogs,
                             environment.AppDir,
                             environment.Ini,
                             environment.SideLabelColour,
                             environment.ServerPort};
}

} // namespace

InternetPlay::InternetPlay(const ClientEnvironment& environment, QObject* parent)
    : QObject(parent), environment_(WithLobby(environment, lobby_)) {}

InternetPlay::~InternetPlay() {
    delete client_.data();
}

frmClient* InternetPlay::Client() const {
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

void InternetPlay::SendRawText(const std::string& text) {
    if (frmClient* client = Client()) {
        client->AsyncSocket1.SendRawText(text);
    }
}

std::string InternetPlay::LocalNickName() const {
    return lobby_.NickName.empty() ? environment_.Options.Nickname : lobby_.NickName;
}

void InternetPlay::ConnectToInternet() {
    if (frmClient* client = Client()) {
        client->show();
        client->raise();
        client->activateWindow();
        return;
    }
    client_ = new frmClient(environment_);
    client_->Open();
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
