// SPDX-License-Identifier: GPL-3.0-or-later
// The in-game messages of LobbyClient: sending and carrying out game data, the board
// transfer and the colour swap.
#include "net/protocol/CommandForm.h"
#include "net/protocol/GameData.h"
#include "net/protocol/GameMessages.h"
#include "net/protocol/ItemParser.h"
#include "net/protocol/LobbyClient.h"

namespace dorvash {

void LobbyClient::SendGameData(const std::string& data) {
    if (!game_.IsNetworkGame()) {
        return;
    }
    try {
        sink_.SendCommand(CommandText("play", game_.OpponentNick + "," + data));
    } catch (...) {
        // A failed send is not reported: the game goes on and the next board transfer mends it.
    }
}

void LobbyClient::SendBoard() {
    if (!game_.IsNetworkGame()) {
        return;
    }
    engine_.Host().SetMessage("Sending board information...");
    lobby_.MovesSinceBoard = 0;
    for (const std::string& message : BoardMessages(game_)) {
        SendGameData(message);
    }
    engine_.Host().SetMessage("Board sent, commence play.");
}

void LobbyClient::ProcessGameData(std::string_view data) {
    CarryOutGameData(data, game_, engine_, *this);
}

void LobbyClient::PrivateText(const std::string& text) {
    view_.WriteTranscript(game_.OpponentNick + ":[p] " + text, false);
}

void LobbyClient::SwapSides() {
    ToggleSide();
}

void LobbyClient::BoardReceived() {
    lobby_.MovesSinceBoard = 0;
}

void LobbyClient::ToggleSide() {
    if (game_.LocalIsBlue) {
        SetLocalRed();
    } else {
        SetLocalBlue();
    }
    view_.WriteTranscript(game_.LocalIsBlue ? "You now play Blue." : "You now play Red.", true);
}

void LobbyClient::Swap() {
    ToggleSide();
    SendGameData("C(swap)");
}

void LobbyClient::SetLocalBlue() {
    game_.LocalIsBlue = true;
    view_.SetSideLabelColour(kColourBlue);
}

void LobbyClient::SetLocalRed() {
    game_.LocalIsBlue = false;
    view_.SetSideLabelColour(kColourRed);
}

} // namespace dorvash
