// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The lobby conversation's own state, in one place; the network flags, OpponentNick and the
// opponent queues live in the shared Game.

#include "engine/GameState.h"

#include <chrono>
#include <string>

namespace dorvash {

// Values of InviteState.
inline constexpr int16 kInviteIdle = 0;
inline constexpr int16 kInvitePending = 1; // our invitation waits for an answer
inline constexpr int16 kInviteInGame = 3;  // a network game is agreed and on

struct LobbyState {
    int16 InviteState = kInviteIdle;
    // The target of the last invitation sent; meaningful while InviteState is pending.
    std::string InvitedNick;
    // The server's greeting has been answered for this lobby window.
    bool PrevUpdate = false;
    // The user's nickname on the server (the window's NickName property).
    std::string NickName;
    // No new-user sound before this time; the zero time lets the first one play. It lives
    // for the whole run, across lobby windows.
    std::chrono::system_clock::time_point NextUserSoundTime{};

    // --- Kept games (an extension our servers answer; see KeptGames.h)
    // This connection's server keeps games: it answered keep(N).
    bool ServerKeepsGames = false;
    // The version both speak: the server's answer, 0 before it.
    int KeepVersion = 0;
    // The seat of the current game, to present after a dropped connection; memory only.
    std::string ResumeToken;
    // A seat given up after a drop that the server has not been told of yet (version 2):
    // the next greeting answer says leave with it.
    std::string LeaveToken;
    // How long the server keeps the seat after a drop.
    int ResumeSeconds = 0;
    // Moves completed since the last board sent or received, as digests count them.
    int MovesSinceBoard = 0;
};

} // namespace dorvash
