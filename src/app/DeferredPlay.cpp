// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DeferredPlay.h"

#include "engine/Settings.h"
#include "ui/Text.h"

#include <QString>

namespace dorvash {

// Forwards sounds and network calls to objects supplied by the late services. The sound output is
// asked for again on each Play, whereas Internet play is kept in play_, which only
// ConnectToInternet fills. Until then the other link calls do nothing, except LocalNickName, which
// answers from the settings.
void DeferredSound::Play(const std::string& path) {
    if (SoundOutput* sound = services_.Sound()) {
        sound->Play(path);
    }
}

void DeferredInternetPlay::SendGameData(const std::string& data) {
    if (play_) {
        play_->SendGameData(data);
    }
}

void DeferredInternetPlay::SendBoard() {
    if (play_) {
        play_->SendBoard();
    }
}

void DeferredInternetPlay::SendRawText(const std::string& text) {
    if (play_) {
        play_->SendRawText(text);
    }
}

std::string DeferredInternetPlay::LocalNickName() const {
    // The context refers to the live settings, so a nickname changed before connecting is seen
    // here.
    return play_ ? play_->LocalNickName() : context_.Options.Nickname;
}

void DeferredInternetPlay::ConnectToInternet() {
    // A failed attempt leaves play_ null, so the next call asks the services again.
    if (!play_) {
        std::string failure;
        play_ = services_.NewInternetPlay(context_, failure);
        if (!play_) {
            context_.Dialogs.MessageBox(
                nullptr, QStringLiteral("Internet play is not available: %1").arg(Qs(failure)),
                DialogService::Buttons::Ok, DialogService::Icon::Exclamation);
            return;
        }
    }
    play_->ConnectToInternet();
}

void DeferredInternetPlay::MainWindowClosing() {
    if (play_) {
        play_->MainWindowClosing();
    }
}

void DeferredInternetPlay::MoveCompleted() {
    if (play_) {
        play_->MoveCompleted();
    }
}

void DeferredInternetPlay::ApplyClientFonts() {
    if (play_) {
        play_->ApplyClientFonts();
    }
}

} // namespace dorvash
