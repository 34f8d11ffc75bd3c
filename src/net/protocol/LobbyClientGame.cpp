// The in-game messages of LobbyClient: sending and carrying out game data, the board
// transfer and the colour swap.
#include "net/protocol/CommandForm.h"
#include "net/protocol/GameMessages.h"
#include "net/protocol/ItemParser.h"
#include "net/protocol/LobbyClient.h"

#include <algorithm>
#include <cctype>

namespace dorvash {

namespace {

constexpr std::string_view kHeads = "MRPJSTCX";

bool IsJailSlot(int slot) {
    return slot >= 0 && slot <= kPieceSlots;
}

bool IsWord(std::string_view text, std::string_view word) {
    return std::ranges::equal(text, word, [](unsigned char a, unsigned char b) {
        return std::tolower(a) == std::tolower(b);
    });
}

void AppendItem(InputQueue& queue, const std::string& item) {
    queue += item;
    queue += '|';
}

} // namespace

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
    SendGameData("C(board)");
    for (int slot = 1; slot <= kPieceSlots; ++slot) {
        SendGameData(PieceRecordMessage('P', slot, game_.Pieces[slot]));
    }
    for (int slot = 0; slot <= game_.JailCount(); ++slot) {
        SendGameData(PieceRecordMessage('J', slot, game_.Jail[slot]));
    }
    SendGameData("T(" + std::to_string(game_.CurPlayer) + ")");
    SendGameData("C(play)");
    engine_.Host().SetMessage("Board sent, commence play.");
}

void LobbyClient::ProcessGameData(std::string_view data) {
    while (data.size() >= 2 && data[1] == '(' && kHeads.find(data[0]) != std::string_view::npos) {
        const char head = data[0];
        const std::optional<std::string> arguments = PopGameArgs(data);
        if (!arguments) {
            return; // an unfinished message is not carried out
        }
        CarryOut(head, *arguments);
    }
}

void LobbyClient::CarryOut(char head, const std::string& arguments) {
    const ItemList items = ParseItems(arguments, ",", 0);
    const auto number = [&](int n) { return ReadInt16(items.GetItem(n)); };
    const auto fixed = [&](int n) { return ReadFixed(items.GetItem(n)); };
    switch (head) {
    case 'M':
        AppendItem(game_.NetClickX, std::to_string(number(1)));
        AppendItem(game_.NetClickY, std::to_string(number(2)));
        break;
    case 'R': {
        const int16 slot = number(3);
        if (!IsPieceSlot(slot)) {
            break;
        }
        const int16 kind = game_.Pieces[slot].Kind;
        AppendItem(game_.NetClickX, "0");
        AppendItem(game_.NetClickX, std::to_string(number(1)));
        AppendItem(game_.NetClickY, "0");
        AppendItem(game_.NetClickY, std::to_string(number(2)));
        AppendItem(game_.NetReturnKind, std::to_string(kind));
        AppendItem(game_.NetReturnSlot, std::to_string(number(4)));
        AppendItem(game_.NetReturnName, kind == kPawn ? "Pawn" : "Officer");
        break;
    }
    case 'P':
        if (IsPieceSlot(number(1))) {
            engine_.SetPiecePosition(number(1), fixed(4), fixed(5), number(6), number(7));
        }
        break;
    case 'J':
        if (IsJailSlot(number(1))) {
            engine_.SetJailEntry(number(1), number(2), number(3), fixed(4), fixed(5), number(6),
                                 number(7), number(8), number(9), number(10), number(11));
        }
        break;
    case 'S':
        if (IsPieceSlot(number(1))) {
            engine_.SetPieceAttributes(number(1), number(2), number(3), number(8), number(9),
                                       number(10), number(11));
        }
        break;
    case 'T':
        // Only the two sides exist; any other number would leave no side to move.
        if (const int16 side = ReadInt16(arguments); side == kBlue || side == kRed) {
            engine_.SetPlayer(side);
        }
        break;
    case 'C':
        if (IsWord(arguments, "board")) {
            engine_.SetGameState(kStateGetBoard);
        } else if (IsWord(arguments, "play")) {
            engine_.SetGameState(kStateBoardReceived);
        } else if (IsWord(arguments, "swap")) {
            ToggleSide();
        }
        break;
    case 'X':
        view_.WriteTranscript(game_.OpponentNick + ":[p] " + arguments, false);
        break;
    default:
        break;
    }
}

void LobbyClient::ToggleSide() {
    if (game_.LocalIsBlue) {
        SetLocalRed();
    } else {
        SetLocalBlue();
    }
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
