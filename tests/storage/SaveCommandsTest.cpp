// SPDX-License-Identifier: GPL-3.0-or-later
// Save Game and Save Game As: the offered name, the dialog, the ".dsg" rule, the overwrite
// question, the caption, and failures that report and keep the game.

#include "GameFileFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace dorvash::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

using SaveCommandsTest = GameFileFixture;

// Runs the save commands against a scratch folder and checks that four things agree: the bytes on
// disk, the game's GameFilePath and GameFileName, the caption, and the questions recorded by the
// scripted UI. Dialog answers come from queues filled beforehand, and an empty queue means cancel,
// so a command run with nothing queued takes the cancelled path. Two tables cover the rules for
// names. The single tests cover sequences in which a later step relies on what an earlier save
// left in the game.
struct NameCase {
    // Becomes part of the test's name, so googletest needs it unique within the table and free of
    // blanks and punctuation.
    const char* Name;
    const char* Opponent;
    // Given as year, month, day, while the offered name has month-day-year: {2007, 3, 5} becomes
    // 03-05-2007.
    CalendarDate Date;
    const char* Offered;
};

class DefaultNameTest : public GameFileFixture, public ::testing::WithParamInterface<NameCase> {};

TEST_P(DefaultNameTest, SaveAsOffersGameOpponentAndDate) {
    const NameCase& c = GetParam();
    game.OpponentNick = c.Opponent;
    EXPECT_EQ(DefaultSaveName(game, c.Date), c.Offered);
}

// An empty nickname drops the whole "vs" part. The slash in a/b must turn into a dash, or the
// offered name would mean a file inside a folder.
INSTANTIATE_TEST_SUITE_P(
    Names, DefaultNameTest,
    ::testing::Values(NameCase{"NoOpponent", "", {2001, 12, 17}, "Game 12-17-2001.dsg"},
                      NameCase{"Opponent", "Zed", {2001, 12, 17}, "Game vs Zed 12-17-2001.dsg"},
                      NameCase{"TwoDigitMonthAndDay", "", {2007, 3, 5}, "Game 03-05-2007.dsg"},
                      NameCase{
                          "SlashInNickname", "a/b", {2001, 12, 17}, "Game vs a-b 12-17-2001.dsg"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(SaveCommandsTest, SaveAsDialogStartsInAppDirWithTheOfferedName) {
    me.commands.SaveGameAs(); // cancelled
    ASSERT_EQ(me.ui.SaveRequests.size(), 1u);
    const FileDialogRequest& asked = me.ui.SaveRequests[0];
    EXPECT_EQ(asked.Title, "Save Game As");
    EXPECT_EQ(asked.FileName, "Game 12-17-2001.dsg");
    // The request's directory has no slash at its end, while dir.Dir() does, so one is added
    // before comparing.
    EXPECT_EQ(asked.Directory + "/", dir.Dir());
    EXPECT_THAT(asked.Filter, HasSubstr("*.dsg"));
    EXPECT_TRUE(dir.Names().empty()) << "a cancelled dialog writes nothing";
    EXPECT_EQ(host.Caption, "Dorvash");
    EXPECT_EQ(game.GameFilePath, "");

    // A name the game already has wins over the one built from opponent and date, with the blanks
    // around it trimmed.
    game.GameFileName = "  kept.dsg ";
    me.commands.SaveGameAs();
    EXPECT_EQ(me.ui.SaveRequests.back().FileName, "kept.dsg");
}

struct SuffixCase {
    const char* Name;
    const char* Chosen;
    const char* Written;
};

class SuffixTest : public GameFileFixture, public ::testing::WithParamInterface<SuffixCase> {};

TEST_P(SuffixTest, NameEndsInDsg) {
    me.SaveAs(dir.File(GetParam().Chosen));
    // The whole folder is compared, so a leftover temporary file or a second file without the
    // suffix fails here too.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{GetParam().Written});
    EXPECT_EQ(game.GameFilePath, dir.File(GetParam().Written));
}

INSTANTIATE_TEST_SUITE_P(Names, SuffixTest,
                         ::testing::Values(SuffixCase{"Added", "plain", "plain.dsg"},
                                           SuffixCase{"AddedAfterOther", "game.txt",
                                                      "game.txt.dsg"},
                                           SuffixCase{"UpperCaseKept", "GAME.DSG", "GAME.DSG"},
                                           SuffixCase{"TrimmedFirst", "mixed.Dsg  ", "mixed.Dsg"}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(SaveCommandsTest, ExistingFileIsReplacedOnlyAfterYes) {
    const std::string path = dir.File("taken.dsg");
    Spit(path, "old");
    me.ui.OverwriteAnswers = {false};
    me.SaveAs(path);
    ASSERT_EQ(me.ui.OverwriteQuestions.size(), 1u);
    EXPECT_EQ(me.ui.OverwriteQuestions[0], path + "\nThis file already exists. Overwrite it?");
    EXPECT_EQ(Slurp(path), "old");
    EXPECT_EQ(game.GameFilePath, "");
    EXPECT_EQ(host.Caption, "Dorvash");

    me.ui.OverwriteAnswers = {true};
    me.SaveAs(path);
    EXPECT_EQ(me.ui.OverwriteQuestions.size(), 2u);
    // The second line of the file is the game's name, and it must be the new one, although the
    // game had no name before this save.
    EXPECT_THAT(Slurp(path), StartsWith("Dorvash 1.00\r\ntaken.dsg\r\n"));
    EXPECT_EQ(host.Caption, "Dorvash (taken.dsg)");
}

TEST_F(SaveCommandsTest, FileOutsideAppDirIsNamedByItsFullPath) {
    ScratchDir elsewhere;
    me.SaveAs(elsewhere.File("away.dsg"));
    EXPECT_EQ(game.GameFileName, elsewhere.File("away.dsg"));
    EXPECT_EQ(host.Caption, "Dorvash (" + elsewhere.File("away.dsg") + ")");
    EXPECT_EQ(CrLfLines(Slurp(elsewhere.File("away.dsg")))[1], elsewhere.File("away.dsg"));
    // AppDir is matched without regard to case.
    EXPECT_EQ(GameFileNameFor("/Opt/DORVASH/games/a.dsg", "/opt/dorvash/"), "games/a.dsg");
}

TEST_F(SaveCommandsTest, SaveWritesTheSameFileAgainWithoutAsking) {
    me.commands.SaveGame(); // no file yet: Save As, cancelled
    EXPECT_EQ(me.ui.SaveRequests.size(), 1u);

    me.SaveAs(dir.File("again.dsg"));
    // The third line of the file follows the player, so changing the player shows below that the
    // second save really wrote.
    me.engine.SetPlayer(kRed);
    me.commands.SaveGame();
    // One request is from the cancelled Save and one from me.SaveAs, which goes through the dialog
    // as well; a third would come from the last Save.
    EXPECT_EQ(me.ui.SaveRequests.size(), 2u) << "Save asked again";
    EXPECT_TRUE(me.ui.OverwriteQuestions.empty());
    EXPECT_EQ(CrLfLines(Slurp(dir.File("again.dsg")))[2], " 2 ");
}

TEST_F(SaveCommandsTest, FailedSaveAsReportsTheErrorAndKeepsTheGamesFile) {
    me.SaveAs(dir.File("first.dsg"));
    const std::string first = Slurp(dir.File("first.dsg"));

    // The parent folder does not exist, so the save fails with ENOENT, the 2 at the start of the
    // reported text.
    me.SaveAs(dir.File("no-such-folder/second.dsg"));
    ASSERT_EQ(me.ui.Errors.size(), 1u);
    EXPECT_THAT(me.ui.Errors[0], StartsWith("The following error was encountered:\n\n2: "));
    EXPECT_THAT(me.ui.Errors[0], HasSubstr("No such file or directory"));
    EXPECT_EQ(game.GameFilePath, dir.File("first.dsg"));
    EXPECT_EQ(game.GameFileName, "first.dsg");
    EXPECT_EQ(host.Caption, "Dorvash (first.dsg)");

    // A folder in the way: the rename fails and nothing is left behind.
    std::filesystem::create_directory(dir.File("folder.dsg"));
    me.SaveAs(dir.File("folder.dsg"));
    ASSERT_EQ(me.ui.Errors.size(), 2u);
    // 21 is EISDIR: a file cannot be renamed over a folder.
    EXPECT_THAT(me.ui.Errors[1], StartsWith("The following error was encountered:\n\n21: "));
    // The two names are first.dsg and folder.dsg; a temporary file left by the failed rename would
    // be a third.
    EXPECT_EQ(dir.Names().size(), 2u);
    EXPECT_EQ(Slurp(dir.File("first.dsg")), first);

    // The game can still be saved to its own file.
    me.commands.SaveGame();
    EXPECT_EQ(me.ui.Errors.size(), 2u);
}

TEST_F(SaveCommandsTest, CommandsWaitForARunningAnimation) {
    me.SaveAs(dir.File("anim.dsg"));
    const std::string saved = Slurp(dir.File("anim.dsg"));
    const auto pieces = game.Pieces;
    game.Animating = true;
    game.Pieces[1].X = 45000; // halfway between two squares
    // Answers are queued so that a command that failed to wait would go through and be noticed,
    // rather than end as a cancelled dialog.
    me.ui.FileAnswers = {dir.File("anim.dsg"), dir.File("other.dsg")};
    me.commands.LoadGame();
    me.commands.SaveGame();
    me.commands.SaveGameAs();
    EXPECT_TRUE(me.ui.OpenRequests.empty());
    // This single request belongs to the me.SaveAs that made anim.dsg.
    EXPECT_EQ(me.ui.SaveRequests.size(), 1u);
    EXPECT_EQ(game.Pieces[1].X, 45000);
    EXPECT_EQ(Slurp(dir.File("anim.dsg")), saved);
    EXPECT_FALSE(Exists(dir.File("other.dsg")));

    game.Animating = false;
    // The piece goes back to its square before the save, so the halfway position never reaches the
    // file.
    game.Pieces = pieces;
    me.engine.SetPlayer(kRed);
    me.commands.SaveGame();
    EXPECT_EQ(CrLfLines(Slurp(dir.File("anim.dsg")))[2], " 2 ") << "saving works again";
}

TEST_F(SaveCommandsTest, FailedPlainSaveReportsTheError) {
    // With a path already set, Save skips the dialog, so the error has to come from the write into
    // the missing folder.
    game.GameFilePath = dir.File("gone/x.dsg");
    game.GameFileName = "gone/x.dsg";
    me.commands.SaveGame();
    EXPECT_TRUE(me.ui.SaveRequests.empty());
    ASSERT_EQ(me.ui.Errors.size(), 1u);
    EXPECT_THAT(me.ui.Errors[0], StartsWith("The following error was encountered:\n\n2: "));
}

} // namespace
} // namespace dorvash::testing
