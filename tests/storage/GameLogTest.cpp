// SPDX-License-Identifier: GPL-3.0-or-later
// The game log: which file it goes to, what it holds, and the AutoSaveLog switch.

#include "storage/GameLog.h"
#include "StorageTestSupport.h"

#include <gtest/gtest.h>

namespace dorvash::testing {
namespace {

// WriteGameLog needs no engine or host, just a game, its settings and the AppDir. The scratch
// folder stands in for the AppDir, so its contents show every file a test has written.
class GameLogTest : public ::testing::Test {
protected:
    ScratchDir dir;
    Game game;
    Settings settings;

    void SetUp() override {
        settings.AutoSaveLog = -1;
        game.History = {"1. B P 4E-4D", "2. R M 3A-3C"};
    }
};

TEST_F(GameLogTest, GameWithoutFileLogsToLastGameInAppDir) {
    // The old log is longer than the 28 bytes that replace it, so text left over from it would
    // show up.
    Spit(dir.File("lastgame.log"), std::string(500, 'x'));
    EXPECT_TRUE(WriteGameLog(game, settings, dir.Dir()));
    EXPECT_EQ(Slurp(dir.File("lastgame.log")), "1. B P 4E-4D\r\n2. R M 3A-3C\r\n");
}

TEST_F(GameLogTest, GameWithFileLogsBesideItAndLeavesLastGameAlone) {
    Spit(dir.File("lastgame.log"), "earlier\r\n");
    // The log's name is the full game path with .log added, extension kept. The game file itself
    // need not exist.
    game.GameFilePath = dir.File("game.dsg");
    EXPECT_TRUE(WriteGameLog(game, settings, dir.Dir()));
    EXPECT_EQ(Slurp(dir.File("game.dsg.log")), "1. B P 4E-4D\r\n2. R M 3A-3C\r\n");
    EXPECT_EQ(Slurp(dir.File("lastgame.log")), "earlier\r\n");
}

// An empty history still replaces the old log, so moves of an earlier game do not stay behind.
TEST_F(GameLogTest, EmptyHistoryGivesEmptyLog) {
    game.History.clear();
    Spit(dir.File("lastgame.log"), "earlier\r\n");
    EXPECT_TRUE(WriteGameLog(game, settings, dir.Dir()));
    EXPECT_EQ(Slurp(dir.File("lastgame.log")), "");
}

// Being switched off is not a failure: the call returns true and leaves no file in either place.
TEST_F(GameLogTest, SwitchedOffWritesNothing) {
    settings.AutoSaveLog = 0;
    EXPECT_TRUE(WriteGameLog(game, settings, dir.Dir()));
    game.GameFilePath = dir.File("game.dsg");
    EXPECT_TRUE(WriteGameLog(game, settings, dir.Dir()));
    EXPECT_TRUE(dir.Names().empty());

    settings.AutoSaveLog = 1; // any non-zero value is on
    EXPECT_TRUE(WriteGameLog(game, settings, dir.Dir()));
    EXPECT_TRUE(Exists(dir.File("game.dsg.log")));
}

TEST_F(GameLogTest, UnwritableLogReportsFalse) {
    // The parent folder is missing and is not created for the log.
    game.GameFilePath = dir.File("missing-folder/game.dsg");
    EXPECT_FALSE(WriteGameLog(game, settings, dir.Dir()));
}

} // namespace
} // namespace dorvash::testing
