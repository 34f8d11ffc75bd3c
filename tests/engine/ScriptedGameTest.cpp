// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScriptedGame.h"
#include "EngineFixture.h"

#include <map>
#include <utility>
#include <vector>

namespace dorvash::testing {
namespace {

// Board rows 1..8, top first: Blue as M O P, Red as m o p.
std::vector<std::string> Diagram(const Engine& engine, const Game& game) {
    std::vector<std::string> rows;
    for (int16 y = 1; y <= 8; ++y) {
        std::string row;
        for (int16 x = 1; x <= 8; ++x) {
            const int16 slot = engine.FindPieceAt(x, y);
            char c = '.';
            if (slot != 0) {
                // The kind is the index into the string: 1 gives M, 2 gives O, 3 gives P. The
                // question mark fills index 0, which is no kind.
                c = "?MOP"[game.Pieces[slot].Kind];
                if (game.Pieces[slot].Side == kRed) {
                    // Adds the distance between the letter cases, so a Red M becomes m.
                    c = static_cast<char>(c + ('a' - 'A'));
                }
            }
            row += c;
        }
        rows.push_back(row);
    }
    return rows;
}

using Counts = std::map<std::pair<int16, int16>, int>; // (side, kind) -> pieces

class ScriptedGame : public EngineFixture {
protected:
    // Every piece is on one square of its own or captured, and the jail holds exactly the
    // captured pieces by side and kind.
    void ExpectConsistent(std::size_t click) {
        Counts captured, jailed;
        // Keyed by the exact fixed-point position, with the slot as value, so that a clash can
        // name both pieces.
        std::map<std::pair<Fixed, Fixed>, int16> squares;
        for (int16 slot = 1; slot <= 26; ++slot) {
            const PieceRec& p = game.Pieces[slot];
            // A negative X marks a captured piece; its Y must be negative too, and it is left out
            // of the square checks.
            if (p.X < 0) {
                EXPECT_LT(p.Y, 0) << "click " << click << " slot " << slot;
                ++captured[{p.Side, p.Kind}];
                continue;
            }
            // The division drops any fraction, so the remainder is tested separately to catch a
            // piece standing between squares.
            EXPECT_TRUE(IsBoardSquare(static_cast<int>(p.X / kFixedScale),
                                      static_cast<int>(p.Y / kFixedScale)));
            EXPECT_EQ(p.X % kFixedScale, 0);
            // When the position is already taken, insert leaves the map alone and returns the
            // earlier entry, whose slot goes into the message.
            const auto [it, fresh] = squares.insert({{p.X, p.Y}, slot});
            EXPECT_TRUE(fresh) << "click " << click << ": slots " << it->second << " and " << slot
                               << " share a square";
        }
        for (int j = 1; j <= game.JailCount(); ++j) {
            ++jailed[{game.Jail[j].Side, game.Jail[j].Kind}];
        }
        // Compares whole maps, so a prisoner without a captured piece fails just as a captured
        // piece without a prisoner does.
        EXPECT_EQ(captured, jailed) << "click " << click;
        EXPECT_EQ(game.Jail[0], PieceRec{});
    }
};

TEST_F(ScriptedGame, BlueWinsWithTheExpectedPositionJailAndHistory) {
    settings.SoundVictor = "fanfare.wav";
    host.ExistingFiles = {"fanfare.wav"};
    Start();
    for (std::size_t i = 0; i < kScriptedGame.size(); ++i) {
        // Tested before each click, so only the last of the 29 clicks may end the game.
        ASSERT_NE(game.GameState, kStateGameOver) << "the game ended early, at click " << i;
        Click(kScriptedGame[i].X, kScriptedGame[i].Y);
        ExpectConsistent(i);
    }

    EXPECT_EQ(game.GameState, kStateGameOver);
    EXPECT_EQ(host.MoveStatus, "Game Over");
    EXPECT_EQ(host.Message, "Blue has captured all Red's Masters, and wins!");
    // Comparing the whole list also shows that the fanfare played once and that no other sound
    // did.
    EXPECT_EQ(host.SoundsPlayed, std::vector<std::string>{"fanfare.wav"});
    EXPECT_EQ(game.CurPlayer, kBlue) << "the win came before the turn change";
    // Two Blue Pawns are in the jail when the third Master falls, yet the win must come without a
    // return being offered.
    EXPECT_TRUE(host.ReturnDialogs.empty());
    EXPECT_EQ(Diagram(engine, game), (std::vector<std::string>{
                                         "..O.....",
                                         "..oo....",
                                         "..po....",
                                         ".....p..",
                                         "p.......",
                                         "..PP.PP.",
                                         "...OOO..",
                                         "...MMM..",
                                     }));
    Counts jailed;
    for (int j = 1; j <= game.JailCount(); ++j) {
        ++jailed[{game.Jail[j].Side, game.Jail[j].Kind}];
    }
    // These agree with the history below: Red loses seven pieces, and Blue loses five Pawns but
    // gets three back, which leaves two.
    EXPECT_EQ(
        jailed,
        (Counts{
            {{kRed, kMaster}, 3}, {{kRed, kOfficer}, 1}, {{kRed, kPawn}, 3}, {{kBlue, kPawn}, 2}}));
    // A move line gives the player, the piece's side and kind, both squares and any capture, so
    // "R:BP 3D-3F cBP" is Red moving a controlled Blue Pawn onto another Blue Pawn. An indented
    // line is a return to play. The 13 moves take two clicks and the 3 returns one, which makes
    // 29.
    EXPECT_EQ(game.History, (std::vector<std::string>{
                                "B:BP 6E-5D cRP",
                                "R:RP 6C-5D cBP",
                                "B:BP 4E-3D cRP",
                                "R:BP 3D-3F cBP",
                                "B:BO 5F-5D cRP",
                                "R:RP 5C-6D",
                                "B:BO 5D-5B cRO",
                                "  BP r5C",
                                "R:BO 5B-5C cBP",
                                "B:BO 5C-5A cRM",
                                "  BP r1D",
                                "R:RP 2C-1D cBP",
                                "B:BO 5A-4A cRM",
                                "  BP r1E",
                                "R:RP 1D-1E cBP",
                                "B:BO 4A-3A cRM",
                            }));
    EXPECT_EQ(host.History, game.History);
}

} // namespace
} // namespace dorvash::testing
