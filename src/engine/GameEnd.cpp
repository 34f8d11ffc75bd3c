// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Engine.h"

namespace dorvash {

// Decides from the jail alone whether a side has won and, if so, carries out the ending: last
// drawing, result text, announcement, sound and GameEnded. RunPass calls it near the end of a pass
// and sets kStateGameOver when it returns true, which keeps later passes from ending the game
// again.
bool Engine::CheckGameOver() {
    // Jail counts by (kind, side); a record of unknown kind or side counts nowhere.
    int count[4][3] = {};
    for (int j = 1; j <= game_.JailCount(); ++j) {
        const PieceRec& p = game_.Jail[j];
        if (p.Kind >= 1 && p.Kind <= 3 && p.Side >= 1 && p.Side <= 2) {
            ++count[p.Kind][p.Side];
        }
    }

    bool over = false;
    bool blueWon = false;
    std::string result;
    // The tests run in order and a later one that holds overwrites an earlier one, so Blue's win
    // stands if conditions of both sides are met.
    auto test = [&](bool holds, bool blueWins, const char* text) {
        if (holds) {
            over = true;
            blueWon = blueWins;
            result = text;
        }
    };
    test(count[kMaster][kBlue] == 3, false, "Red has captured all Blue's Masters, and wins!");
    test(count[kPawn][kBlue] == 6 && count[kOfficer][kBlue] == 4, false,
         "Red has captured all Blue's Officers and Pawns, and wins!");
    test(count[kMaster][kRed] == 3, true, "Blue has captured all Red's Masters, and wins!");
    test(count[kPawn][kRed] == 6 && count[kOfficer][kRed] == 4, true,
         "Blue has captured all Red's Officers and Pawns, and wins!");
    if (!over) {
        return false;
    }

    // No turn change follows to redraw: the winning move's board and jail are drawn here.
    host_.DrawBoard();
    host_.SetMessage(result);
    // Example: Blue won and the local user plays Red, so true == false makes localWon false, and
    // the announcement names the opponent as the winner "(playing Blue)".
    const bool localWon = blueWon == game_.LocalIsBlue;
    const std::string me = host_.LocalNickName();
    const std::string& opp = game_.OpponentNick;
    const bool winnerPlaysBlue = blueWon;
    const std::string defeated =
        winnerPlaysBlue ? " (playing Blue) has defeated " : " (playing Red) has defeated ";
    const std::string announcement =
        "*** " + (localWon ? me : opp) + defeated + (localWon ? opp : me) + "! ***";
    if (game_.IsNetworkGame()) {
        host_.SendRawText(announcement);
    }

    const std::string& sound = localWon ? settings_.SoundVictor : settings_.SoundLoser;
    // No sound set, or a file that is gone, falls back to a beep.
    if (!sound.empty() && host_.FileExists(sound)) {
        host_.PlaySound(sound);
    } else {
        host_.Beep();
    }
    host_.GameEnded(result);
    return true;
}

} // namespace dorvash
