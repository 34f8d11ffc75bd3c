// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A short whole game as two programs play it: Ann (Blue, the inviter) sends a position in
// which two of Red's Masters are in the jail, and Blue takes the third on its second move.

#include <string>
#include <vector>

namespace dorvash::server::test {

// The play command that carries `data` to `to`.
std::string Play(const std::string& to, const std::string& data);

// Ann's board transfer, one message for each play command: C(board) ... C(play).
std::vector<std::string> ShortGameBoard();

struct GameClick {
    int Seat; // 0 Ann (Blue), 1 Bob (Red)
    const char* Data;
};

// Blue moves a Pawn, Red moves a Pawn, Blue's Master takes Red's last Master.
inline constexpr GameClick kShortGameClicks[] = {
    {0, "M(4, 5)"}, {0, "M(4, 4)"}, {1, "M(6, 3)"}, {1, "M(7, 3)"}, {0, "M(2, 8)"}, {0, "M(2, 5)"},
};

// What both programs send to the lobby when that game is over.
inline constexpr const char* kShortGameResult = "*** Ann (playing Blue) has defeated Bob! ***";

// The kept board of `nick` in `text`: the play commands from C(board) to C(play) and the
// ones right behind it (a pick in progress); empty when there is none.
std::vector<std::string> KeptBoardIn(const std::string& text, const std::string& nick);

} // namespace dorvash::server::test
