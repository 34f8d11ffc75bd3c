// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/protocol/GameMessages.h"
#include "LobbyFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dorvash::testing {
namespace {

using Strings = std::vector<std::string>;

// Checks how game data sent between two players is read and applied: first the readers that take
// messages off the text and turn numbers into values, then whole play() commands run on a client's
// Game, then a full board sent by one client and fed to another. Results are read from the game
// record, its click and return queues and the fake window's log. The board tests need a receiver
// that has accepted an invitation before the stream arrives.
TEST(PopGameArgsTest, TakesOneMessageOffTheFront) {
    std::string_view data = "M(3, (4))T(1)";
    EXPECT_EQ(PopGameArgs(data), "3, (4)");
    EXPECT_EQ(data, "T(1)");
    data = "M(3,4";
    // A message whose parenthesis never closes yields nullopt and empties the view, so a loop
    // popping messages cannot stay on it.
    EXPECT_EQ(PopGameArgs(data), std::nullopt);
    EXPECT_EQ(data, "");
}

struct NumberCase {
    const char* Text;
    Fixed AsFixed;
    int16 AsInt16;
};

class WireNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(WireNumberTest, ReadsLeadingNumber) {
    EXPECT_EQ(ReadFixed(GetParam().Text), GetParam().AsFixed);
    EXPECT_EQ(ReadInt16(GetParam().Text), GetParam().AsInt16);
}

// Fixed counts ten-thousandths, so "12" is 120000. Values round to the nearest and a tie goes to
// the even one: 2.5 gives 2 and 3.5 gives 4 as int16, while 0.00015 is 1.5 ten-thousandths and
// gives 2. An int16 out of range stops at its limit instead of wrapping.
INSTANTIATE_TEST_SUITE_P(
    Texts, WireNumberTest,
    ::testing::Values(NumberCase{"12", 120000, 12}, NumberCase{"   4", 40000, 4},
                      NumberCase{"-3", -30000, -3}, NumberCase{"7abc", 70000, 7},
                      NumberCase{"abc", 0, 0}, NumberCase{"", 0, 0}, NumberCase{"-", 0, 0},
                      NumberCase{"2.5", 25000, 2}, NumberCase{"3.5", 35000, 4},
                      NumberCase{"-2.5", -25000, -2}, NumberCase{"1.23456", 12346, 1},
                      NumberCase{"0.00005", 0, 0}, NumberCase{"0.00015", 2, 0},
                      NumberCase{"0.000051", 1, 0}, NumberCase{"99999", 999990000, 32767},
                      NumberCase{"-99999", -999990000, -32768}));

// Forty digits overflow even 64 bits. For ReadFixed just the sign is pinned, while ReadInt32 must
// stop exactly at its maximum.
TEST(WireNumberTest, HugeNumbersSaturate) {
    const std::string huge(40, '9');
    EXPECT_GT(ReadFixed(huge), 0);
    EXPECT_LT(ReadFixed("-" + huge), 0);
    EXPECT_EQ(ReadInt32(huge), 2147483647);
}

TEST(FixedTextTest, WholeNumbersWithoutPoint) {
    EXPECT_EQ(FixedText(30000), "3");
    EXPECT_EQ(FixedText(-40000), "-4");
    EXPECT_EQ(FixedText(0), "0");
    EXPECT_EQ(FixedText(12345), "1.2345");
    EXPECT_EQ(FixedText(-5000), "-0.5");
    for (Fixed f : {Fixed{-123456}, Fixed{1}, Fixed{987650000}}) {
        EXPECT_EQ(ReadFixed(FixedText(f)), f);
    }
}

// A client in a network game with Bob, Ann playing Blue.
class GameDataTest : public LobbyFixture {
protected:
    void SetUp() override {
        LobbyFixture::SetUp();
        PlayAgainstBob();
    }
    void Play(const std::string& data) { Receive("{S}play(Ann," + data + ")"); }
};

TEST_F(GameDataTest, ClicksAppendToQueues) {
    game.NetClickX = "1|";
    game.NetClickY = "2|";
    Play("M(3, 4)M(3,5)");
    EXPECT_EQ(game.NetClickX, "1|3|3|");
    EXPECT_EQ(game.NetClickY, "2|4|5|");
}

TEST_F(GameDataTest, ReturnAppendsMarkerSquareAndReturnRecord) {
    ASSERT_EQ(game.Pieces[9].Kind, kPawn);
    ASSERT_NE(game.Pieces[4].Kind, kPawn);
    // The third argument is a piece number, and the kind and name queued are looked up from that
    // piece. A 0 goes ahead of each square, so R(4,6,9,2) adds 0 and 4 to X, 0 and 6 to Y.
    Play("R(4,6,9,2)R(5,1,4,1)");
    EXPECT_EQ(game.NetClickX, "0|4|0|5|");
    EXPECT_EQ(game.NetClickY, "0|6|0|1|");
    EXPECT_EQ(game.NetReturnKind, "3|" + std::to_string(game.Pieces[4].Kind) + "|");
    EXPECT_EQ(game.NetReturnSlot, "2|1|");
    EXPECT_EQ(game.NetReturnName, "Pawn|Officer|");
}

TEST_F(GameDataTest, SwapWordInAnyCaseTogglesSide) {
    Play("C(Swap)");
    EXPECT_FALSE(game.LocalIsBlue);
    EXPECT_EQ(window.SideLabel, kColourRed);
    Play("C(sWAP)");
    EXPECT_TRUE(game.LocalIsBlue);
    EXPECT_EQ(window.SideLabel, kColourBlue);
}

// An unknown word in C() costs just that message, but an unknown letter ends the whole text, so
// the M(2,2) behind Z(1) is not reached. Letters are matched by case, unlike the words.
TEST_F(GameDataTest, UnknownWordIsSkippedUnknownHeadStops) {
    Play("C(other)M(1,1)");
    EXPECT_EQ(game.NetClickX, "1|");
    EXPECT_TRUE(game.LocalIsBlue);
    Play("Z(1)M(2,2)");
    Play("m(2,2)");
    EXPECT_EQ(game.NetClickX, "1|");
}

TEST_F(GameDataTest, BoardAndPlayWordsSetStates) {
    Play("C(BOARD)");
    EXPECT_EQ(game.GameState, kStateGetBoard);
    Play("T(2)C(play)");
    EXPECT_EQ(game.CurPlayer, kRed);
    EXPECT_EQ(game.GameState, kStateBoardReceived);
}

TEST_F(GameDataTest, NegativeCoordinatesTakePieceOffBoard) {
    const PieceRec before = game.Pieces[8];
    Play("P(8,1,3,-3,-7,3,7,9,9,9,9)");
    EXPECT_EQ(game.Pieces[8].X, ToFixed(-3));
    EXPECT_EQ(game.Pieces[8].Y, ToFixed(-7));
    EXPECT_EQ(game.Pieces[8].PrevX, 3);
    // Side, kind and limits stay the receiver's own.
    EXPECT_EQ(game.Pieces[8].Kind, before.Kind);
    EXPECT_EQ(game.Pieces[8].MaxMove, before.MaxMove);
    // A piece off the board must be found on none of the 64 squares, not even 3,7, where dropping
    // the signs would put it.
    for (int16 x = 1; x <= 8; ++x) {
        for (int16 y = 1; y <= 8; ++y) {
            EXPECT_NE(engine.FindPieceAt(x, y), 8);
        }
    }
}

TEST_F(GameDataTest, PrivateTextArrivesWhole) {
    Play("X(well, ok)");
    EXPECT_EQ(window.Log, (Strings{"line Bob:[p] well, ok"}));
}

TEST_F(GameDataTest, AttributesFromS) {
    // S writes side, kind and the four limits, which P leaves alone; the zeros between them are
    // the position.
    Play("S(20,1,2,0,0,0,0,5,6,7,8)");
    const PieceRec& p = game.Pieces[20];
    EXPECT_EQ((std::vector<int>{p.Side, p.Kind, p.MaxMove, p.MaxDiag, p.CtlMaxMove, p.CtlMaxDiag}),
              (std::vector<int>{1, 2, 5, 6, 7, 8}));
}

struct BadSlotCase {
    const char* Label;
    std::string Message;
};

// GameDataTest already derives from the gtest Test class, so the parameter comes through
// WithParamInterface; TestWithParam would add a second Test base.
class OutOfRangeSlotTest : public GameDataTest,
                           public ::testing::WithParamInterface<BadSlotCase> {};

TEST_P(OutOfRangeSlotTest, IgnoredAndNextMessageStillRuns) {
    const Game before = game;
    // The M behind the bad message shows that it was skipped without ending the text. A queue of
    // exactly "2|" also shows that a bad R left no marker 0 behind.
    Play(GetParam().Message + "M(2,3)");
    EXPECT_EQ(game.Pieces, before.Pieces);
    EXPECT_EQ(game.Jail, before.Jail);
    EXPECT_EQ(game.CurPlayer, before.CurPlayer);
    EXPECT_EQ(game.NetReturnKind, "");
    EXPECT_EQ(game.NetClickX, "2|");
    EXPECT_EQ(game.NetClickY, "3|");
}

// Pieces are numbered 1 to 26, so 0 and 27 are the nearest bad numbers, and 40000 does not even
// fit in an int16. The jail cases begin at -1 because slot 0 is used for an empty jail.
INSTANTIATE_TEST_SUITE_P(
    Messages, OutOfRangeSlotTest,
    ::testing::Values(BadSlotCase{"PieceZero", "P(0,1,1,3,3,0,0,1,1,1,1)"},
                      BadSlotCase{"PieceAbove", "P(27,1,1,3,3,0,0,1,1,1,1)"},
                      BadSlotCase{"PieceHuge", "P(40000,1,1,3,3,0,0,1,1,1,1)"},
                      BadSlotCase{"PieceNegative", "P(-1,1,1,3,3,0,0,1,1,1,1)"},
                      BadSlotCase{"AttributesZero", "S(0,1,1,0,0,0,0,1,1,1,1)"},
                      BadSlotCase{"AttributesAbove", "S(27,1,1,0,0,0,0,1,1,1,1)"},
                      BadSlotCase{"ReturnZero", "R(4,6,0,1)"},
                      BadSlotCase{"ReturnAbove", "R(4,6,27,1)"},
                      BadSlotCase{"JailNegative", "J(-1,1,3,-1,-1,0,0,1,1,0,0)"},
                      BadSlotCase{"JailAbove", "J(27,1,3,-1,-1,0,0,1,1,0,0)"},
                      BadSlotCase{"SideUnknown", "T(3)"}),
    [](const auto& info) { return std::string(info.param.Label); });

TEST_F(GameDataTest, SendsWrappedOnlyInNetworkGame) {
    client.SendGameData("M(1, 2)");
    EXPECT_EQ(window.Sent(), (Strings{"play(Bob,M(1, 2))"}));
    game.Connected = false;
    client.SendGameData("M(1, 2)");
    client.SendBoard();
    EXPECT_EQ(window.Sent().size(), 1u);
}

TEST_F(GameDataTest, SwapTwiceRestoresColours) {
    client.Swap();
    EXPECT_FALSE(game.LocalIsBlue);
    client.Swap();
    EXPECT_TRUE(game.LocalIsBlue);
    EXPECT_EQ(window.Sent(), (Strings{"play(Bob,C(swap))", "play(Bob,C(swap))"}));
}

// --- Board transfer between two real clients

struct BoardCase {
    const char* Label;
    int JailEntries; // pieces the sender has captured
};

class BoardTransferTest : public ::testing::TestWithParam<BoardCase> {};

// The sender: a few pieces moved, some captured into the jail, Red to move; its board as
// sent over the wire.
std::string SendPosition(LobbyRig& sender, int jailEntries) {
    sender.Open();
    sender.PlayAgainstBob();
    sender.engine.SetPiecePosition(8, ToFixed(3), ToFixed(5), 3, 7);
    sender.engine.SetPiecePosition(21, ToFixed(6), ToFixed(4), 6, 2);
    for (int i = 0; i < jailEntries; ++i) {
        // Captured pieces are taken from 22 upwards, so at most five fit before the numbers pass
        // 26.
        const int16 slot = static_cast<int16>(22 + i);
        const PieceRec p = sender.game.Pieces[slot];
        // Negated coordinates put the piece off the board. p is a copy, so the jail entry below
        // still negates the original position after this call has changed the piece.
        sender.engine.SetPiecePosition(slot, -p.X, -p.Y, p.PrevX, p.PrevY);
        sender.engine.SetJailEntry(static_cast<int16>(i + 1), p.Side, p.Kind, -p.X, -p.Y, p.PrevX,
                                   p.PrevY, p.MaxMove, p.MaxDiag, p.CtlMaxMove, p.CtlMaxDiag);
    }
    sender.game.CurPlayer = kRed;
    sender.client.SendBoard();
    EXPECT_EQ(sender.host.Message, "Board sent, commence play.");
    std::string stream;
    for (const std::string& command : sender.window.Sent()) {
        stream += FrameCommand(command);
    }
    return stream;
}

// The receiver: invited by Bob and accepted, with a jail of its own that the board replaces.
void StartReceiver(LobbyRig& receiver) {
    receiver.Open();
    // The answer must be in place before the invitation arrives, since the question is asked while
    // Receive runs.
    receiver.window.YesNoAnswers = {true};
    receiver.Receive("{S}invite(Ann,Bob)");
    // These entries must be gone after the transfer, which the case with an empty jail at the
    // sender puts to the test.
    for (int16 slot = 1; slot <= 3; ++slot) {
        receiver.engine.SetJailEntry(slot, kBlue, kPawn, ToFixed(-1), ToFixed(-1), 0, 0, 1, 1, 0,
                                     0);
    }
    receiver.window.Log.clear();
}

TEST_P(BoardTransferTest, ArrivesIntactWhereverTheStreamIsCut) {
    LobbyRig sender;
    const std::string stream = SendPosition(sender, GetParam().JailEntries);
    ASSERT_EQ(sender.game.JailCount(), GetParam().JailEntries);
    // Both ends are included, so either chunk may be empty. A new receiver for each cut keeps a
    // board completed by one cut from hiding a failure in the next.
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        LobbyRig receiver;
        StartReceiver(receiver);
        receiver.client.ProcessServerData(std::string_view(stream).substr(0, cut));
        receiver.client.ProcessServerData(std::string_view(stream).substr(cut));
        ASSERT_EQ(receiver.game.Pieces, sender.game.Pieces) << "cut at " << cut;
        ASSERT_EQ(receiver.game.Jail, sender.game.Jail) << "cut at " << cut;
        ASSERT_EQ(receiver.game.CurPlayer, kRed) << "cut at " << cut;
        ASSERT_EQ(receiver.game.GameState, kStateBoardReceived) << "cut at " << cut;
        // Half a command shown as plain text would land in the log, so an empty log means the
        // first part was held until the rest came.
        ASSERT_TRUE(receiver.window.Log.empty()) << "cut at " << cut;
    }
}

INSTANTIATE_TEST_SUITE_P(Jails, BoardTransferTest,
                         ::testing::Values(BoardCase{"EmptyJail", 0}, BoardCase{"ThreeJailed", 3}),
                         [](const auto& info) { return std::string(info.param.Label); });

} // namespace
} // namespace dorvash::testing
