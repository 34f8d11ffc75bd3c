// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file: the file written from scratch, values a person may have edited by hand,
// and what survives a load and a save.

#include "storage/SettingsFile.h"
#include "StorageTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace dorvash::testing {
namespace {

using ::testing::Contains;

// Checks how settings and window geometry travel to and from an ini file in a scratch folder. A
// test either saves values and compares the bytes, or writes the file by hand, loads it and
// compares fields; some do both in turn. Options, client options, window positions and the
// computer's level have separate loaders, while SaveSettings writes the options and the main
// window together. Saving merges into the file that is there, so what a file holds before a save
// affects the result. The fixture defaults.ini is the reference for untouched settings.
const WindowGeometry kMainWindow{1200, 900, 9600, 7200};

// The order of the members matters: ini is constructed from errors, and file is computed from dir,
// so each must come after what it uses.
class SettingsFileTest : public ::testing::Test {
protected:
    ScratchDir dir;
    RecordingIniErrors errors;
    IniFile ini{errors};
    std::string file = SettingsFilePath(dir.Dir());

    // Reads back what SaveSettings writes. The client window and the computer's level are left
    // out, so tests that need them call their loaders themselves.
    void LoadAll(Settings& s, WindowGeometry& main) {
        LoadOptions(ini, dir.Dir(), s);
        LoadClientOptions(ini, dir.Dir(), s);
        LoadPosition(ini, dir.Dir(), main);
    }
};

TEST_F(SettingsFileTest, FileWrittenFromScratchHoldsSectionsAndKeysInOrder) {
    SaveSettings(ini, dir.Dir(), Settings{}, kMainWindow);
    EXPECT_EQ(Slurp(file), Fixture("defaults.ini"));

    // The new section goes after the existing text. A positive number is written with a blank
    // where a minus sign would stand, hence "L= 300".
    SaveClientPosition(ini, dir.Dir(), {300, 450, 6000, 4500});
    EXPECT_EQ(Slurp(file), Fixture("defaults.ini") +
                               "[ClientPosition]\r\nL= 300\r\nT= 450\r\nW= 6000\r\nH= 4500\r\n");
    EXPECT_TRUE(errors.Boxes.empty());
}

TEST_F(SettingsFileTest, NoFileKeepsEveryDefaultAndTheWindowsGeometry) {
    Settings loaded;
    WindowGeometry main = kMainWindow;
    // Four different values that are no defaults, so a loader that reset or swapped them would
    // show.
    WindowGeometry client{1, 2, 3, 4};
    LoadAll(loaded, main);
    LoadClientPosition(ini, dir.Dir(), client);
    EXPECT_FALSE(Exists(file)) << "reading must not create the file";
    EXPECT_EQ(client.Left, 1);
    EXPECT_EQ(client.Height, 4);

    // Written out, the loaded values give exactly the file of the defaults.
    ScratchDir other;
    // Comparing the whole file stands in for checking each field: a loaded value that strayed from
    // its default would change a line.
    SaveSettings(ini, other.Dir(), loaded, main);
    EXPECT_EQ(Slurp(SettingsFilePath(other.Dir())), Fixture("defaults.ini"));
}

TEST_F(SettingsFileTest, HandEditedValuesReadAndWriteBackAsTheRulesSay) {
    const std::string longPath(300, 'p');
    Spit(file, "[Options]\r\n"
               "GameBoard=7\r\n"
               "AnimateMoves=1\r\n"
               "Nickname=   Zed   \r\n"
               "ZOCRight=40000\r\n"
               "GridLabels=-40000\r\n"
               "[Sounds]\r\n"
               "NewUserSoundDelay=abc\r\n"
               "[Pictures]\r\n"
               "Blue2=\r\n"
               "Red1=" +
                   longPath +
                   "\r\n"
                   "[ClientOptions]\r\n"
                   "TranscriptMyColor=16777215\r\n"
                   "TranscriptFontSize=\r\n"
                   "ChatTextFontName='Courier New'\r\n"
                   "[Position]\r\n"
                   "X=abc\r\n"
                   "Y= -300\r\n"
                   "W=1234.5\r\n");
    Settings s;
    WindowGeometry main = kMainWindow;
    LoadAll(s, main);

    EXPECT_EQ(s.GameBoard, 7);
    // Other switches here use -1 for on, but a 1 typed by hand is kept as 1 and not turned into
    // -1.
    EXPECT_EQ(s.AnimateMoves, 1);
    EXPECT_EQ(s.Nickname, "Zed");
    EXPECT_EQ(s.ZOCRight, -1) << "a value beyond 16 bits keeps the default";
    // -40000 is below the 16-bit minimum of -32768, so the default of 0 stays, just as 40000 is
    // too large for ZOCRight.
    EXPECT_EQ(s.GridLabels, 0);
    EXPECT_EQ(s.NewUserSoundDelay, 0) << "a value with no digits reads as 0";
    EXPECT_EQ(s.BluePics[2], "") << "an empty picture entry is not [none]";
    // Blue1 is absent from the file, unlike the empty Blue2, so it keeps the default.
    EXPECT_EQ(s.BluePics[1], "[none]");
    // The file holds 300 characters; the value is cut to 254.
    EXPECT_EQ(s.RedPics[1], std::string(254, 'p'));
    EXPECT_EQ(s.TranscriptMyColor, 16777215);
    EXPECT_EQ(s.TranscriptFontSize, 8) << "an empty integer value keeps the default";
    // The single quotes around the value are dropped on reading.
    EXPECT_EQ(s.ChatTextFontName, "Courier New");
    EXPECT_EQ(main.Left, 0) << "no number places the window at 0";
    EXPECT_EQ(main.Top, -300);
    EXPECT_EQ(main.Width, 1234.5);
    EXPECT_EQ(main.Height, 7200) << "a missing key keeps the window's own value";

    SaveSettings(ini, dir.Dir(), s, main);
    const auto lines = CrLfLines(Slurp(file));
    EXPECT_THAT(lines, Contains("GameBoard=7"));
    EXPECT_THAT(lines, Contains("AnimateMoves=1"));
    EXPECT_THAT(lines, Contains("Nickname=Zed"));
    // The save writes the value in use, so the 40000 typed by hand is replaced by the default.
    EXPECT_THAT(lines, Contains("ZOCRight=-1"));
    EXPECT_THAT(lines, Contains("Blue2="));
    EXPECT_THAT(lines, Contains("Red1=" + std::string(254, 'p')));
    EXPECT_THAT(lines, Contains("X= 0"));
    EXPECT_THAT(lines, Contains("Y=-300"));
    EXPECT_THAT(lines, Contains("W= 1234.5"));
    EXPECT_THAT(lines, Contains("H= 7200"));
    // Keys already in the file stay where they were: GameBoard is still the first.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "[Options]");
    EXPECT_EQ(lines[1], "GameBoard=7");
}

TEST_F(SettingsFileTest, ChangedSettingsSurviveSaveAndLoad) {
    Settings s;
    s.GameBoard = 2;
    s.ZOCRight = 0;
    s.GridLabels = -1;
    s.History = -1;
    s.AutoSaveLog = -1;
    // \xE9 is a single byte above 127 and not valid UTF-8 by itself, so the text must pass through
    // as raw bytes.
    s.Nickname = "Ann \xE9";
    s.UseNewUserSound = -1;
    s.NewUserSound = "/snd/new.wav";
    s.NewUserSoundDelay = 30;
    s.SoundVictor = "win.wav";
    s.SoundLoser = "lose.wav";
    s.PictureScheme = "schemes/knights.dps";
    // The index matches the number in the key: Blue2 is BluePics[2]. Entry 0 is left empty.
    s.BluePics = {"", "b1.bmp", "b2.bmp", "b3.bmp"};
    s.RedPics = {"", "r1.bmp", "[none]", "r3.bmp"};
    s.BoardBlackR = 10;
    s.BoardBlackG = 20;
    s.BoardBlackB = 30;
    s.BoardWhiteR = 200;
    s.BoardWhiteG = 210;
    s.BoardWhiteB = 220;
    s.TranscriptFontName = "DejaVu Sans";
    s.TranscriptFontSize = 11;
    s.TranscriptMyColor = 255;
    s.TranscriptOppColor = 65280;
    s.TranscriptSysColor = 16711680;
    s.TranscriptColor = 8421504;
    s.UserListFontName = "Mono";
    s.UserListFontSize = 9;
    s.ChatTextFontName = "Serif";
    s.ChatTextFontSize = 12;
    // 6000.25 has an exact binary form, so it can be compared for equality after the trip through
    // text.
    SaveSettings(ini, dir.Dir(), s, {-15, 30, 9000, 6000.25});
    const std::string saved = Slurp(file);

    Settings loaded;
    WindowGeometry main{};
    LoadAll(loaded, main);
    EXPECT_EQ(loaded.Nickname, "Ann \xE9");
    EXPECT_EQ(loaded.RedPics[2], "[none]");
    EXPECT_EQ(loaded.TranscriptSysColor, 16711680);
    EXPECT_EQ(main.Left, -15);
    EXPECT_EQ(main.Height, 6000.25);

    // A fresh folder makes the second file depend on the loaded values alone. A setting the
    // loaders missed would hold its default and change a line.
    ScratchDir other;
    SaveSettings(ini, other.Dir(), loaded, main);
    EXPECT_EQ(Slurp(SettingsFilePath(other.Dir())), saved) << "some setting did not survive";
}

TEST_F(SettingsFileTest, SaveKeepsLinesAndSectionsItDoesNotKnow) {
    Spit(file, "; written by hand\r\n[Options]\r\nGameBoard=2\r\nFuture=yes\r\n\r\n"
               "[Extra]\r\nFoo=bar\r\n");
    SaveSettings(ini, dir.Dir(), Settings{}, kMainWindow);
    const auto lines = CrLfLines(Slurp(file));
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines[0], "; written by hand");
    EXPECT_EQ(lines[1], "[Options]");
    EXPECT_EQ(lines[2], "GameBoard=1");
    EXPECT_EQ(lines[3], "Future=yes");
    // Index 4 held the blank line before [Extra]. New keys must go in front of it, right after
    // Future=yes.
    EXPECT_EQ(lines[4], "ZOCRight=-1") << "new keys follow the section's last line";
    EXPECT_THAT(lines, Contains("[Extra]"));
    EXPECT_THAT(lines, Contains("Foo=bar"));
}

// The keys of the safety nets: absent from a file of untouched settings, written once set,
// kept once there, and read back.
TEST_F(SettingsFileTest, NewOptionKeysAppearOnlyOnceSetAndLeaveTheOthersAlone) {
    SaveSettings(ini, dir.Dir(), Settings{}, kMainWindow);
    EXPECT_EQ(Slurp(file), Fixture("defaults.ini"));

    Settings s;
    s.AskToSaveGame = 0;
    SaveSettings(ini, dir.Dir(), s, kMainWindow);
    auto lines = CrLfLines(Slurp(file));
    EXPECT_THAT(lines, Contains("AskToSaveGame=0"));
    // GameEndDialog is still at its default and not in the file, so setting its neighbour must not
    // bring it in.
    EXPECT_THAT(lines, ::testing::Not(Contains(::testing::HasSubstr("GameEndDialog"))));
    EXPECT_THAT(lines, Contains("Nickname=Bubba"));

    Settings loaded;
    WindowGeometry main{};
    LoadAll(loaded, main);
    EXPECT_EQ(loaded.AskToSaveGame, 0);
    EXPECT_EQ(loaded.GameEndDialog, -1);

    // Back at its default, a key the file holds is written, not dropped.
    SaveSettings(ini, dir.Dir(), Settings{}, kMainWindow);
    lines = CrLfLines(Slurp(file));
    EXPECT_THAT(lines, Contains("AskToSaveGame=-1"));
    // The one extra line is AskToSaveGame; every other key was in the fixture already.
    EXPECT_EQ(lines.size(), CrLfLines(Fixture("defaults.ini")).size() + 1);
}

TEST_F(SettingsFileTest, EachWindowReadsItsOwnSectionAndKeys) {
    // The X=99 under [ClientPosition] is a decoy: the client window's left edge is L, and the main
    // window must take X from its own section.
    Spit(file, "[Position]\r\nX=1\r\nY=2\r\nW=3\r\nH=4\r\n"
               "[ClientPosition]\r\nX=99\r\nL=10\r\nT=20\r\nW=30\r\nH=40\r\n");
    WindowGeometry main{}, client{};
    LoadPosition(ini, dir.Dir(), main);
    LoadClientPosition(ini, dir.Dir(), client);
    EXPECT_EQ(main.Left, 1);
    EXPECT_EQ(main.Top, 2);
    EXPECT_EQ(main.Width, 3);
    EXPECT_EQ(main.Height, 4);
    EXPECT_EQ(client.Left, 10);
    EXPECT_EQ(client.Top, 20);
    EXPECT_EQ(client.Width, 30);
    EXPECT_EQ(client.Height, 40);
}

TEST_F(SettingsFileTest, ComputerLevelReadAndWrittenInItsOwnSectionOnly) {
    const std::string others = "; mine\r\n[Options]\r\nGameBoard=2\r\n[Computer]\r\nLevel=3\r\n"
                               "Style=bold\r\n[Extra]\r\nFoo=bar\r\n";
    Spit(file, others);
    Settings s;
    LoadComputerOptions(ini, dir.Dir(), s);
    EXPECT_EQ(s.Level, 3);
    EXPECT_EQ(s.GameBoard, 1) << "the computer's section alone was read";

    s.Level = 1;
    SaveComputerOptions(ini, dir.Dir(), s);
    std::string expected = others;
    // 7 is the length of "Level=3", so only the digit differs from the original text.
    expected.replace(expected.find("Level=3"), 7, "Level=1");
    EXPECT_EQ(Slurp(file), expected) << "other sections and unknown keys stay as they were";
    EXPECT_TRUE(errors.Boxes.empty());
}

TEST_F(SettingsFileTest, ComputerLevelMissingOrBadIsMedium) {
    // Valid levels are 1 to 3. 0 and 4 lie just outside, "hard" has no digits and 99999999999 does
    // not fit in 32 bits; clamping would give 1 or 3 for some of these, but each must give 2.
    for (const std::string line : {"", "Level=0\r\n", "Level=4\r\n", "Level=hard\r\n",
                                   "Level=-1\r\n", "Level=99999999999\r\n"}) {
        Spit(file, "[Computer]\r\n" + line);
        Settings s; // a value out of range gives the default, not the nearest level
        LoadComputerOptions(ini, dir.Dir(), s);
        EXPECT_EQ(s.Level, 2) << line;
    }
    // With no file there at all, the save creates one holding just the computer's section.
    ScratchDir empty;
    Settings s;
    s.Level = 3;
    SaveComputerOptions(ini, empty.Dir(), s);
    EXPECT_EQ(Slurp(SettingsFilePath(empty.Dir())), "[Computer]\r\nLevel=3\r\n");
}

// A file the first program wrote, read at start and written at Exit with nothing changed,
// keeps every byte; the computer's section comes only with a level set or already there.
TEST_F(SettingsFileTest, UntouchedFileStaysByteIdenticalAtExit) {
    const std::string original = Fixture("defaults.ini");
    Spit(file, original);
    Settings s;
    // Starts at zero, so the geometry written back can match the original only if it was really
    // read from the file.
    WindowGeometry main{};
    LoadAll(s, main);
    LoadComputerOptions(ini, dir.Dir(), s);
    SaveSettings(ini, dir.Dir(), s, main);
    // Level is 2, the default, and the file has no [Computer] section, so this save must add
    // nothing.
    SaveComputerOptions(ini, dir.Dir(), s);
    EXPECT_EQ(Slurp(file), original);

    s.Level = 1;
    SaveComputerOptions(ini, dir.Dir(), s);
    EXPECT_EQ(Slurp(file), original + "[Computer]\r\nLevel=1\r\n");
    // 2 is the default again, but the key is now in the file. Skipping it would leave Level=1
    // there for the next load.
    s.Level = 2;
    SaveComputerOptions(ini, dir.Dir(), s);
    EXPECT_EQ(Slurp(file), original + "[Computer]\r\nLevel=2\r\n") << "kept once there";
}

} // namespace
} // namespace dorvash::testing
