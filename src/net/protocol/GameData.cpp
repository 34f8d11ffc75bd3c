// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/protocol/GameData.h"

#include "net/protocol/GameMessages.h"
#include "net/protocol/ItemParser.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace dorvash {

namespace {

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

bool StartsWithGameHead(std::string_view data) {
    return data.size() >= 2 && data[1] == '(' && kGameHeads.find(data[0]) != std::string_view::npos;
}

void CarryOutGameData(std::string_view data, Game& game, Engine& engine, GameDataEffects& effects) {
    while (StartsWithGameHead(data)) {
        const char head = data[0];
        const std::optional<std::string> arguments = PopGameArgs(data);
        if (!arguments) {
            return; // an unfinished message is not carried out
        }
        CarryOutGameMessage(head, *arguments, game, engine, effects);
    }
}

void CarryOutGameMessage(char head, const std::string& arguments, Game& game, Engine& engine,
                         GameDataEffects& effects) {
    const ItemList items = ParseItems(arguments, ",", 0);
    const auto number = [&](int n) { return ReadInt16(items.GetItem(n)); };
    const auto fixed = [&](int n) { return ReadFixed(items.GetItem(n)); };
    switch (head) {
    case 'M':
        AppendItem(game.NetClickX, std::to_string(number(1)));
        AppendItem(game.NetClickY, std::to_string(number(2)));
        break;
    case 'R': {
        const int16 slot = number(3);
        if (!IsPieceSlot(slot)) {
            break;
        }
        const int16 kind = game.Pieces[slot].Kind;
        AppendItem(game.NetClickX, "0");
        AppendItem(game.NetClickX, std::to_string(number(1)));
        AppendItem(game.NetClickY, "0");
        AppendItem(game.NetClickY, std::to_string(number(2)));
        AppendItem(game.NetReturnKind, std::to_string(kind));
        AppendItem(game.NetReturnSlot, std::to_string(number(4)));
        AppendItem(game.NetReturnName, kind == kPawn ? "Pawn" : "Officer");
        break;
    }
    case 'P':
        if (IsPieceSlot(number(1))) {
            engine.SetPiecePosition(number(1), fixed(4), fixed(5), number(6), number(7));
        }
        break;
    case 'J':
        if (IsJailSlot(number(1))) {
            engine.SetJailEntry(number(1), number(2), number(3), fixed(4), fixed(5), number(6),
                                number(7), number(8), number(9), number(10), number(11));
        }
        break;
    case 'S':
        if (IsPieceSlot(number(1))) {
            engine.SetPieceAttributes(number(1), number(2), number(3), number(8), number(9),
                                      number(10), number(11));
        }
        break;
    case 'T':
        // Only the two sides exist; any other number would leave no side to move.
        if (const int16 side = ReadInt16(arguments); side == kBlue || side == kRed) {
            engine.SetPlayer(side);
        }
        break;
    case 'C':
        if (IsWord(arguments, "board")) {
            // A board from a server that keeps games replaces the position whole, with what
            // the turn is in the middle of coming after it: a pick still queued from an
            // earlier one would be taken twice.
            if (effects.TakesKeptGameMessages()) {
                game.ClearOpponentInput();
            }
            engine.SetGameState(kStateGetBoard);
        } else if (IsWord(arguments, "play")) {
            engine.SetGameState(kStateBoardReceived);
            effects.BoardReceived();
        } else if (IsWord(arguments, "swap")) {
            effects.SwapSides();
        }
        break;
    case 'X':
        effects.PrivateText(arguments);
        break;
    case 'A':
        // A board that the server sends in the middle of a turn: the capture of the piece in
        // that slot still waits for its return, and the return decision runs again here.
        if (const int16 slot = number(1);
            effects.TakesKeptGameMessages() && IsPieceSlot(slot) && game.Pieces[slot].X < 0) {
            game.CapturedPiece = slot;
            engine.Host().DrawBoard();
            engine.SetGameState(kStateAllowReturn);
        }
        break;
    default:
        break;
    }
}

} // namespace dorvash
