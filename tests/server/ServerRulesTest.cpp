// SPDX-License-Identifier: GPL-3.0-or-later
// The server's rules that need no socket: names, texts passed on, flood control, options.
#include "ChatText.h"
#include "NickRules.h"
#include "OutputQueue.h"
#include "ServerOptions.h"
#include "TokenBucket.h"
#include "net/protocol/FrameCodec.h"

#include <gtest/gtest.h>

#include <set>

namespace dorvash::server {
namespace {

// Calls the rules directly with fixed inputs and compares what comes back, mostly row by row from
// a table, with the input in the failure message. The tests share no state, so they can run in any
// order. Time is passed to the token bucket as an argument, so its tests never sleep. Cleaned
// command text also goes through the frame codec, which shows that it stays inside one command,
// and the queue test empties its queues through Drain as a socket would.
TEST(NickRules, ValidNames) {
    // Sixteen bytes pass and seventeen do not. A blank may stand inside a name but not in front,
    // and byte EB passes while A9 and AE do not, so high bytes are judged one by one.
    const struct {
        std::string name;
        bool valid;
    } cases[] = {
        {"Ann", true},
        {"x", true},
        {std::string(16, 'a'), true},
        {"Zo\xEB", true},
        {"two words", true},
        {"", false},
        {std::string(17, 'a'), false},
        {" Ann", false},
        {"Ann\t", false},
        {"a,b", false},
        {"a(b", false},
        {"a)b", false},
        {"a:b", false},
        {"a|b", false},
        {"a\"b", false},
        {"a\xA9", false},
        {"a\xAE", false},
        {"a\x01", false},
        {"a\x7F", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsValidNick(c.name), c.valid) << c.name;
    }
}

TEST(NickRules, MadeNamesAreValidAndFree) {
    // The names here must be in folded form, because the lookup below folds the asked name first;
    // an entry with a capital would never match.
    const std::set<std::string> takenFolded = {"ann", "ann1", "guest1", "sixteenlettersxx",
                                               "sixteenlettersx1"};
    const auto taken = [&](std::string_view nick) { return takenFolded.count(FoldCase(nick)) > 0; };
    // ANN folds to ann, which is taken, as is ann1, so it becomes ANN2 with its capitals kept. A
    // wish with nothing usable left becomes Guest with a number, here 2 because guest1 is taken.
    // SixteenLettersXX already has 16 letters, so its last one gives way to the digit.
    const struct {
        const char* wanted;
        const char* made;
    } cases[] = {
        {"Bob", "Bob"},
        {"ANN", "ANN2"},
        {" a(n)n ", "ann2"},
        {"", "Guest2"},
        {"\xA9\xAE,:|\"", "Guest2"},
        {"SixteenLettersXX", "SixteenLettersX2"},
        // Cutting may leave a blank at the end, which is trimmed too.
        {"Fifteen letter  tail", "Fifteen letter"},
    };
    for (const auto& c : cases) {
        const std::string made = MakeNick(c.wanted, taken);
        EXPECT_EQ(made, c.made) << c.wanted;
        // Checked apart from the table, so a row that expects a bad or taken name fails too.
        EXPECT_TRUE(IsValidNick(made)) << made;
        EXPECT_FALSE(taken(made)) << made;
    }
}

TEST(NickRules, FoldCaseCoversLatin1Capitals) {
    // Latin-1 capitals lie 32 below their small letters: C0 becomes E0 and DE becomes FE. D7, the
    // multiplication sign, sits among the capitals but is no letter, and DF is a small letter
    // already, so both stay.
    EXPECT_EQ(FoldCase("AnN \xC0\xDE\xD7\xDF"), "ann \xE0\xFE\xD7\xDF");
}

TEST(ChatText, CommandTextCannotCloseOrOpenACommand) {
    // Only brackets without a partner go: "a((b)" loses one opening bracket, and ")(" loses both
    // since the closing one comes first. In the third row the stray bracket and byte 169 are
    // dropped, which leaves sys(forged) as harmless text with its balanced pair. Tabs and line
    // ends vanish without a blank in their place.
    const struct {
        const char* text;
        const char* cleaned;
    } cases[] = {
        {"plain, text", "plain, text"},
        {"(balanced (nested))", "(balanced (nested))"},
        {"x)\xA9sys(forged)", "xsys(forged)"},
        {"open (never closed", "open never closed"},
        {")(", ""},
        {"a((b)", "a(b)"},
        {"tab\there\r\n", "tabhere"},
    };
    for (const auto& c : cases) {
        const std::string cleaned = CleanCommandText(c.text);
        EXPECT_EQ(cleaned, c.cleaned) << c.text;
        // Framed as a command, it is exactly one command and no plain text.
        FrameCodec codec(FrameCodecOptions{FramingMode::Client});
        // A closing bracket too many would end the command early and turn the rest into further
        // events; one too few would leave it unfinished.
        const auto events = codec.Push("\xA9sys(" + cleaned + ")");
        // Must be an ASSERT, since the next line reads the first event.
        ASSERT_EQ(events.size(), 1u) << c.text;
        EXPECT_EQ(events[0].Arguments, cleaned);
    }
}

TEST(ChatText, ChatLinesAreCutAndTrimmed) {
    // The input has 403 bytes. The cut falls before the y, and the blanks then left at the end are
    // trimmed, so 399 remain.
    EXPECT_EQ(CleanChatLine(std::string(399, 'x') + "  yz"), std::string(399, 'x'));
    EXPECT_EQ(CleanChatLine(" \x01\xA9 "), "");
    EXPECT_EQ(CleanChatLine("caf\xE9 \xA9ok"), "caf\xE9 ok");
    EXPECT_TRUE(IsResultLine("*** Ann (playing Blue) has defeated Bob! ***"));
    // Three stars at the front are not enough to make a result line.
    EXPECT_FALSE(IsResultLine("**** not a result"));
}

TEST(TokenBucket, BurstThenSteadyRateNeverAboveTheBurst) {
    const Clock::time_point start{};
    // A burst of 3 and 2 tokens a second: the bucket starts full and gains one token every 500 ms.
    TokenBucket bucket(3, 2, start);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(bucket.TryTake(start)) << i;
    }
    EXPECT_FALSE(bucket.TryTake(start));
    // At 400 ms only 0.8 of a token is back. The refusal must not use up that fraction, or the try
    // at 500 ms would fail.
    EXPECT_FALSE(bucket.TryTake(start + std::chrono::milliseconds(400)));
    EXPECT_TRUE(bucket.TryTake(start + std::chrono::milliseconds(500)));
    // A long pause refills to the burst and no further.
    const Clock::time_point later = start + std::chrono::hours(1);
    int taken = 0;
    // The time stands still here, so nothing refills during the loop. The bound of 100 ends it
    // should the bucket never refuse.
    while (bucket.TryTake(later) && taken < 100) {
        ++taken;
    }
    EXPECT_EQ(taken, 3);
    // A clock that steps back gives nothing back.
    EXPECT_FALSE(bucket.TryTake(start));
}

TEST(TokenBucket, TimeUntilTokensAreBack) {
    const Clock::time_point start{};
    // Eight tokens a second is one every 125 ms, so the 4 of the burst take 500 ms.
    TokenBucket bucket(4, 8, start);
    EXPECT_EQ(bucket.TimeUntil(4, start), Clock::duration::zero());
    for (int i = 0; i < 4; ++i) {
        bucket.TryTake(start);
    }
    EXPECT_EQ(bucket.TimeUntil(2, start), std::chrono::milliseconds(250));
    // One of the two tokens is back after 125 ms, so half of the 250 ms remains.
    EXPECT_EQ(bucket.TimeUntil(2, start + std::chrono::milliseconds(125)),
              std::chrono::milliseconds(125));
    // Never more than the burst can hold.
    EXPECT_EQ(bucket.TimeUntil(100, start), std::chrono::milliseconds(500));
}

// The bytes a queue would write, front to back, a gather write at a time.
std::string Drain(OutputQueue& queue, std::size_t writeSize, std::size_t* writes = nullptr) {
    std::string out;
    std::vector<asio::const_buffer> buffers;
    // Ends only if each round consumes something, so writeSize must be at least 1.
    while (!queue.Empty()) {
        queue.Front(buffers, 64);
        std::string front;
        for (const auto& b : buffers) {
            front.append(static_cast<const char*>(b.data()), b.size());
        }
        // Front and FrontSize must agree for the same limit. As the vector is reused, this also
        // fails if Front adds to the old buffers instead of replacing them.
        EXPECT_EQ(front.size(), queue.FrontSize(64));
        // Plays a socket that takes only part of what it is offered, so Consume has to cope with
        // stopping in the middle of a piece.
        front.resize(std::min(front.size(), writeSize));
        out += front;
        // The bytes were copied out before this, since the buffers only point at memory they do
        // not own.
        queue.Consume(front.size());
        if (writes != nullptr) {
            ++*writes;
        }
    }
    return out;
}

TEST(OutputQueue, OwnBytesAndSharedNoticesLeaveInTheOrderQueued) {
    NoticeBuffer notices;
    const SharedBytes one = notices.Add("<one>");
    const SharedBytes two = notices.Add("<two>");
    const SharedBytes big = notices.Add(std::string(40000, 'b'));
    const SharedBytes three = notices.Add("<three>");
    OutputQueue a, b;
    a.AppendOwn("x");
    a.AppendShared(one);
    a.AppendShared(two);
    a.AppendOwn("y");
    a.AppendOwn("z");
    a.AppendShared(big);
    a.AppendShared(three);
    b.AppendShared(two);
    b.AppendShared(three);
    // One copy of each notice, whoever gets it.
    EXPECT_EQ(two.View().data(), two.View().data());
    // Five bytes of <two> and seven of <three>; the long notice added between them was not queued
    // here.
    EXPECT_EQ(b.Size(), 12u);
    const std::string expected = "x<one><two>yz" + std::string(40000, 'b') + "<three>";
    EXPECT_EQ(a.Size(), expected.size());
    std::vector<asio::const_buffer> buffers;
    // The five pieces are x, <one><two>, yz, the long notice and <three>; the last two stay apart
    // although they were added in a row.
    a.Front(buffers, 64);
    // Notices added one after the other make one piece; own bytes one after the other too.
    EXPECT_EQ(buffers.size(), 5u);
    // One byte at a time stops at every position, 7 stops inside pieces, and 1 MiB takes more than
    // the whole 40020 bytes at once.
    for (const std::size_t writeSize : {std::size_t{1}, std::size_t{7}, std::size_t{1u << 20}}) {
        // Drain empties its queue, so each size needs a fresh copy, and draining the copy must
        // leave the original whole.
        OutputQueue copy = a;
        EXPECT_EQ(Drain(copy, writeSize), expected) << writeSize;
        EXPECT_EQ(copy.Size(), 0u);
    }
    // The other queue's copies are drained by now, yet the shared notices must still be readable
    // here. Writes of 3 bytes split <two> after "<tw".
    EXPECT_EQ(Drain(b, 3), "<two><three>");
    a.Clear();
    EXPECT_TRUE(a.Empty());
}

TEST(ServerOptions, DefaultsAndEveryOption) {
    const ParsedOptions defaults = ParseServerOptions({});
    EXPECT_EQ(defaults.Options.BindAddress, "0.0.0.0");
    EXPECT_EQ(defaults.Options.Port, 9090);
    EXPECT_EQ(defaults.Options.MaxClients, 10000u);
    EXPECT_EQ(defaults.Options.MaxPerAddress, 16u);
    EXPECT_EQ(defaults.Options.Limits.MaxCommandBytes, 8192u);
    EXPECT_EQ(defaults.Options.Limits.MaxPendingBytes, 65536u);
    EXPECT_EQ(defaults.Options.Limits.MaxQueuedBytes, 1048576u);
    EXPECT_EQ(defaults.Options.Limits.FloodSeconds, 60);

    const ParsedOptions set = ParseServerOptions({"--bind",
                                                  "127.0.0.1",
                                                  "--port",
                                                  "0",
                                                  "--max-clients",
                                                  "5",
                                                  "--max-per-address",
                                                  "2",
                                                  "--max-command",
                                                  "100",
                                                  "--max-pending",
                                                  "200",
                                                  "--max-queued",
                                                  "4096",
                                                  "--command-burst",
                                                  "60",
                                                  "--command-rate",
                                                  "2.5",
                                                  "--flood-time",
                                                  "2.5",
                                                  "--chat-burst",
                                                  "4",
                                                  "--chat-rate",
                                                  "0.4"});
    // An empty error means success; after a failed parse the checks below would tell nothing.
    ASSERT_EQ(set.Error, "");
    const ServerOptions& o = set.Options;
    EXPECT_EQ(o.BindAddress, "127.0.0.1");
    EXPECT_EQ(o.Port, 0);
    EXPECT_EQ(o.MaxClients, 5u);
    EXPECT_EQ(o.MaxPerAddress, 2u);
    EXPECT_EQ(o.Limits.MaxCommandBytes, 100u);
    // Accepted for older files and command lines, but folded into max-command.
    EXPECT_EQ(o.Limits.MaxPendingBytes, 65536u);
    EXPECT_EQ(set.Warnings, std::vector<std::string>{"--max-pending is no longer used: an "
                                                     "unfinished command counts against "
                                                     "max-command"});
    EXPECT_EQ(o.Limits.MaxQueuedBytes, 4096u);
    EXPECT_EQ(o.Limits.CommandBurst, 60);
    EXPECT_EQ(o.Limits.CommandsPerSecond, 2.5);
    EXPECT_EQ(o.Limits.FloodSeconds, 2.5);
    EXPECT_EQ(o.Limits.ChatBurst, 4);
    // 0.4 has no exact binary form, so the parser must round to the very value the literal has.
    EXPECT_EQ(o.Limits.ChatLinesPerSecond, 0.4);
}

TEST(ServerOptions, WrongCommandLinesSayWhy) {
    // Messages are compared whole, ranges included. Control bytes in an unknown option come back
    // as visible escapes, so they cannot act on a terminal. "12ab" shows that the number must fill
    // the whole text, "-1" that it does not wrap to a large one, and "nan" needs care because it
    // compares false with both ends of a range.
    const struct {
        std::vector<std::string> arguments;
        const char* error;
    } cases[] = {
        {{"--what"}, "unknown option \"--what\" (--help lists them)"},
        {{"\x1b]0;owned\x07"}, "unknown option \"\\x1b]0;owned\\x07\" (--help lists them)"},
        {{"--port"}, "--port needs a value"},
        {{"--port", "65536"}, "bad value for --port: \"65536\" (from 0 to 65535)"},
        {{"--port", "12ab"}, "bad value for --port: \"12ab\" (from 0 to 65535)"},
        {{"--max-clients", "0"}, "bad value for --max-clients: \"0\" (from 1 to 1000000)"},
        {{"--max-per-address", "-1"},
         "bad value for --max-per-address: \"-1\" (from 1 to 1000000)"},
        {{"--chat-rate", "0"}, "bad value for --chat-rate: \"0\" (from 0.001 to 1000000)"},
        {{"--resume-seconds", "nan"}, "bad value for --resume-seconds: \"nan\" (from 0 to 86400)"},
        {{"--bind", ""}, "bad value for --bind: \"\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseServerOptions(c.arguments).Error, c.error) << c.arguments[0];
    }
    // Help is recognised after other options too.
    EXPECT_TRUE(ParseServerOptions({"--port", "1", "--help"}).ShowHelp);
}

} // namespace
} // namespace dorvash::server
