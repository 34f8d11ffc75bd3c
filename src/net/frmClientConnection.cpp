// SPDX-License-Identifier: GPL-3.0-or-later
// The lobby window on connection trouble: what it says when a connection cannot be made
// or goes away, the way back into a kept game, and File > Reconnect.
#include "net/frmClient.h"

#include "engine/GameState.h"
#include "net/protocol/LobbyState.h"

#include <QAction>
#include <QStatusBar>

namespace dorvash {

namespace {

constexpr const char* kDisconnected = "Disconnected from the server.";
constexpr const char* kOfferReconnect = "Choose Reconnect in the File menu to connect again.";

} // namespace

void frmClient::CreateReconnect() {
    Reconnecting = new ReconnectBar(this);
    statusBar()->addWidget(Reconnecting->Bar, 1);
    statusBar()->setSizeGripEnabled(false);
    statusBar()->hide();
    connect(&reconnect_, &ReconnectSchedule::Countdown, this, [this](int seconds) {
        if (!telling_) {
            ShowReconnectBar(true);
            Reconnecting->Show(seconds);
        }
    });
    connect(&reconnect_, &ReconnectSchedule::TryNow, this, &frmClient::TryAgainNow);
    connect(&reconnect_, &ReconnectSchedule::GaveUp, this, [this] {
        // The seat's wait is over: the server has ended the game itself, nothing to tell.
        if (telling_) {
            StopTelling();
            return;
        }
        EndReconnecting();
        env_.Lobby.LeaveToken.clear();
    });
    connect(Reconnecting, &ReconnectBar::Cancelled, this, &frmClient::CancelReconnecting);
}

void frmClient::CancelReconnecting() {
    AsyncSocket1.Close();
    EndReconnecting();
    if (!env_.Lobby.LeaveToken.empty()) {
        TellLeaving();
    } else {
        reconnect_.Stop();
    }
}

void frmClient::btnBreak_Click() {
    if (!reconnect_.Active() || telling_) {
        conversation_.Break();
        return;
    }
    // No connection to send end on: the seat is given up as with Cancel.
    WriteTranscript("You have broken the connection with " + env_.State.OpponentNick + ".", true);
    CancelReconnecting();
}

void frmClient::TellLeaving() {
    telling_ = true;
    // The schedule goes on with the seat's wait; the first try is now.
    TryAgainNow();
}

void frmClient::StopTelling() {
    if (telling_) {
        telling_ = false;
        reconnect_.Stop();
        AsyncSocket1.Close();
        env_.Lobby.LeaveToken.clear();
    }
}

void frmClient::ShowReconnectBar(bool shown) {
    if (statusBar()->isHidden() != shown) {
        return;
    }
    // The window grows by the bar and shrinks back, so the controls keep the room they had;
    // the resize also lays them out again.
    const int bar = statusBar()->sizeHint().height();
    statusBar()->setVisible(shown);
    resize(width(), height() + (shown ? bar : -bar));
}

void frmClient::StartConnecting() {
    SetDead(false);
    const std::string failure = AsyncSocket1.Connect();
    if (!failure.empty()) {
        ConnectionFailed(failure);
    }
}

void frmClient::AsyncSocket1_Connect(bool peer) {
    if (reconnect_.Active()) {
        // Connected, the server speaks first and the greeting answer presents the seat; the
        // try has worked once the server answers for it (SeatResumed).
        if (!peer) {
            reconnect_.TryFailed();
        }
        return;
    }
    // On success the server speaks first.
    if (!peer) {
        ConnectionFailed(AsyncSocket1.ErrorText());
    }
}

void frmClient::ConnectionFailed(const std::string& reason) {
    if (reconnect_.Active()) {
        reconnect_.TryFailed();
        return;
    }
    const std::string text = "Could not connect to " + AsyncSocket1.RemoteHost + ": " + reason;
    WriteTranscript(text, true);
    ShowMessageBox(text, "", MessageIcon::None);
    if (!closed_) {
        WriteTranscript(kOfferReconnect, true);
        SetDead(true);
    }
}

void frmClient::AsyncSocket1_Close() {
    if (closed_) {
        return;
    }
    if (telling_) {
        reconnect_.TryFailed(); // closed before the server was told
        return;
    }
    const std::string reason = AsyncSocket1.ErrorText();
    if (conversation_.ConnectionLost()) {
        if (reconnect_.Active()) {
            reconnect_.TryFailed(); // dropped again before the seat was back
            return;
        }
        WriteTranscript("Connection lost: " + reason, true);
        reconnect_.Start(env_.Lobby.ResumeSeconds);
        return;
    }
    reconnect_.Stop();
    Reconnecting->Hide();
    ShowReconnectBar(false);
    // The window used to close here, and the conversation went with it.
    WriteTranscript(kDisconnected, true);
    WriteTranscript(kOfferReconnect, true);
    SetDead(true);
}

void frmClient::SeatResumed(bool) {
    // Back in the game, or (refused) in the lobby as a new user: either way connected.
    reconnect_.Stop();
    Reconnecting->Hide();
    ShowReconnectBar(false);
}

void frmClient::TryAgainNow() {
    conversation_.Reconnecting(telling_);
    const std::string failure = AsyncSocket1.Connect();
    if (!failure.empty()) {
        reconnect_.TryFailed();
    }
}

void frmClient::EndReconnecting() {
    Reconnecting->Hide();
    ShowReconnectBar(false);
    conversation_.GiveUpSeat();
    WriteTranscript(kDisconnected, true);
    WriteTranscript(kOfferReconnect, true);
    SetDead(true);
}

void frmClient::Reconnect() {
    if (!dead_ || AsyncSocket1.RemoteHost.empty()) {
        return;
    }
    // A seat not yet given up at the server is given up by this connection's greeting.
    const std::string leave = env_.Lobby.LeaveToken;
    StopTelling();
    env_.Lobby.LeaveToken = leave;
    conversation_.ConnectionStarted();
    conversation_.Reconnecting();
    StartConnecting();
}

void frmClient::SetDead(bool dead) {
    dead_ = dead;
    mnuFileReconnect->setEnabled(dead);
    if (dead) {
        // The list was of a lobby this window has left; the next greeting fills it again.
        ClearUsers();
    }
}

} // namespace dorvash
