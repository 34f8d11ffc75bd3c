// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Carrying out received game data on a game: the one reader of the in-game messages, used
// by the program for its opponent's data and by the lobby server for the games it keeps.

#include "engine/Engine.h"
#include "engine/GameState.h"

#include <string>
#include <string_view>

namespace dorvash {

// The heads a receiver knows. "A(" belongs to the kept-games extension: only a server that
// keeps games sends it, after a board, and a program without the extension stops at it.
inline constexpr std::string_view kGameHeads = "MRPJSTCXA";

// What a message does beyond the game itself.
class GameDataEffects {
public:
    virtual ~GameDataEffects() = default;
    // X(: the opponent's private text.
    virtual void PrivateText(const std::string& text) = 0;
    // C(swap): the two users exchange colours.
    virtual void SwapSides() = 0;
    // C(play): a whole board has arrived.
    virtual void BoardReceived() {}
    // A( is taken only from a server that keeps games; from anyone else (an opponent, through
    // a server that passes everything on) it would be a return nobody earned.
    virtual bool TakesKeptGameMessages() const { return true; }
};

// `data` begins with a known head and "(".
bool StartsWithGameHead(std::string_view data);

// One message: clicks and returns go to the opponent queues, board records through the
// engine's setters, T( and C( through SetPlayer and SetGameState.
void CarryOutGameMessage(char head, const std::string& arguments, Game& game, Engine& engine,
                         GameDataEffects& effects);

// The messages at the front of `data`, until one has an unknown head or is unfinished.
void CarryOutGameData(std::string_view data, Game& game, Engine& engine, GameDataEffects& effects);

} // namespace dorvash
