// SPDX-License-Identifier: GPL-3.0-or-later
// The chat relay, the game result notice and flood control.
#include "LobbyFixture.h"

namespace dorvash::server::test {
namespace {

std::size_t CountOf(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

TEST_F(LobbyTest, ChatIsCleanedAndRelayedToEveryoneTheSenderIncluded) {
    auto ann = Join("Ann");
    auto bob = Join("Bob");
    ASSERT_TRUE(ann->Expect(Cmd("addnick(Bob,0)")));
    const std::string longLine(500, 'x');
    const struct {
        std::string sent;
        std::string relayed; // the lines as relayed, CR LF after each; "" when dropped
    } cases[] = {
        {"hello", "Ann: hello\r\n"},
        {"  padded \t\r\n", "Ann: padded\r\n"},
        // A stray 169 starts no command and vanishes; the text around it stays.
        {"a\xA9"
         "b c",
         "Ann: ab c\r\n"},
        {"bell\x07 ring\x1B", "Ann: bell ring\r\n"},
        {"one\r\ntwo\n", "Ann: one\r\nAnn: two\r\n"},
        {longLine, "Ann: " + longLine.substr(0, 400) + "\r\n"},
        {"   \r\n", ""},
        {"\x01\x02\r\n", ""},
    };
    for (const auto& c : cases) {
        ann->Send(c.sent);
        EXPECT_EQ(ann->Sync(), c.relayed) << c.sent;
        EXPECT_EQ(bob->Sync(), c.relayed) << c.sent;
    }
}

TEST_F(LobbyTest, GameResultIsShownToTheLobbyOnceAsANotice) {
    auto ann = Join("Ann");
    auto bob = Join("Bob");
    auto carl = Join("Carl");
    Pair(*ann, *bob);
    const std::string result = "*** Ann (playing Blue) has defeated Bob! ***";
    ann->Send(result);
    bob->Send(result);
    ann->Sync();
    bob->Sync();
    const std::string seen = carl->Sync();
    EXPECT_EQ(CountOf(seen, Cmd("sys(" + result + ")")), 1u) << seen;
    EXPECT_EQ(seen.find("Ann: ***"), std::string::npos);

    // A new board between the two starts a new game, whose result counts again.
    ann->Send(Cmd("play(Bob,C(board))"));
    ASSERT_TRUE(bob->Expect(Cmd("play(Bob,C(board))")));
    bob->Send("*** Bob (playing Red) has defeated Ann! ***");
    EXPECT_TRUE(carl->Expect(Cmd("sys(*** Bob (playing Red) has defeated Ann! ***)")));

    // From someone who is not playing, it is plain chat and cannot pass for a notice.
    carl->Send("*** Carl has defeated everyone! ***");
    EXPECT_TRUE(ann->Expect("Carl: *** Carl has defeated everyone! ***\r\n"));
}

TEST_F(LobbyTest, ChatFloodIsCutToAHumanPaceWithoutSilencingOthers) {
    auto ann = Join("Ann");
    auto bob = Join("Bob");
    std::string flood;
    for (int i = 0; i < 200; ++i) {
        flood += "spam " + std::to_string(i) + "\r\n";
    }
    ann->Send(flood);
    ann->Sync();
    // The burst allowance (8) and perhaps a line or two refilled meanwhile, not 200.
    const std::size_t relayed = CountOf(bob->Sync(), "Ann: spam ");
    EXPECT_GE(relayed, 8u);
    EXPECT_LE(relayed, 10u);
    bob->Send("still here");
    EXPECT_TRUE(ann->Expect("Bob: still here\r\n"));
}

TEST_F(LobbyTest, WholeBoardTransferPassesAndACommandFloodIsHeldBack) {
    auto ann = Join("Ann");
    auto bob = Join("Bob");
    auto carl = Join("Carl");
    Pair(*ann, *bob);
    // 3 + 26 pieces + 27 jail slots: the largest board a client sends at once. Two new games
    // started one after the other send two boards at once; both must arrive whole, at once.
    std::string board;
    for (int i = 0; i < 56; ++i) {
        board += Cmd("play(Bob,P(" + std::to_string(i) + ",1,1,1,1,1,1,1,1,1,1))");
    }
    ann->Send(board + board);
    EXPECT_TRUE(bob->Expect(board + board));

    std::string flood;
    for (int i = 0; i < 2000; ++i) {
        flood += Cmd("play(Bob,M(1, 1))");
    }
    // The flood comes through at the command rate, and holds up no one else.
    ann->Send(flood + "done\r\n");
    carl->Send("hello");
    std::string before;
    ASSERT_TRUE(bob->Expect("Carl: hello\r\n", &before));
    EXPECT_LT(CountOf(before, "M(1, 1)"), 250u);
}

} // namespace
} // namespace dorvash::server::test
