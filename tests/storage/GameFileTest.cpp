// SPDX-License-Identifier: GPL-3.0-or-later
// Saved games: the bytes written right after a new game, a game with captures and history
// read back into another program, a file without its history, and broken files refused
// without touching the running game.

#include "storage/GameFile.h"
#include "GameFileFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace dorvash::testing {
namespace {

using ::testing::HasSubstr;

using GameFileTest = GameFileFixture;

// A new game saves as 266 lines: four header lines, 26 piece blocks of ten lines each, then the
// jail count and the history count. The whole text is compared with the fixture first; the checks
// by line then show which part is off when the two differ.
TEST_F(GameFileTest, SavedRightAfterNewGameMatchesTheLayout) {
    me.SaveAs(dir.File("Game 12-17-2001.dsg"));
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    ASSERT_TRUE(me.ui.Errors.empty()) << me.ui.Errors.front();

    const std::string bytes = Slurp(dir.File("Game 12-17-2001.dsg"));
    EXPECT_EQ(bytes, Fixture("new-imperial.dsg"));
    const auto lines = CrLfLines(bytes);
    ASSERT_EQ(lines.size(), 4u + 26 * 10 + 2);
    EXPECT_EQ(lines[0], "Dorvash 1.00");
    EXPECT_EQ(lines[1], "Game 12-17-2001.dsg");
    EXPECT_EQ(lines[2], " 1 ");
    EXPECT_EQ(lines[3], " 26 ");
    const std::vector<std::string> slot1(lines.begin() + 4, lines.begin() + 14);
    EXPECT_EQ(slot1, (std::vector<std::string>{" 1", " 1", " 4", " 8", " 0", " 0", " 3", " 0", " 3",
                                               " 0"}));
    EXPECT_EQ(lines[264], " 0 ") << "jail count";
    EXPECT_EQ(lines[265], " 0 ") << "history count";
    EXPECT_EQ(host.Caption, "Dorvash (Game 12-17-2001.dsg)");
}

// Saves a game in mid-play from one Player and loads it into a second one with its own state and
// host, so whatever matches at the end has come through the file.
TEST_F(GameFileTest, GameWithCapturesAndHistoryLoadsIntoAnotherProgram) {
    me.engine.SetPiecePosition(12, ToFixed(4), ToFixed(4), 4, 5);
    // The captures are out of slot order on purpose: the jail keeps the order of capture, so slot
    // 14 must come back as jail entry 1 and slot 8 as entry 2.
    Capture(14);
    Capture(8);
    Capture(21);
    game.Pieces[5].DestX = 3; // animation fields are not saved
    game.Pieces[5].StepY = 2500;
    // The second line holds a single byte above 127 and the third is empty. Both must survive: the
    // empty one still takes a line of its own and counts towards the three.
    game.History = {"1. B P 4E-4D", "2. R x \xA9 capture", ""};
    me.engine.SetPlayer(kRed);
    me.engine.SetGameState(kStatePlacePiece);
    me.SaveAs(dir.File("captures.dsg"));
    ASSERT_TRUE(me.ui.Errors.empty()) << me.ui.Errors.front();

    const auto lines = CrLfLines(Slurp(dir.File("captures.dsg")));
    // 299 lines: 4 of header, 260 of pieces, the jail count, 30 for three jailed pieces, the
    // history count and 3 history lines.
    ASSERT_EQ(lines.size(), 4u + 260 + 1 + 30 + 1 + 3);
    EXPECT_EQ(lines[264], " 3 ");
    // Jail slot 1, the Red Master taken on (3, 1), with its minus signs.
    EXPECT_EQ(
        std::vector<std::string>(lines.begin() + 265, lines.begin() + 275),
        (std::vector<std::string>{" 1", " 2", "-3", "-1", "-3", "-1", " 3", " 0", " 3", " 0"}));

    Player other(dir.Dir());
    other.engine.NewGame();
    // State and message get values the load has to change, and the counters go back to zero
    // because NewGame itself may draw and send. Without this the checks below could pass on
    // leftovers.
    other.game.GameState = kStateReturnPiece;
    other.host.Draws = 0;
    other.host.BoardsSent = 0;
    other.host.Message = "something";
    other.Load(dir.File("captures.dsg"));
    ASSERT_TRUE(other.ui.Errors.empty()) << other.ui.Errors.front();

    // The loaded pieces should equal the saved ones except for the two animation fields set above,
    // which come back as zero.
    auto expected = game.Pieces;
    expected[5].DestX = 0;
    expected[5].StepY = 0;
    EXPECT_EQ(other.game.Pieces, expected);
    EXPECT_EQ(other.game.Jail, game.Jail);
    EXPECT_EQ(other.game.History, game.History);
    EXPECT_EQ(other.host.History, game.History) << "the history list shows the loaded lines";
    EXPECT_GE(other.host.HistoryClears, 1);
    EXPECT_EQ(other.game.CurPlayer, kRed);
    EXPECT_EQ(other.host.CurPlayerText, "Red");
    EXPECT_EQ(other.game.GameState, kStatePickPiece) << "play resumes by picking a piece";
    EXPECT_GE(other.host.Draws, 1);
    EXPECT_EQ(other.host.Message, "");
    EXPECT_EQ(other.host.Caption, "Dorvash (captures.dsg)");
    EXPECT_EQ(other.game.GameFilePath, dir.File("captures.dsg"));
    EXPECT_EQ(other.game.GameFileName, "captures.dsg");
    EXPECT_EQ(other.host.BoardsSent, 0) << "no board is sent outside a network game";
}

// Covers what the open dialog is asked with and what becomes of its answer. The game counts as a
// network game here, so one load must send the board once.
TEST_F(GameFileTest, LoadAsksWithTheGamesPathAndSendsTheBoardInANetworkGame) {
    Spit(dir.File("net.dsg"), Fixture("new-imperial.dsg"));
    game.GameFilePath = "/elsewhere/last.dsg";
    game.Connected = game.InGame = true;
    me.Load("  " + dir.File("net.dsg") + "  ");
    ASSERT_EQ(me.ui.OpenRequests.size(), 1u);
    const FileDialogRequest& asked = me.ui.OpenRequests[0];
    EXPECT_EQ(asked.Title, "Load Game");
    EXPECT_EQ(asked.FileName, "/elsewhere/last.dsg");
    // The request names the folder without its closing slash, while Dir() ends in one.
    EXPECT_EQ(asked.Directory + "/", dir.Dir());
    // Both spellings are in the filter because file names may be case-sensitive.
    EXPECT_THAT(asked.Filter, HasSubstr("*.dsg"));
    EXPECT_THAT(asked.Filter, HasSubstr("*.DSG"));
    EXPECT_EQ(game.GameFilePath, dir.File("net.dsg")) << "the chosen path is trimmed";
    EXPECT_EQ(host.BoardsSent, 1);
}

// LoadGame is called directly, since Load would queue an answer. With no answer queued the
// scripted dialog acts as cancelled, which is neither an error nor a reason to redraw.
TEST_F(GameFileTest, CancelledLoadChangesNothing) {
    game.History = {"1. B P 4E-4D"};
    const auto pieces = game.Pieces;
    const int draws = host.Draws;
    me.commands.LoadGame();
    EXPECT_EQ(me.ui.OpenRequests.size(), 1u);
    EXPECT_EQ(game.Pieces, pieces);
    EXPECT_EQ(game.History.size(), 1u);
    EXPECT_EQ(host.Draws, draws);
    EXPECT_TRUE(me.ui.Errors.empty());
}

TEST_F(GameFileTest, FileWithoutHistoryPartLoadsWithEmptyHistory) {
    auto lines = NewGameLines();
    lines.pop_back();
    Spit(dir.File("short.dsg"), Joined(lines));
    // The game and the host's list both start with a line, so finding them empty proves that the
    // load cleared both.
    game.History = {"1. B P 4E-4D"};
    host.HistoryAdded("1. B P 4E-4D");
    me.Load(dir.File("short.dsg"));
    EXPECT_TRUE(me.ui.Errors.empty()) << me.ui.Errors.front();
    EXPECT_TRUE(game.History.empty());
    EXPECT_TRUE(host.History.empty());
    EXPECT_EQ(game.Pieces[1].X, ToFixed(4));
}

// A broken file: how it is made from the new-game file, and what the message must say.
struct BrokenCase {
    // Becomes the last part of the test's name, so it has to be unique and made of letters and
    // digits.
    const char* Name;
    std::function<void(std::vector<std::string>&)> Break; // empty: no file at all
    // A part of the expected message, not the whole of it.
    const char* Says;
};

void Set(std::vector<std::string>& lines, int lineNo, const std::string& text) {
    lines.at(static_cast<std::size_t>(lineNo - 1)) = text;
}

// GameFileFixture is already a gtest Test, so the parameter comes in through WithParamInterface;
// TestWithParam would add a second Test base.
class BrokenFileTest : public GameFileFixture, public ::testing::WithParamInterface<BrokenCase> {};

// Sets up a game that differs from the broken file in pieces, jail, history, side and state, then
// compares it after the refused load. A loader that changed the game while still reading would be
// caught by one of these checks.
TEST_P(BrokenFileTest, IsRefusedAndTheRunningGameStaysAsItWas) {
    const BrokenCase& c = GetParam();
    const std::string path = dir.File("broken.dsg");
    // A case without a Break function writes nothing, so the path does not exist. That differs
    // from EmptyFile, whose cleared lines still produce a file of zero bytes.
    if (c.Break) {
        auto lines = NewGameLines();
        c.Break(lines);
        Spit(path, Joined(lines));
    }
    // A game in progress, with a file of its own.
    me.engine.SetPiecePosition(12, ToFixed(4), ToFixed(4), 4, 5);
    Capture(14);
    game.History = {"1. B P 4E-4D"};
    game.GameFilePath = dir.File("mine.dsg");
    game.GameFileName = "mine.dsg";
    me.engine.SetPlayer(kRed);
    me.engine.SetGameState(kStatePlacePiece);
    host.Caption = "Dorvash (mine.dsg)";
    // A full copy taken before the load; the references in the fixture go on pointing at the live
    // game.
    const Game before = game;
    const int draws = host.Draws;
    const int clears = host.HistoryClears;

    me.Load(path);

    // Exactly one message is expected, and the ASSERT also protects the Errors[0] below.
    ASSERT_EQ(me.ui.Errors.size(), 1u);
    EXPECT_THAT(me.ui.Errors[0], HasSubstr(c.Says));
    EXPECT_EQ(game.Pieces, before.Pieces);
    EXPECT_EQ(game.Jail, before.Jail);
    EXPECT_EQ(game.History, before.History);
    EXPECT_EQ(game.CurPlayer, kRed);
    EXPECT_EQ(game.GameState, kStatePlacePiece);
    EXPECT_EQ(game.GameFilePath, before.GameFilePath);
    EXPECT_EQ(game.GameFileName, "mine.dsg");
    // Unchanged counters show that the host was not touched either: a refusal must come before the
    // first redraw or clearing of the list.
    EXPECT_EQ(host.Draws, draws);
    EXPECT_EQ(host.HistoryClears, clears);
    EXPECT_EQ(host.Caption, "Dorvash (mine.dsg)");
}

INSTANTIATE_TEST_SUITE_P(
    Refused, BrokenFileTest,
    ::testing::Values(
        BrokenCase{"MissingFile", nullptr, "No such file or directory"},
        BrokenCase{"EmptyFile", [](auto& l) { l.clear(); }, "Line 1 is missing"},
        BrokenCase{"CutInsidePieceBlocks", [](auto& l) { l.resize(100); },
                   "Line 101 is missing: the file ends inside the piece table"},
        BrokenCase{"CutInsideJail",
                   [](auto& l) {
                       Set(l, 265, " 2 ");
                       l.resize(265);
                       l.insert(l.end(), {" 1", " 2", "-3", "-1", "-3", "-1", " 3", " 0", " 3",
                                          " 0", " 1", " 2"});
                   },
                   "Line 278 is missing: the file ends inside the jail"},
        BrokenCase{"TwentySevenPieces", [](auto& l) { Set(l, 4, " 27 "); },
                   "Line 4 gives 27 pieces"},
        BrokenCase{"KindNine", [](auto& l) { Set(l, 15, " 9"); }, "Line 15 gives piece kind 9"},
        BrokenCase{"SideThree", [](auto& l) { Set(l, 16, " 3"); }, "Line 16 gives side 3"},
        BrokenCase{"ValueBeyond16Bits", [](auto& l) { Set(l, 9, " 40000"); },
                   "Line 9 holds a number that does not fit in 16 bits"},
        BrokenCase{"SquareOffTheBoard", [](auto& l) { Set(l, 7, " 9"); },
                   "Lines 7 and 8 give the square (9, 8)"},
        BrokenCase{"SquareOfMixedSigns", [](auto& l) { Set(l, 8, "-8"); },
                   "Lines 7 and 8 give the square (4, -8)"},
        BrokenCase{"SquareBetweenSquares", [](auto& l) { Set(l, 7, " 4.5"); },
                   "Lines 7 and 8 give the square (4.5, 8)"},
        BrokenCase{"NobodyToMove", [](auto& l) { Set(l, 3, " 0 "); },
                   "Line 3 gives side 0 to move"},
        BrokenCase{"JailOverfull", [](auto& l) { Set(l, 265, " 27 "); },
                   "Line 265 gives 27 jailed pieces"},
        BrokenCase{"JailNegative", [](auto& l) { Set(l, 265, "-1 "); },
                   "Line 265 gives -1 jailed pieces"},
        BrokenCase{"JailedPieceWithBadKind",
                   [](auto& l) {
                       Set(l, 265, " 1 ");
                       l.insert(l.begin() + 265,
                                {" 0", " 2", "-3", "-1", "-3", "-1", " 3", " 0", " 3", " 0"});
                   },
                   "Line 266 gives piece kind 0"},
        BrokenCase{"JailListsAPieceStillOnTheBoard",
                   [](auto& l) {
                       // The entry is well formed by itself, but no piece in the table has negated
                       // coordinates. The file is refused because jail and table disagree.
                       Set(l, 265, " 1 ");
                       l.insert(l.begin() + 265,
                                {" 3", " 1", "-4", "-6", "-4", "-6", " 1", "-1", " 3", "-1"});
                   },
                   "Line 265 starts a jail whose pieces are not the captured pieces"},
        BrokenCase{"CapturedPieceMissingFromTheJail",
                   [](auto& l) {
                       // The opposite case: both coordinates of slot 1 are negative, which marks
                       // it as captured, while the jail count stays 0. Negating just one of them
                       // is refused earlier as a bad square.
                       Set(l, 7, "-4");
                       Set(l, 8, "-8");
                   },
                   "Line 265 starts a jail whose pieces are not the captured pieces"},
        BrokenCase{"HistoryCut",
                   [](auto& l) {
                       Set(l, 266, " 2 ");
                       l.push_back("1. B P 4E-4D");
                   },
                   "Line 268 is missing: the file ends inside the move history"},
        BrokenCase{"HistoryCountNegative", [](auto& l) { Set(l, 266, "-1 "); },
                   "Line 266 does not give a number of history lines"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Calls the parser directly, without engine or dialogs. An empty result means success; otherwise
// it holds the message.
TEST(GameFileReading, FieldsTakeTheLeadingNumberRoundedHalfToEven) {
    auto lines = CrLfLines(Fixture("new-imperial.dsg"));
    lines[8] = "2.5";       // PrevX of slot 1
    lines[9] = "  3.5 xyz"; // PrevY
    lines[10] = "junk";     // MaxMove
    lines[14] = "  1  ";    // Kind of slot 2
    std::string text;
    for (const auto& line : lines) {
        text += line + "\n"; // line feeds alone end lines too
    }
    SavedGame saved;
    const auto problem = ParseGameFile(text, saved);
    ASSERT_FALSE(problem) << *problem;
    // A half goes to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4. A line without a leading
    // number reads as 0 and is no error.
    EXPECT_EQ(saved.Pieces[1].PrevX, 2);
    EXPECT_EQ(saved.Pieces[1].PrevY, 4);
    EXPECT_EQ(saved.Pieces[1].MaxMove, 0);
    EXPECT_EQ(saved.Pieces[2].Kind, 1);
    EXPECT_EQ(saved.CurPlayer, 1);
    // The jail count is 0, yet one element is there: jail slots count from 1, so element 0 is a
    // filler.
    EXPECT_EQ(saved.Jail.size(), 1u);
}

} // namespace
} // namespace dorvash::testing
