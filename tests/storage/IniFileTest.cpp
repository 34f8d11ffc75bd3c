// SPDX-License-Identifier: GPL-3.0-or-later
// The INI primitives against real files: how values are found and read, how writes change
// the file, and use before registration.

#include "storage/IniFile.h"
#include "StorageTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

namespace dorvash::testing {
namespace {

// Member order matters: ini is built with errors, and path is made from dir, so both must be
// declared after what they use.
class IniFileTest : public ::testing::Test {
protected:
    ScratchDir dir;
    RecordingIniErrors errors;
    IniFile ini{errors};
    std::string path = dir.File("test.ini");

    // Replaces the whole file, so a test may call it again to change the content behind ini's
    // back.
    void Given(const std::string& content) { Spit(path, content); }
};

struct ReadCase {
    const char* Name;
    const char* Content;
    const char* Section;
    const char* Key;
    // An empty string is different from nullopt: the key was found and its value is empty.
    std::optional<std::string> Expected; // nullopt: the default comes back
};

// Takes the parameter through WithParamInterface because IniFileTest is already a gtest Test.
class IniReadTest : public IniFileTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(IniReadTest, GetStringFindsTheRightValue) {
    const ReadCase& c = GetParam();
    Given(c.Content);
    ini.IniRegister(c.Section, path);
    // No case contains the text <default>, so getting it back can only mean that the key was not
    // found.
    EXPECT_EQ(ini.IniGetString(c.Key, "<default>"), c.Expected.value_or("<default>"));
    EXPECT_TRUE(errors.Boxes.empty());
}

// Blanks around a value go first, then one pair of matching quotes, so blanks inside the quotes
// stay: "  Zed  " keeps its four. The search stops at the first section whose name matches, even
// if the key stands in a later section of the same name, and the first of two equal keys wins.
INSTANTIATE_TEST_SUITE_P(
    Rules, IniReadTest,
    ::testing::Values(
        ReadCase{"Plain", "[Options]\r\nNickname=Zed\r\n", "Options", "Nickname", "Zed"},
        ReadCase{"NamesIgnoreCase", "[oPTIONS]\r\nnickNAME=Zed\r\n", "Options", "NICKNAME", "Zed"},
        ReadCase{"BlanksAroundNamesAndValues", "  [ Options ] \r\n \t Nickname  =   Zed Two \t\r\n",
                 "Options", "Nickname", "Zed Two"},
        ReadCase{"CallerBlanksIgnored", "[Options]\r\nNickname=Zed\r\n", "  Options ", " Nickname ",
                 "Zed"},
        ReadCase{"DoubleQuotesDropped", "[Options]\r\nNickname=\"  Zed  \"\r\n", "Options",
                 "Nickname", "  Zed  "},
        ReadCase{"SingleQuotesDropped", "[Options]\r\nNickname='Zed'\r\n", "Options", "Nickname",
                 "Zed"},
        ReadCase{"UnpairedQuotesKept", "[Options]\r\nNickname=\"Zed'\r\n", "Options", "Nickname",
                 "\"Zed'"},
        ReadCase{"EmptyQuotesGiveEmpty", "[Options]\r\nNickname=\"\"\r\n", "Options", "Nickname",
                 ""},
        ReadCase{"EmptyValue", "[Pictures]\r\nBlue2=\r\n", "Pictures", "Blue2", ""},
        ReadCase{"EqualsInsideValueKept", "[Options]\r\nNickname=a=b\r\n", "Options", "Nickname",
                 "a=b"},
        ReadCase{"FirstOfDuplicateKeys", "[Options]\r\nNickname=First\r\nNickname=Second\r\n",
                 "Options", "Nickname", "First"},
        ReadCase{"OnlyTheFirstMatchingSection",
                 "[Options]\r\nGameBoard=2\r\n[options]\r\nNickname=Second\r\n", "Options",
                 "Nickname", std::nullopt},
        ReadCase{"MissingSection", "[Sounds]\r\nNickname=Zed\r\n", "Options", "Nickname",
                 std::nullopt},
        ReadCase{"KeyOfAnotherSection", "[Sounds]\r\nNickname=A\r\n[Options]\r\nGameBoard=2\r\n",
                 "Options", "Nickname", std::nullopt},
        ReadCase{"KeyBeforeAnySection", "Nickname=A\r\n[Options]\r\nGameBoard=2\r\n", "Options",
                 "Nickname", std::nullopt},
        ReadCase{"CommentIsNoKey", "[Options]\r\n;Nickname=A\r\n", "Options", "Nickname",
                 std::nullopt},
        ReadCase{"BareLineIsNoKey", "[Options]\r\nNickname\r\n", "Options", "Nickname",
                 std::nullopt},
        ReadCase{"LineFeedEnds", "[Options]\nNickname=Zed\n", "Options", "Nickname", "Zed"},
        ReadCase{"LastLineWithoutEnd", "[Options]\r\nNickname=Zed", "Options", "Nickname", "Zed"},
        ReadCase{"SingleByteText", "[Options]\r\nNickname=\xA9 Caf\xE9\r\n", "Options", "Nickname",
                 "\xA9 Caf\xE9"}),
    [](const auto& info) { return std::string(info.param.Name); });

// The value has 300 characters; the first 254 come back and the rest is dropped without an error.
TEST_F(IniFileTest, LongValueIsCutTo254Characters) {
    Given("[Pictures]\r\nBlue1=" + std::string(300, 'p') + "\r\n");
    ini.IniRegister("Pictures", path);
    EXPECT_EQ(ini.IniGetString("Blue1", ""), std::string(254, 'p'));
}

TEST_F(IniFileTest, MissingFileGivesDefaults) {
    ini.IniRegister("Options", path);
    EXPECT_EQ(ini.IniGetString("Nickname", "Bubba"), "Bubba");
    EXPECT_EQ(ini.IniGetInt("GameBoard", 1), 1);
    // Reading must not create the file.
    EXPECT_FALSE(Exists(path));
}

struct IntCase {
    const char* Name;
    const char* Line; // the key's line; nullptr: no such key
    std::int32_t Expected;
};

class IniIntTest : public IniFileTest, public ::testing::WithParamInterface<IntCase> {};

// The default of 77 is not 0, which tells the two outcomes apart: text without digits reads as 0,
// while an empty or missing value gives the default.
TEST_P(IniIntTest, GetIntTakesTheLeadingInteger) {
    const IntCase& c = GetParam();
    // Without a line of its own the case gets another key, so the section exists and just the key
    // is missing.
    Given(std::string("[Options]\r\n") + (c.Line ? c.Line : "Other=5") + "\r\n");
    ini.IniRegister("Options", path);
    EXPECT_EQ(ini.IniGetInt("GameBoard", 77), c.Expected);
}

// Reading stops at the first character that is not a digit, so 12abc gives 12. A number outside 32
// bits gives the default and is not clamped: -2147483648 still fits, 2147483648 is one too many.
INSTANTIATE_TEST_SUITE_P(
    Rules, IniIntTest,
    ::testing::Values(
        IntCase{"Plain", "GameBoard=2", 2}, IntCase{"Negative", "GameBoard=-1", -1},
        IntCase{"PlusSign", "GameBoard=+3", 3},
        IntCase{"StopsAtOtherCharacter", "GameBoard=12abc", 12},
        IntCase{"NoDigitsGiveZero", "GameBoard=abc", 0},
        IntCase{"SignAloneGivesZero", "GameBoard=-", 0},
        IntCase{"BlanksAround", "GameBoard =  7  ", 7}, IntCase{"Quoted", "GameBoard=\"42\"", 42},
        IntCase{"EmptyKeepsDefault", "GameBoard=", 77}, IntCase{"MissingKeepsDefault", nullptr, 77},
        IntCase{"Smallest32Bit", "GameBoard=-2147483648", std::numeric_limits<std::int32_t>::min()},
        IntCase{"Beyond32BitKeepsDefault", "GameBoard=2147483648", 77},
        IntCase{"FarBeyond32BitKeepsDefault", "GameBoard=-99999999999999999999", 77}),
    [](const auto& info) { return std::string(info.param.Name); });

struct WriteCase {
    const char* Name;
    // The whole file before the write.
    std::optional<std::string> Before; // nullopt: no file yet
    const char* Key;
    const char* Value;
    // The whole file expected afterwards, line ends included.
    const char* After;
};

class IniWriteTest : public IniFileTest, public ::testing::WithParamInterface<WriteCase> {};

// Comparing all bytes of the file shows that other sections, comments and stray lines survive the
// write, which a read through ini would not.
TEST_P(IniWriteTest, PutStringChangesOnlyItsLine) {
    const WriteCase& c = GetParam();
    if (c.Before) {
        Given(*c.Before);
    }
    ini.IniRegister("Options", path);
    EXPECT_TRUE(ini.IniPutString(c.Key, c.Value));
    EXPECT_EQ(Slurp(path), c.After);
    // The folder should hold the INI file alone; a second name would be a leftover of the write.
    EXPECT_EQ(dir.Names().size(), 1u) << "a temporary file was left behind";
}

// A replaced line is written afresh as key=value in the caller's spelling, so "  NICKNAME = old "
// becomes "Nickname=Zed". A new key goes after the last line of its section that is not blank,
// which keeps the gap before the next section. Any change turns all line ends into CR LF. The text
// goes in as given, so outer blanks are stored although reading drops them.
INSTANTIATE_TEST_SUITE_P(
    Rules, IniWriteTest,
    ::testing::Values(
        WriteCase{"CreatesMissingFile", std::nullopt, "Nickname", "Zed",
                  "[Options]\r\nNickname=Zed\r\n"},
        WriteCase{"ReplacesInPlace", "[Options]\r\nA=1\r\nNickname=Old\r\nB=2\r\n", "Nickname",
                  "Zed", "[Options]\r\nA=1\r\nNickname=Zed\r\nB=2\r\n"},
        WriteCase{"ReplacesMatchIgnoringCaseAndKeepsUnknownLines",
                  "; kept comment\r\n[options]\r\n  NICKNAME = old \r\nstray line\r\n[Mine]\r\n"
                  "x=1\r\n",
                  "Nickname", "Zed",
                  "; kept comment\r\n[options]\r\nNickname=Zed\r\nstray line\r\n[Mine]\r\nx=1\r\n"},
        WriteCase{"ReplacesOnlyFirstDuplicate", "[Options]\r\nNickname=A\r\nNickname=B\r\n",
                  "Nickname", "Zed", "[Options]\r\nNickname=Zed\r\nNickname=B\r\n"},
        WriteCase{"NewKeyAtEndOfItsSection", "[Options]\r\nA=1\r\n\r\n[Sounds]\r\nB=2\r\n",
                  "Nickname", "Zed", "[Options]\r\nA=1\r\nNickname=Zed\r\n\r\n[Sounds]\r\nB=2\r\n"},
        WriteCase{"NewKeyInEmptySection", "[Options]\r\n[Sounds]\r\n", "Nickname", "Zed",
                  "[Options]\r\nNickname=Zed\r\n[Sounds]\r\n"},
        WriteCase{"NewSectionAtEndOfFile", "[Sounds]\r\nB=2\r\n", "Nickname", "Zed",
                  "[Sounds]\r\nB=2\r\n[Options]\r\nNickname=Zed\r\n"},
        WriteCase{"LineEndsBecomeCrLf", "[Options]\nA=1\nB=2", "Nickname", "Zed",
                  "[Options]\r\nA=1\r\nB=2\r\nNickname=Zed\r\n"},
        WriteCase{"TextWrittenExactly", "[Options]\r\nNickname=x\r\n", "Nickname",
                  "  \xA9 Caf\xE9 \"q\" ", "[Options]\r\nNickname=  \xA9 Caf\xE9 \"q\" \r\n"},
        WriteCase{"EmptyText", "[Options]\r\nNickname=x\r\n", "Nickname", "",
                  "[Options]\r\nNickname=\r\n"}),
    [](const auto& info) { return std::string(info.param.Name); });

// The second write has to keep the first one's line, and the read uses another spelling of the
// key.
TEST_F(IniFileTest, PutIntWritesDecimalAndReadsBack) {
    ini.IniRegister("Options", path);
    EXPECT_TRUE(ini.IniPutInt("ZOCRight", -1));
    EXPECT_TRUE(ini.IniPutInt("TranscriptSysColor", 8388736));
    EXPECT_EQ(Slurp(path), "[Options]\r\nZOCRight=-1\r\nTranscriptSysColor=8388736\r\n");
    EXPECT_EQ(ini.IniGetInt("zocright", 0), -1);
}

// Outside a batch nothing is remembered between calls, so a change made to the file by others is
// seen at once. Registering before the file exists is fine.
TEST_F(IniFileTest, EveryCallReadsTheFileAnew) {
    ini.IniRegister("Options", path);
    Given("[Options]\r\nNickname=One\r\n");
    EXPECT_EQ(ini.IniGetString("Nickname", ""), "One");
    Given("[Options]\r\nNickname=Two\r\n");
    EXPECT_EQ(ini.IniGetString("Nickname", ""), "Two");
}

// Inside a batch the file is read once and written once at its end, and the many writes
// come out as the same writes one by one would have made them.
TEST_F(IniFileTest, BatchReadsOnceAndWritesOnceWhatSingleWritesWould) {
    // Holds the awkward spots: a repeated key, a blank line at a section's end, an empty section
    // and a second section of the same name in other case.
    const std::string before = "; top\r\n[Options]\r\nA=1\r\nA=dup\r\n\r\n[Sounds]\r\n"
                               "[options]\r\nB=late\r\n[Pictures]\r\nP=x\r\n";
    // Run twice, first with single writes and then in a batch. IniRegister sets the section for
    // the calls that follow, so the order of these lines matters.
    const auto writeAll = [this] {
        ini.IniRegister("Options", path);
        EXPECT_TRUE(ini.IniPutString("A", "2"));
        EXPECT_TRUE(ini.IniPutString("New", "n"));
        // B exists in the second [options] section only. Writes look at the first match, so B is
        // added there and B=late stays.
        EXPECT_TRUE(ini.IniPutString("B", "b"));
        ini.IniRegister("Sounds", path);
        EXPECT_TRUE(ini.IniPutString("S", "s"));
        ini.IniRegister("Extra", path);
        EXPECT_TRUE(ini.IniPutString("E", "1"));
        ini.IniRegister("Options", path);
        // Replaces the line added above, so New=n2 keeps its place before B=b.
        EXPECT_TRUE(ini.IniPutString("New", "n2"));
        ini.IniRegister("Extra", path);
        EXPECT_TRUE(ini.IniPutString("F", "2"));
        ini.IniRegister("Pictures", path);
        // P already has this value; a write that changes nothing still succeeds.
        EXPECT_TRUE(ini.IniPutString("P", "x"));
    };
    Given(before);
    writeAll();
    const std::string oneByOne = Slurp(path);
    // The reference is checked against literal text too, or both ways could be wrong alike and
    // still agree.
    EXPECT_EQ(oneByOne, "; top\r\n[Options]\r\nA=2\r\nA=dup\r\nNew=n2\r\nB=b\r\n\r\n"
                        "[Sounds]\r\nS=s\r\n[options]\r\nB=late\r\n[Pictures]\r\nP=x\r\n"
                        "[Extra]\r\nE=1\r\nF=2\r\n");

    Given(before);
    {
        // The batch lasts until the closing brace, and its end writes the file. It needs a name:
        // an unnamed object would end on the same line.
        const IniFile::Batch batch(ini);
        writeAll();
        EXPECT_EQ(Slurp(path), before) << "nothing is written before the batch ends";
        ini.IniRegister("Extra", path);
        // Reads inside the batch see its own pending writes, though the file does not have them
        // yet.
        EXPECT_EQ(ini.IniGetString("F", ""), "2");
        // Changes the file during the batch. The batch goes on with what it read at first and
        // overwrites this change at its end, which the comparison after the block confirms.
        Given("[Extra]\r\nF=changed meanwhile\r\n");
        EXPECT_EQ(ini.IniGetString("F", ""), "2") << "the file is read once";
    }
    EXPECT_EQ(Slurp(path), oneByOne);

    // A batch that changes nothing leaves the file's bytes, line ends and all.
    const std::string plain = "[Options]\nA=1\n";
    Given(plain);
    {
        const IniFile::Batch batch(ini);
        ini.IniRegister("Options", path);
        // Writes the value already there. A real change would have turned the bare line feeds into
        // CR LF.
        EXPECT_TRUE(ini.IniPutString("A", "1"));
    }
    EXPECT_EQ(Slurp(path), plain);
    EXPECT_EQ(dir.Names().size(), 1u);
}

// Written as it stands, such a text would add a GameBoard=9 line of its own to the section. A lone
// line feed is refused as well, since it ends a line when reading.
TEST_F(IniFileTest, TextWithLineBreakIsRefusedAndFileKept) {
    const std::string before = "[Options]\r\nGameBoard=1\r\nNickname=Zed\r\n";
    Given(before);
    ini.IniRegister("Options", path);
    EXPECT_FALSE(ini.IniPutString("Nickname", "x\r\nGameBoard=9"));
    EXPECT_FALSE(ini.IniPutString("Nickname", "x\nGameBoard=9"));
    EXPECT_EQ(Slurp(path), before);
}

TEST_F(IniFileTest, FailedWritesReportFalseAndLeaveNoFiles) {
    // The folder is missing, so there is no place to write; it is not created.
    ini.IniRegister("Options", dir.File("no-such-folder/test.ini"));
    EXPECT_FALSE(ini.IniPutString("Nickname", "Zed"));
    // A folder where the file should be: it can be neither read nor replaced.
    std::filesystem::create_directory(path);
    ini.IniRegister("Options", path);
    EXPECT_FALSE(ini.IniPutInt("GameBoard", 2));
    EXPECT_TRUE(std::filesystem::is_directory(path));
    // Just the folder made above is there, so the failed write has cleaned up after itself.
    EXPECT_EQ(dir.Names().size(), 1u);
}

// Before registration the getters return 0 and an empty text, not the caller's default. Each of
// the four calls shows one box, and none creates a file.
TEST_F(IniFileTest, UseBeforeRegisterShowsLogicErrorAndDoesNothing) {
    EXPECT_EQ(ini.IniGetInt("GameBoard", 5), 0);
    EXPECT_EQ(ini.IniGetString("Nickname", "Bubba"), "");
    EXPECT_FALSE(ini.IniPutString("Nickname", "Zed"));
    EXPECT_FALSE(ini.IniPutInt("GameBoard", 2));
    ASSERT_EQ(errors.Boxes.size(), 4u);
    for (const auto& box : errors.Boxes) {
        EXPECT_EQ(box.Title, "IniFile Logic Error");
        EXPECT_EQ(box.Text, "[Section] and FileName Not Registered in Private.Ini!");
    }
    EXPECT_TRUE(dir.Names().empty());

    // Blanks around the section and the path are dropped; with them kept, the write would go to
    // another file name.
    ini.IniRegister(" Options ", " " + path + " ");
    EXPECT_EQ(ini.Section(), "Options");
    EXPECT_TRUE(ini.IniPutString("Nickname", "Zed"));
    EXPECT_EQ(ini.IniGetString("Nickname", ""), "Zed");
    // Still the four from before: registration ends the errors.
    EXPECT_EQ(errors.Boxes.size(), 4u);
}

} // namespace
} // namespace dorvash::testing
