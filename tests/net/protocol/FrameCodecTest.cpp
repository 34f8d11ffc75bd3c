// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/protocol/FrameCodec.h"
#include "WireText.h"
#include "net/protocol/CommandForm.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace dorvash {
namespace {

using testing::Wire;

// "C name|args" for a command, "T text" for plain text.
std::string Describe(const FrameEvent& e) {
    return e.Type == FrameEvent::Kind::Command ? "C " + e.Name + "|" + e.Arguments : "T " + e.Text;
}

// One codec takes all the chunks, so a command cut in one chunk can be finished by the next. The
// mark is added even when a chunk yields nothing, which makes waiting visible: "{S}nick(Ann" and
// then ")" give "--", "C nick|Ann", "--".
std::vector<std::string> Feed(FrameCodec& codec, const std::vector<std::string>& chunks) {
    std::vector<std::string> out;
    for (const std::string& chunk : chunks) {
        for (const FrameEvent& e : codec.Push(Wire(chunk))) {
            out.push_back(Describe(e));
        }
        out.push_back("--"); // chunk boundary
    }
    return out;
}

// One row for both framing modes. Chunks and Expected are written with {S} for the separator and
// go through Wire before use.
struct FramingCase {
    const char* Label;
    std::vector<std::string> Chunks;
    std::vector<std::string> Expected; // events, with "--" after each chunk
};

// GoogleTest finds this by argument-dependent lookup and prints the label in place of the raw
// bytes of the struct.
void PrintTo(const FramingCase& c, std::ostream* os) {
    *os << c.Label;
}

// Expected events need Wire too, because a separator can survive inside text or arguments, as in
// "C sys|a{S}b".
std::vector<std::string> ExpectedEvents(const FramingCase& c) {
    std::vector<std::string> expected;
    for (const std::string& e : c.Expected) {
        expected.push_back(Wire(e));
    }
    return expected;
}

class ClientFramingTest : public ::testing::TestWithParam<FramingCase> {};

// Within one chunk the commands come first and the plain text around them is joined into a single
// event after them: "x{S}sys(1)y{S}sys(2" gives "C sys|1" and then "T xy", while the cut second
// command is held back.
TEST_P(ClientFramingTest, YieldsCommandsThenPlainText) {
    FrameCodec codec;
    EXPECT_EQ(Feed(codec, GetParam().Chunks), ExpectedEvents(GetParam()));
}

// Text before a cut command is not held with it: "a{S}" gives "T a" at once and only the separator
// waits. Arguments end at the matching parenthesis, so "{S}sys(a(b)c)d" has the arguments "a(b)c"
// and leaves "d" as text. Names are not checked against a list of known commands, hence "C zzz|".
INSTANTIATE_TEST_SUITE_P(
    Chunks, ClientFramingTest,
    ::testing::Values(
        FramingCase{"TwoCommandsNoText",
                    {"{S}sys(hello){S}sys(world)"},
                    {"C sys|hello", "C sys|world", "--"}},
        FramingCase{"CommandBeforeText", {"hi{S}sys(x)"}, {"C sys|x", "T hi", "--"}},
        FramingCase{"CutCommandFinishedByNextChunk",
                    {"x{S}sys(1)y{S}sys(2", ")z"},
                    {"C sys|1", "T xy", "--", "C sys|2", "T z", "--"}},
        FramingCase{"UnfinishedArgumentsHeld", {"{S}nick(Ann", ")"}, {"--", "C nick|Ann", "--"}},
        FramingCase{"CutInsideName", {"{S}ni", "ck(Ann)"}, {"--", "C nick|Ann", "--"}},
        FramingCase{
            "CutAfterSeparator", {"a{S}", "sys(q)b"}, {"T a", "--", "C sys|q", "T b", "--"}},
        FramingCase{"CutAcrossThreeChunks",
                    {"{S}play(Bob,M(3", ", 4)", ")"},
                    {"--", "--", "C play|Bob,M(3, 4)", "--"}},
        FramingCase{"NestedParens", {"{S}sys(a(b)c)d"}, {"C sys|a(b)c", "T d", "--"}},
        FramingCase{"PlainOnly", {"just text"}, {"T just text", "--"}},
        FramingCase{"EmptyChunk", {""}, {"--"}},
        FramingCase{"UnknownNameStillACommand", {"{S}zzz()"}, {"C zzz|", "--"}},
        // A separator with no "(" after it drops everything and shows an empty line.
        FramingCase{
            "SeparatorWithoutParenDropsAll", {"a{S}sys(1)b{S}x y"}, {"C sys|1", "T ", "--"}},
        // A name that cannot be a command name is not held: the cut command is dropped.
        FramingCase{
            "UnclosedNonLetterNameDropped", {"a{S}x y(z", ")w"}, {"T a", "--", "T )w", "--"}},
        // An empty name ends the parsing; the rest is shown as it came.
        FramingCase{"EmptyNameShowsRest", {"a{S}(x)b{S}sys(y)"}, {"T ab{S}sys(y)", "--"}},
        // A new separator ends a held lone separator or letters-only name; the held part is
        // then what a chunk ending there gives (an empty line) and the command after it is
        // read whole.
        FramingCase{"LoneSeparatorEndedByNextChunk",
                    {"abc{S}", "{S}invite(Ann,T1)"},
                    {"T abc", "--", "T ", "C invite|Ann,T1", "--"}},
        FramingCase{"LettersTailEndedByNextChunk",
                    {"abc{S}inv", "{S}invite(Ann,T1)"},
                    {"T abc", "--", "T ", "C invite|Ann,T1", "--"}},
        FramingCase{"LettersTailGrowsThenEnds",
                    {"{S}in", "vi{S}sys(x)y"},
                    {"--", "T ", "C sys|x", "T y", "--"}},
        FramingCase{"LoneSeparatorsInARow",
                    {"a{S}", "{S}", "{S}sys(x)"},
                    {"T a", "--", "T ", "--", "T ", "C sys|x", "--"}},
        FramingCase{"EndedTailThenCutCommand",
                    {"{S}", "{S}nick(An", "n)"},
                    {"--", "T ", "--", "C nick|Ann", "--"}},
        // Inside held arguments a separator is argument text, as within one chunk.
        FramingCase{
            "SeparatorInsideHeldArguments", {"{S}sys(a", "{S}b)"}, {"--", "C sys|a{S}b", "--"}}),
    [](const auto& info) { return std::string(info.param.Label); });

class ServerFramingTest : public ::testing::TestWithParam<FramingCase> {};

// In server mode a separator that starts no command is removed and the text around it is kept,
// where client mode may drop the text or show an empty line: "a{S}!b" gives "T a!b".
TEST_P(ServerFramingTest, DropsStraySeparators) {
    FrameCodec codec({FramingMode::Server});
    EXPECT_EQ(Feed(codec, GetParam().Chunks), ExpectedEvents(GetParam()));
}

// In the last row the held "ni" turns into text once a new separator shows that it was no command.
// It comes before "C nick|Ann", against the usual order of commands first, because it belongs to
// the earlier chunk. The client suite gets an empty line from the same kind of tail.
INSTANTIATE_TEST_SUITE_P(
    Chunks, ServerFramingTest,
    ::testing::Values(FramingCase{"Command", {"{S}nick(Ann)"}, {"C nick|Ann", "--"}},
                      FramingCase{"SeparatorBeforeNonLetter", {"a{S}!b"}, {"T a!b", "--"}},
                      FramingCase{"SeparatorBeforeParen", {"a{S}(x)"}, {"T a(x)", "--"}},
                      FramingCase{"NameWithSpace", {"a{S}x y(z)"}, {"T ax y(z)", "--"}},
                      FramingCase{"DoubledSeparator", {"a{S}{S}sys(1)"}, {"C sys|1", "T a", "--"}},
                      FramingCase{"CutCommandHeld",
                                  {"hi{S}invite(Bob", ",Ann)"},
                                  {"T hi", "--", "C invite|Bob,Ann", "--"}},
                      FramingCase{"LoneSeparatorEndedByNextChunk",
                                  {"a{S}", "{S}nick(Ann)"},
                                  {"T a", "--", "C nick|Ann", "--"}},
                      FramingCase{"LettersTailEndedByNextChunk",
                                  {"a{S}ni", "{S}nick(Ann)"},
                                  {"T a", "--", "T ni", "C nick|Ann", "--"}}),
    [](const auto& info) { return std::string(info.param.Label); });

// The stream holds commands only. Plain text between them would be split into two events by some
// cuts and moved behind the commands of its chunk, so the joined events could not equal those of
// the whole.
TEST(FrameCodecTest, StreamCutAtEveryPositionGivesSameCommands) {
    const std::string stream =
        Wire("{S}update(1.0.37){S}addnick(Ann,1){S}play(Bob,P(3,1,2,30000,-40000,0,0,1,1,1,1))"
             "{S}sys(a (nested) note){S}end()");
    FrameCodec whole;
    const std::vector<FrameEvent> expected = whole.Push(stream);
    // Stops here if the uncut stream is misread, since every later comparison relies on this list.
    ASSERT_EQ(expected.size(), 5u);
    // Both ends are included, so an empty chunk before and after the stream is covered as well.
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        FrameCodec codec;
        std::vector<FrameEvent> got = codec.Push(std::string_view(stream).substr(0, cut));
        for (FrameEvent& e : codec.Push(std::string_view(stream).substr(cut))) {
            got.push_back(std::move(e));
        }
        EXPECT_EQ(got, expected) << "cut at " << cut;
        // After the last closing parenthesis nothing may be left over to mix with later input.
        EXPECT_EQ(codec.HeldBytes(), 0u);
    }
    // Two chunks test a single cut per command; here a held tail has to grow over many pushes,
    // fifteen of them for the first command.
    FrameCodec bytewise;
    std::vector<FrameEvent> got;
    for (const char c : stream) {
        // The view points at the loop variable and is good only during this call, so the codec has
        // to keep its own copy of what it holds.
        for (FrameEvent& e : bytewise.Push(std::string_view(&c, 1))) {
            got.push_back(std::move(e));
        }
    }
    EXPECT_EQ(got, expected) << "one byte per chunk";
}

// The second setting is the cap in bytes, made small here so that a few characters reach it.
TEST(FrameCodecTest, HeldTailIsCapped) {
    FrameCodec codec({FramingMode::Client, 16});
    codec.Push(Wire("{S}sys(0123456789"));
    // One separator byte, four for "sys(" and ten digits make 15, still within the cap of 16. The
    // two bytes pushed next would make 17.
    EXPECT_EQ(codec.HeldBytes(), 15u);
    // Growing past the cap drops the held command; its end then arrives as plain text.
    EXPECT_TRUE(codec.Push("ab").empty());
    EXPECT_EQ(codec.HeldBytes(), 0u);
    // The parenthesis no longer closes anything, because the start of its command has been
    // forgotten.
    const std::vector<FrameEvent> events = codec.Push(")z");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Text, ")z");
}

TEST(FrameCodecTest, DefaultCapHoldsNoMoreThan64KiB) {
    FrameCodec codec;
    codec.Push(Wire("{S}sys("));
    // Opening parentheses only nest deeper, so the command can never end and the tail grows until
    // the cap stops it. With the 5 bytes already held, 65 blocks make 65005 bytes; the 66th would
    // make 66005, past the 65536 allowed.
    const std::string block(1000, '(');
    for (int i = 0; i < 100; ++i) {
        codec.Push(block);
        EXPECT_LE(codec.HeldBytes(), 64u * 1024u);
    }
}

TEST(FrameCodecTest, ResetForgetsHeldCommand) {
    FrameCodec codec;
    codec.Push(Wire("{S}nick(An"));
    // Without this call the next push would complete the command and give "C nick|Ann".
    codec.Reset();
    const std::vector<FrameEvent> events = codec.Push("n)");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(Describe(events[0]), "T n)");
}

// The parentheses are written even when there are no arguments, because the codec takes a name for
// a command only when "(" follows it.
TEST(CommandFormTest, SeparatorNameArgumentsCloseParen) {
    EXPECT_EQ(FrameCommand(CommandText("invite", "Bob,Ann")), Wire("{S}invite(Bob,Ann)"));
    EXPECT_EQ(FrameCommand(CommandText("sendnicks", "")), Wire("{S}sendnicks()"));
}

struct LinesCase {
    const char* Label;
    std::string Text;
    std::vector<std::string> Expected;
};

class SplitTranscriptLinesTest : public ::testing::TestWithParam<LinesCase> {};

// Line ends finish lines instead of separating them, so a closing CR LF adds no empty line.
TEST_P(SplitTranscriptLinesTest, OneLinePerLineEnd) {
    EXPECT_EQ(SplitTranscriptLines(GetParam().Text), GetParam().Expected);
}

// Empty text and bare line ends differ: "" gives one empty line, which is how an empty text event
// can still show as a line, while "\r\n\r\n" gives none.
INSTANTIATE_TEST_SUITE_P(
    Texts, SplitTranscriptLinesTest,
    ::testing::Values(LinesCase{"NoLineEnd", "abc", {"abc"}}, LinesCase{"EmptyText", "", {""}},
                      LinesCase{"CrLf", "Ann: hi\r\nBob: yo\r\n", {"Ann: hi", "Bob: yo"}},
                      LinesCase{"LoneCrAndLf", "a\rb\nc", {"a", "b", "c"}},
                      LinesCase{"OnlyLineEnds", "\r\n\r\n", {}},
                      LinesCase{"BlankLinesDropped", "a\n\n\nb", {"a", "b"}}),
    [](const auto& info) { return std::string(info.param.Label); });

} // namespace
} // namespace dorvash
