// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The kept-games extension of the lobby protocol, as the program speaks it. The grammar is
// written down with the server's wire grammar (server/Lobby.h).

#include <string>

namespace dorvash {

// The newest version of the extension the program and the server speak. The program
// announces keep(N), the server answers the lower of its own and N, and both then speak
// that version: what a version adds goes only to a program that answered or announced it.
// 1: kept games and seats that wait for a dropped program.
// 2: what version 1 lacks against real networks and modified programs (see server/Lobby.h).
inline constexpr int kKeepVersion = 2;

// Version 2's keep-alive: the server announces alive(PING_MS,SILENT_MS) after keep(2), and
// from then on each side sends ping() after PING_MS without output and takes the connection
// for dropped after SILENT_MS without input.
inline constexpr const char* kPingCommand = "ping()";
// What either side accepts of those numbers, in milliseconds; the silence at least twice the
// ping interval, so that one late ping does not drop a connection.
inline constexpr int kLeastPingMs = 100;
inline constexpr int kMostPingMs = 60'000;
inline constexpr int kLeastSilentMs = 1'000;
inline constexpr int kMostSilentMs = 600'000;

// Shown when the server no longer holds the seat the program came back for.
inline constexpr const char* kResumeRefused = "The game could not be resumed.";

} // namespace dorvash
