// SPDX-License-Identifier: GPL-3.0-or-later
// Invitations, pairings, game data and what happens when a player leaves.
#include "LobbyFixture.h"

namespace dorvash::server::test {
namespace {

TEST_F(LobbyTest, HandshakeRelaysPlayOnlyBetweenThePairAndEndsCleanly) {
    auto ann = Join("Ann");
    auto bob = Join("Bob");
    auto carl = Join("Carl");

    // The target is found without regard to case; senders are written by the server.
    ann->Send(Cmd("invite(BOB,Mallory)"));
    ASSERT_TRUE(bob->Expect(Cmd("invite(Bob,Ann)")));
    bob->Send(Cmd("accept(ann,Mallory,Bob has accepted your invitation. Play may begin.)"));
    ASSERT_TRUE(
        ann->Expect(Cmd("accept(Ann,Bob,Bob has accepted your invitation. Play may begin.)")));
    ASSERT_TRUE(carl->Expect(Cmd("changenick(Ann,Ann,1)") + Cmd("changenick(Bob,Bob,1)")));

    // Game data passes unchanged, both ways, quotes and commas inside included.
    ann->Send(Cmd("play(Bob,C(board))") + Cmd("play(Bob,X(well, \"ok\"))"));
    EXPECT_TRUE(bob->Expect(Cmd("play(Bob,C(board))") + Cmd("play(Bob,X(well, \"ok\"))")));
    bob->Send(Cmd("play(Ann,M(3, 4))"));
    EXPECT_TRUE(ann->Expect(Cmd("play(Ann,M(3, 4))")));

    // Carl is in no pairing: his clicks reach no one, whoever he names.
    carl->Send(Cmd("play(Bob,M(1, 1))") + Cmd("play(Ann,M(2, 2))") + Cmd("play(Carl,M(5, 5))"));
    carl->Sync();
    ann->Send(Cmd("play(Bob,M(3, 5))"));
    std::string beforeLegit;
    EXPECT_TRUE(bob->Expect(Cmd("play(Bob,M(3, 5))"), &beforeLegit));
    EXPECT_EQ(beforeLegit, "");
    EXPECT_EQ(ann->Sync(), "");
    EXPECT_EQ(bob->Sync(), "");
    EXPECT_EQ(carl->Sync(), "");

    // A forged sender in end is replaced too; the pairing is over for both.
    bob->Send(Cmd("end(Ann,Mallory)"));
    EXPECT_TRUE(ann->Expect(Cmd("end(Ann,Bob)")));
    EXPECT_TRUE(carl->Expect(Cmd("changenick(Bob,Bob,0)") + Cmd("changenick(Ann,Ann,0)")));
    ann->Send(Cmd("play(Bob,M(4, 4))"));
    EXPECT_EQ(ann->Sync(), Cmd("changenick(Bob,Bob,0)") + Cmd("changenick(Ann,Ann,0)"));
    EXPECT_EQ(bob->Sync(), Cmd("changenick(Bob,Bob,0)") + Cmd("changenick(Ann,Ann,0)"));
}

TEST_F(LobbyTest, AcceptAndRefuseNeedAPendingInvitation) {
    auto ann = Join("Ann");
    auto bob = Join("Bob");
    auto carl = Join("Carl");

    // Nobody invited Carl: his answers go nowhere and pair no one.
    carl->Send(Cmd("accept(Ann,Carl,yes)") + Cmd("refuse(Ann, no)"));
    carl->Sync();
    const std::string seen = ann->Sync();
    EXPECT_EQ(seen.find(Cmd("accept(")), std::string::npos) << seen;
    EXPECT_EQ(seen.find(Cmd("refuse(")), std::string::npos) << seen;

    ann->Send(Cmd("invite(Bob,Ann)"));
    ASSERT_TRUE(bob->Expect(Cmd("invite(Bob,Ann)")));
    // Carl cannot answer an invitation that was meant for Bob.
    carl->Send(Cmd("accept(Ann,Bob,yes)"));
    carl->Sync();
    bob->Send(Cmd("refuse(Ann, Bob has turned down your invitation.)"));
    EXPECT_TRUE(ann->Expect(Cmd("refuse(Ann, Bob has turned down your invitation.)")));
    EXPECT_EQ(ann->Pending().find("accept"), std::string::npos);
    // The refusal used the invitation up.
    bob->Send(Cmd("accept(Ann,Bob,too late)"));
    bob->Sync();
    EXPECT_EQ(ann->Sync(), "");
}

// The accepting program starts its game as it sends the accept; when that accept can pair
// no one, it must hear that the game is off, or it stays in a game nobody else is in.
TEST_F(LobbyTest, AnAcceptThatPairsNoOneEndsTheAcceptersGame) {
    auto ann = Join("Ann");
    auto bob = Join("Bob");
    auto carl = Join("Carl");
    ann->Send(Cmd("invite(Bob,Ann)"));
    ASSERT_TRUE(bob->Expect(Cmd("invite(Bob,Ann)")));
    // While Bob thinks it over, Ann invites Carl instead.
    ann->Send(Cmd("invite(Carl,Ann)"));
    ASSERT_TRUE(carl->Expect(Cmd("invite(Carl,Ann)")));
    bob->Send(Cmd("accept(Ann,Bob,ok)"));
    EXPECT_EQ(bob->Sync(), Cmd("end(Bob,Ann)"));
    EXPECT_EQ(ann->Sync().find(Cmd("accept(")), std::string::npos);

    // Carl accepts in time; the two play. Ann then leaves, and Bob's second try finds no one.
    carl->Send(Cmd("accept(Ann,Carl,ok)"));
    ASSERT_TRUE(ann->Expect(Cmd("accept(Ann,Carl,ok)")));
    // A stray accept from a player in a game does not end that game.
    carl->Send(Cmd("accept(Bob,Carl,ok)"));
    const std::string flags = Cmd("changenick(Ann,Ann,1)") + Cmd("changenick(Carl,Carl,1)");
    EXPECT_EQ(carl->Sync(), flags);
    ann.reset();
    ASSERT_TRUE(bob->Expect(Cmd("removenick(Ann)") + Cmd("changenick(Carl,Carl,0)")));
    bob->Send(Cmd("accept(Ann,Bob,ok)"));
    EXPECT_EQ(bob->Sync(), Cmd("end(Bob,Ann)"));
}

TEST_F(LobbyTest, InvitingNobodyOrOneselfIsRefusedAtOnce) {
    auto ann = Join("Ann");
    const struct {
        const char* invite;
        const char* refusal;
    } cases[] = {
        {"invite(Zed,Ann)", "refuse(Ann, Zed is not on this server.)"},
        {"invite(ann,Ann)", "refuse(Ann, ann is not on this server.)"},
        // What comes back inside the refusal cannot break out of it.
        {"invite((x,Ann))", "refuse(Ann, x is not on this server.)"},
        {"invite(z\xA9sys(no),Ann)", "refuse(Ann, zsys(no) is not on this server.)"},
    };
    for (const auto& c : cases) {
        ann->Send(Cmd(c.invite));
        EXPECT_EQ(ann->Sync(), Cmd(c.refusal)) << c.invite;
    }
}

TEST_F(LobbyTest, AcceptTextCannotSmuggleACommand) {
    auto ann = Join("Ann");
    auto bob = Join("Bob");
    ann->Send(Cmd("invite(Bob,Ann)"));
    ASSERT_TRUE(bob->Expect(Cmd("invite(Bob,Ann)")));
    // Balanced for the frame, but the free text alone is not: its ")" would end the
    // forwarded command early and let the rest pass for a command of the server's.
    bob->Send(Cmd("accept(Ann,(,x)" + kSep + "sys(forged))"));
    EXPECT_TRUE(ann->Expect(Cmd("accept(Ann,Bob,xsys(forged))")));
    EXPECT_EQ(ann->Sync().find("sys(forged)"), std::string::npos);
}

TEST_F(LobbyTest, LeavingTellsTheOpponentTheInvitersAndEveryone) {
    auto ann = Join("Ann");
    auto bob = Join("Bob");
    auto carl = Join("Carl");
    auto dan = Join("Dan");
    Pair(*ann, *bob);
    // Carl's invitation to Ann is still pending when she goes.
    carl->Send(Cmd("invite(Ann,Carl)"));
    ASSERT_TRUE(ann->Expect(Cmd("invite(Ann,Carl)")));
    dan->Sync();

    ann.reset();
    EXPECT_TRUE(bob->Expect(Cmd("end(Bob,Ann)")));
    EXPECT_TRUE(carl->Expect(Cmd("refuse(Carl, Ann has left the server.)")));
    for (TestClient* other : {bob.get(), carl.get(), dan.get()}) {
        EXPECT_TRUE(other->Expect(Cmd("removenick(Ann)") + Cmd("changenick(Bob,Bob,0)")));
    }
    EXPECT_EQ(dan->Sync(), "");

    // Bob is back in the lobby and can be invited again.
    carl->Send(Cmd("invite(Bob,Carl)"));
    EXPECT_TRUE(bob->Expect(Cmd("invite(Bob,Carl)")));
    bob->Send(Cmd("accept(Carl,Bob,ok)"));
    EXPECT_TRUE(carl->Expect(Cmd("accept(Carl,Bob,ok)")));
}

} // namespace
} // namespace dorvash::server::test
