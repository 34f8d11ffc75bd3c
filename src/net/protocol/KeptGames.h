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
// From this version on the server judges board transfers and asks about a position that one
// side sends in the middle of a game (loadask, loadanswer).
inline constexpr int kJudgedBoardsVersion = 2;

// Shown when the server no longer holds the seat the program came back for.
inline constexpr const char* kResumeRefused = "The game could not be resumed.";

} // namespace dorvash
