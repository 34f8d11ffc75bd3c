// SPDX-License-Identifier: GPL-3.0-or-later
// The side the computer plays: like a remote user's, its input comes only through the
// opponent input queues, the user's clicks on its turn are refused, and its returns ask the
// user nothing.
#include "EngineFixture.h"

namespace dorvash::testing {
namespace {

class ComputerSide : public EngineFixture {};

TEST_F(ComputerSide, UserClicksOnItsTurnAreRefusedItsQueuedClicksPlay) {
    Start();
    game.ComputerSide = kBlue;
    Click(4, 5);
    EXPECT_EQ(host.Notices, std::vector<std::string>{"Not your turn."});
    EXPECT_EQ(game.GameState, kStatePickPiece);

    game.NetClickX = "4|4|";
    game.NetClickY = "5|4|";
    Settle();
    EXPECT_EQ(game.History, std::vector<std::string>{"B:BP 4E-4D"});
    EXPECT_EQ(game.CurPlayer, kRed);
    EXPECT_TRUE(host.GameData.empty()) << "the computer's moves go nowhere";

    // Red is the user's: its click is taken.
    Click(3, 4);
    EXPECT_EQ(game.GameState, kStatePlacePiece);
}

TEST_F(ComputerSide, ItsReturnAsksNoDialogAndComesFromItsRecord) {
    // The Blue Master takes the Red Master while a Blue Pawn and a Blue Officer are jailed:
    // a user at the machine would be asked which comes back.
    Position({{kBlueMaster, 4, 8}, {kRedMaster, 4, 6}, {kRedPawn, 1, 1}});
    engine.SendToJail(kBluePawn);
    engine.SendToJail(kBlueOfficer);
    game.ComputerSide = kBlue;
    game.NetClickX = "4|4|";
    game.NetClickY = "8|6|";
    Settle();
    EXPECT_TRUE(host.ReturnDialogs.empty());
    EXPECT_EQ(game.GameState, kStateReturnPiece);
    EXPECT_EQ(LastNotice(), "Waiting for opponent's piece to be returned to the board.");
    Click(2, 2);
    EXPECT_EQ(LastNotice(), "Not your turn.");

    // Its record names the Officer in jail slot 2.
    game.NetClickX = "0|3|";
    game.NetClickY = "0|3|";
    game.NetReturnKind = "2|";
    game.NetReturnSlot = "2|";
    game.NetReturnName = "Officer|";
    Settle();
    EXPECT_EQ(SquareOf(kBlueOfficer), (Sq{3, 3}));
    EXPECT_EQ(game.History.back(), "  BO r3C");
    EXPECT_EQ(game.CurPlayer, kRed);
    EXPECT_TRUE(host.GameData.empty());
}

} // namespace
} // namespace dorvash::testing
