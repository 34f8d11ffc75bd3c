// SPDX-License-Identifier: GPL-3.0-or-later
#include "EngineFixture.h"
#include "engine/Queue.h"

#include <vector>

namespace dorvash::testing {
namespace {

// A network game; the local user plays Blue unless a test says otherwise.
class NetworkInput : public EngineFixture {
protected:
    // The flags are set after Start, so the new game cannot undo them. Both are needed before
    // clicks are sent.
    void SetUp() override {
        Start();
        game.Connected = true;
        game.InGame = true;
        game.OpponentNick = "Bob";
    }

    // Columns and rows wait in two separate texts, each number closed by a bar: (3, 4) adds "3|"
    // to one and "4|" to the other. The two must always grow together, because items are paired by
    // their position.
    void QueueClick(int x, int y) {
        game.NetClickX += std::to_string(x) + "|";
        game.NetClickY += std::to_string(y) + "|";
    }

    // A return is announced by the pair 0, 0 in the click queues, and the real square follows as a
    // second pair. Kind, jail slot and name travel in three queues of their own, one item each, so
    // a record takes two items from each click queue and one from each of the others.
    void QueueReturn(int x, int y, int kind, int slot, const std::string& name) {
        QueueClick(0, 0);
        QueueClick(x, y);
        game.NetReturnKind += std::to_string(kind) + "|";
        game.NetReturnSlot += std::to_string(slot) + "|";
        game.NetReturnName += name + "|";
    }

    bool QueuesEmpty() const {
        return game.NetClickX.empty() && game.NetClickY.empty() && game.NetReturnKind.empty() &&
               game.NetReturnSlot.empty() && game.NetReturnName.empty();
    }
};

// A click goes to the opponent once this board has judged it and carried it out, and
// before the move is animated, so that the opponent does not wait for the animation.
TEST_F(NetworkInput, LocalPicksAndPlacesAreSentOnceCarriedOut) {
    settings.AnimateMoves = 1;
    std::vector<std::string> sentWhenAnimated;
    // The callback copies what has been sent at the moment the animation begins. Finding both
    // messages in that copy proves that the second went out before the piece started to move.
    host.OnAnimate = [&](int16) { sentWhenAnimated = host.GameData; };
    Release(4, 5);
    engine.RunPass();
    EXPECT_EQ(host.GameData, std::vector<std::string>{"M(4, 5)"});
    EXPECT_EQ(game.SelPiece, 12);
    Click(4, 4);
    EXPECT_EQ(host.GameData, (std::vector<std::string>{"M(4, 5)", "M(4, 4)"}));
    EXPECT_EQ(sentWhenAnimated, host.GameData);
    EXPECT_EQ(game.CurPlayer, kRed);
    // Picking the selected piece again puts it down: that too is carried out and sent.
    host.GameData.clear();
    // The move has passed the turn to Red, so Blue needs it back before it can pick the same Pawn
    // again.
    GiveTurnTo(kBlue);
    Click(4, 4);
    Click(4, 4);
    EXPECT_EQ(host.GameData, (std::vector<std::string>{"M(4, 4)", "M(4, 4)"}));
    EXPECT_EQ(game.GameState, kStatePickPiece);
}

// A click this board refuses, or does not judge at all, is never sent: the opponent and the
// server would otherwise take it against their own position, which may differ.
TEST_F(NetworkInput, ClicksTheBoardDoesNotCarryOutAreNotSent) {
    struct Case {
        const char* name;
        std::vector<Sq> clicks;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {"an empty square to pick", {{1, 1}}, {}},
        {"a target too far", {{4, 5}, {4, 3}}, {"M(4, 5)"}},
        {"an opposing piece outside every zone", {{3, 1}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new game for each case puts down the piece that the case before may have left
        // selected. The network flags survive it, since the pick on (4, 5) is still sent.
        Start();
        host.GameData.clear();
        for (const Sq& click : c.clicks) {
            Click(click.X, click.Y);
        }
        // In the second case the pick of the Pawn is valid and goes out, but the place two squares
        // ahead is refused, so only the first of the two clicks appears.
        EXPECT_EQ(host.GameData, c.sent);
    }
    // While a move is being animated the board takes no click.
    Start();
    host.GameData.clear();
    game.Animating = true;
    Click(4, 5);
    EXPECT_TRUE(host.GameData.empty());
}

// Follows two queued clicks through the passes. One pass takes a click from the queues and the
// next one acts on it, while already taking the click behind it.
TEST_F(NetworkInput, OpponentClicksArePlayedOnePerPassAndNeverEchoed) {
    GiveTurnTo(kRed);
    QueueClick(3, 4);
    QueueClick(3, 5);
    engine.RunPass(); // takes (3, 4)
    EXPECT_TRUE(game.FromNet);
    EXPECT_EQ((Sq{game.ClickX, game.ClickY}), (Sq{3, 4}));
    EXPECT_EQ(game.SelPiece, 0) << "a queued click is dispatched on the following pass";
    engine.RunPass(); // picks, takes (3, 5)
    EXPECT_EQ(game.SelPiece, 25);
    Settle();
    EXPECT_EQ(SquareOf(25), (Sq{3, 5}));
    EXPECT_EQ(game.History, std::vector<std::string>{"R:RP 3D-3E"});
    // The move came from the opponent, so nothing may go back. FromNet has to be cleared
    // afterwards, or the next local click would count as remote and stay unsent.
    EXPECT_TRUE(host.GameData.empty());
    EXPECT_FALSE(game.FromNet);
    EXPECT_EQ(game.CurPlayer, kBlue);
}

TEST_F(NetworkInput, TheOpponentsReturnIsCarriedOutInThePassThatTakesIt) {
    // Red (remote) takes a Blue Master with a Red Pawn and a Red Officer in the jail.
    Position({{kRedMaster, 4, 1}, {kBlueMaster, 4, 3}, {kBlueOfficer, 8, 8}});
    // The flags are set again because Position has just laid out a new board.
    game.Connected = game.InGame = true;
    // Jail slots follow the order of arrival: the Red Pawn gets 1, the Red Officer 2, and the Blue
    // Master taken below 3.
    engine.SendToJail(kRedPawn);
    engine.SendToJail(kRedOfficer);
    GiveTurnTo(kRed);
    QueueClick(4, 1);
    QueueClick(4, 3);
    Settle();
    EXPECT_TRUE(host.ReturnDialogs.empty()) << "the remote user chooses";
    EXPECT_EQ(game.ReturnChoice, 1);
    EXPECT_EQ(game.GameState, kStateReturnPiece);
    EXPECT_EQ(host.MoveStatus, "Return piece");
    EXPECT_EQ(LastNotice(), "Waiting for opponent's piece to be returned to the board.");

    QueueReturn(6, 2, kOfficer, 2, "Officer");
    engine.RunPass();
    EXPECT_EQ(SquareOf(kRedOfficer), (Sq{6, 2}));
    EXPECT_TRUE(game.FromNet);
    EXPECT_EQ(LastNotice(), "Red Officer returned to play.");
    EXPECT_EQ(game.History.back(), "  RO r6B");
    // Three pieces were jailed and the Officer has left, so two remain.
    EXPECT_EQ(game.JailCount(), 2);
    EXPECT_TRUE(host.GameData.empty()) << "the return must not be sent back";
    EXPECT_TRUE(QueuesEmpty());
    Settle();
    EXPECT_EQ(game.CurPlayer, kBlue);
}

// InGame alone settles who chooses. The local user is Red here, so Blue's choice between Pawn and
// Officer belongs to the remote side, and no dialog may open even though Connected is false.
TEST_F(NetworkInput, TheReturnDecisionAsksOnlyWhetherAGameWasAgreed) {
    // Dropped from the server but still in a game: the remote side keeps its choice.
    Position({{kBlueMaster, 4, 8}, {kRedMaster, 4, 6}});
    game.InGame = true;
    game.Connected = false;
    game.LocalIsBlue = false;
    engine.SendToJail(kBluePawn);
    engine.SendToJail(kBlueOfficer);
    Move({4, 8}, {4, 6});
    EXPECT_TRUE(host.ReturnDialogs.empty());
    EXPECT_EQ(game.ReturnChoice, 1);
    EXPECT_EQ(game.ReturnName, "Pawn");
    EXPECT_EQ(LastNotice(), "Waiting for opponent's piece to be returned to the board.");
    EXPECT_EQ(game.GameState, kStateReturnPiece);
}

TEST_F(NetworkInput, TheLocalReturnIsSentWithTheSquarePieceAndJailSlot) {
    Position({{kBlueMaster, 4, 8}, {kRedOfficer, 4, 6}});
    game.Connected = game.InGame = true;
    engine.SendToJail(kRedPawn);
    engine.SendToJail(kBluePawn + 2);
    Move({4, 8}, {4, 6});
    // The pick and the capture have already been sent, so they are cleared to leave the return
    // message alone in the list.
    host.GameData.clear();
    Click(2, 3);
    // The numbers are column, row, piece slot and jail slot. The Blue Pawn is piece 10, which is
    // kBluePawn + 2, and it was jailed second.
    EXPECT_EQ(host.GameData, std::vector<std::string>{"R(2,3,10,2)"});
}

TEST_F(NetworkInput, AClickLeftOverInReturnStateWaitsForTheRemotePlacement) {
    GiveTurnTo(kRed);
    engine.SetGameState(kStateReturnPiece);
    QueueClick(2, 5);
    // The first pass takes the click and the second judges it. An ordinary click pair is no return
    // record, so it places nothing and the state stays.
    engine.RunPass();
    engine.RunPass();
    EXPECT_EQ(LastNotice(), "Waiting for placement of returned piece.");
    EXPECT_EQ(game.GameState, kStateReturnPiece);
}

// Each flag is switched off in turn. The first click picks the Pawn and the second puts it down,
// so both are carried out on this board and still neither is sent.
TEST_F(NetworkInput, NetworkGameNeedsBothFlagsForSending) {
    game.InGame = false;
    Click(4, 5);
    game.InGame = true;
    game.Connected = false;
    Click(4, 5);
    EXPECT_TRUE(host.GameData.empty());
}

struct BadClick {
    const char* Name;
    const char* X;
    const char* Y;
};

class BadOpponentClick : public NetworkInput, public ::testing::WithParamInterface<BadClick> {};

// A bad pair is followed by the good click (3, 4). Both halves of the bad pair must be taken out
// together, or the 3 would be matched with the wrong row.
TEST_P(BadOpponentClick, IsDroppedWithoutTouchingTheGame) {
    GiveTurnTo(kRed);
    game.NetClickX = std::string(GetParam().X) + "|3|";
    game.NetClickY = std::string(GetParam().Y) + "|4|";
    const auto pieces = game.Pieces;
    engine.RunPass();
    EXPECT_EQ(game.ClickX, 0);
    EXPECT_FALSE(game.FromNet) << "a local click on the next pass must still be sent";
    Settle(); // the good click behind it still arrives
    EXPECT_EQ(game.SelPiece, 25);
    EXPECT_EQ(game.Pieces, pieces);
    EXPECT_TRUE(host.Notices.empty());
}

// 65537 cut to 16 bits would become 1, and (1, 3) is a real square, so the range has to be checked
// before the number is narrowed. A single zero is a bad click as well: only a pair of zeros
// announces a return.
INSTANTIATE_TEST_SUITE_P(
    Items, BadOpponentClick,
    ::testing::Values(BadClick{"ColumnNine", "9", "1"}, BadClick{"RowNine", "1", "9"},
                      BadClick{"ColumnZero", "0", "5"}, BadClick{"RowZero", "5", "0"},
                      BadClick{"Negative", "-1", "3"}, BadClick{"Beyond16Bits", "65537", "3"},
                      BadClick{"Huge", "99999999999999999999", "3"},
                      BadClick{"NotANumber", "abc", "3"}, BadClick{"Empty", "", "3"}),
    [](const auto& info) { return std::string(info.param.Name); });

struct BadReturn {
    const char* Name;
    int X, Y, Kind, Slot;
    const char* ReturnName;
};

// The remote Red side took a Blue Officer with one Red Pawn (jail slot 1) and one Blue Pawn
// (jail slot 2) in the jail; only "3, 1, Pawn" on a free square fits.
class BadOpponentReturn : public NetworkInput, public ::testing::WithParamInterface<BadReturn> {
protected:
    // Plays the remote capture through the queues, so the board reaches the return state the way a
    // real game does. The captured Blue Officer joins the jail as slot 3, behind the two Pawns.
    void SetUp() override {
        NetworkInput::SetUp();
        Position({{kRedMaster, 4, 1}, {kBlueOfficer, 4, 3}, {kBlueMaster, 8, 8}});
        game.Connected = game.InGame = true;
        engine.SendToJail(kRedPawn);
        engine.SendToJail(kBluePawn);
        GiveTurnTo(kRed);
        QueueClick(4, 1);
        QueueClick(4, 3);
        Settle();
        ASSERT_EQ(game.GameState, kStateReturnPiece);
    }
};

TEST_P(BadOpponentReturn, IsDroppedAndTheGoodOneStillLands) {
    const BadReturn& c = GetParam();
    // Pieces and jail are both copied, because a return touches the two of them and a half-applied
    // record would change just one.
    const auto pieces = game.Pieces;
    const auto jail = game.Jail;
    QueueReturn(c.X, c.Y, c.Kind, c.Slot, c.ReturnName);
    engine.RunPass();
    EXPECT_EQ(game.Pieces, pieces);
    EXPECT_EQ(game.Jail, jail);
    EXPECT_EQ(game.GameState, kStateReturnPiece);
    // The one line is that of the capture. A return would have added a second.
    EXPECT_EQ(game.History.size(), 1u);
    EXPECT_TRUE(QueuesEmpty()) << "the whole record is consumed";

    // A correct record follows and must land in one pass. It would fail if the bad one had left
    // items in any queue or had spoiled the pending return.
    QueueReturn(2, 2, kPawn, 1, "Pawn");
    engine.RunPass();
    EXPECT_EQ(SquareOf(kRedPawn), (Sq{2, 2}));
    EXPECT_EQ(game.GameState, kStateEndOfTurn);
}

// Each record breaks one condition or more. Slot 4 is past the three prisoners, slot 2 holds
// Blue's Pawn, and slot 3 holds an Officer that is Blue's and not Red's. The square (8, 8) is
// taken by the Blue Master.
INSTANTIATE_TEST_SUITE_P(
    Records, BadOpponentReturn,
    ::testing::Values(BadReturn{"SlotBeyondTheJail", 2, 2, kPawn, 4, "Pawn"},
                      BadReturn{"SlotZero", 2, 2, kPawn, 0, "Pawn"},
                      BadReturn{"NegativeSlot", 2, 2, kPawn, -3, "Pawn"},
                      BadReturn{"SlotOfTheOtherSide", 2, 2, kPawn, 2, "Pawn"},
                      BadReturn{"SlotOfAnotherKind", 2, 2, kOfficer, 3, "Officer"},
                      BadReturn{"KindWithNoJailedPiece", 2, 2, kOfficer, 1, "Officer"},
                      BadReturn{"MasterNeverReturns", 2, 2, kMaster, 3, "Officer"},
                      BadReturn{"NameOfAnotherKind", 2, 2, kPawn, 1, "Officer"},
                      BadReturn{"EmptyName", 2, 2, kPawn, 1, ""},
                      BadReturn{"OccupiedSquare", 8, 8, kPawn, 1, "Pawn"},
                      BadReturn{"SquareOffTheBoard", 9, 2, kPawn, 1, "Pawn"},
                      BadReturn{"NoSquare", 0, 0, kPawn, 1, "Pawn"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Here the local Blue user owes a placement when a return record arrives. The record must vanish
// without replacing the kind, slot and name already chosen for Blue's Pawn.
TEST_F(NetworkInput, AReturnRecordOutOfTurnLeavesTheLocalReturnUntouched) {
    settings.AnimateMoves = 0;
    Move({4, 8}, {1, 8});
    QueueClick(4, 3); // Red Officer takes the Blue Pawn on 4E
    QueueClick(4, 5);
    Settle();
    Move({3, 6}, {4, 5}); // and a Blue Pawn takes that Officer
    ASSERT_EQ(game.GameState, kStateReturnPiece);
    ASSERT_EQ(LastNotice(), "Please click on the position where you'd like to return your Pawn "
                            "to play.");

    // R(1,5,4,1) as the receiver queues it: piece slot 4 is an Officer, and Blue has none jailed.
    const Game before = game;
    QueueReturn(1, 5, game.Pieces[4].Kind, 1, "Officer");
    engine.RunPass();
    // The queues were empty when the game was copied, so they must be empty again for the
    // whole-game comparison below to hold.
    EXPECT_TRUE(QueuesEmpty());
    EXPECT_EQ(game.ReturnKind, kPawn);
    EXPECT_EQ(game.ReturnSlot, 1);
    EXPECT_EQ(game.ReturnName, "Pawn");
    // If the dropped record left this flag set, the click below would pass for a remote one and
    // its return would not be sent.
    EXPECT_FALSE(game.FromNet);
    EXPECT_TRUE(game == before) << "a dropped record changes no game variable";

    host.GameData.clear();
    Click(1, 5);
    // The pending return still works after the dropped record: Pawn slot 12, which is kBluePawn +
    // 4, leaves jail slot 1 for (1, 5).
    EXPECT_EQ(SquareOf(kBluePawn + 4), (Sq{1, 5}));
    EXPECT_EQ(host.GameData, std::vector<std::string>{"R(1,5,12,1)"});
    EXPECT_EQ(game.History.back(), "  BP r1E");
    EXPECT_EQ(game.CurPlayer, kRed);
}

// Only the announcing pair is queued, so the square, kind, slot and name all have to be read from
// empty queues. An empty queue yields an empty item, which makes the record invalid.
TEST_F(NetworkInput, AReturnRecordCutShortIsDroppedWithoutReadingPastTheQueues) {
    GiveTurnTo(kRed);
    game.NetClickX = "0|";
    game.NetClickY = "0|";
    const auto pieces = game.Pieces;
    engine.RunPass();
    EXPECT_EQ(game.Pieces, pieces);
    EXPECT_EQ(game.JailCount(), 0);
    EXPECT_TRUE(QueuesEmpty());
}

TEST(OpponentQueue, ItemsComeOutInOrderAndLeaveTheQueueEmpty) {
    InputQueue queue;
    queue = "3|0|5|";
    EXPECT_EQ(PopQueueItem(queue), "3");
    EXPECT_EQ(PopQueueItem(queue), "0");
    EXPECT_EQ(PopQueueItem(queue), "5");
    EXPECT_EQ(queue, "");
    // Taking from an empty queue is allowed and gives an empty string.
    EXPECT_EQ(PopQueueItem(queue), "");
    queue = "7";
    EXPECT_EQ(PopQueueItem(queue), "7") << "an unterminated item is taken whole";
    EXPECT_EQ(queue, "");
}

// Items arriving while earlier ones are taken, across the points where the text already
// taken is let go, keep their order, and none is lost or read twice.
TEST(OpponentQueue, ALongQueueFedWhileItIsTakenKeepsItsOrder) {
    InputQueue queue;
    int next = 0;
    int expected = 0;
    // Each round adds 1500 numbers and takes 1000, so the backlog grows by 500. After 20 rounds
    // 30000 have gone in and 20000 have come out, which leaves 10000 for the loop below.
    for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < 1500; ++i) {
            // The number and its bar are added in separate steps, as the queue has to accept text
            // in pieces.
            queue += std::to_string(next++);
            queue += '|';
        }
        for (int i = 0; i < 1000; ++i) {
            ASSERT_EQ(PopQueueItem(queue), std::to_string(expected++));
        }
    }
    while (!queue.empty()) {
        ASSERT_EQ(PopQueueItem(queue), std::to_string(expected++));
    }
    EXPECT_EQ(expected, next);
    // The queue has been emptied after heavy use. New text must read back exactly, with nothing
    // left over from the part already taken.
    queue += "1|";
    EXPECT_EQ(queue, "1|");
}

// Leading digits count and text without any gives 0. Values outside 16 bits give -1 and do not
// wrap: -40000 would otherwise turn into 25536. Neither 0 nor -1 is a square on the board, so a
// click built from them is dropped.
TEST(OpponentQueue, ItemsReadAsNumbersLikeTheWireWritesThem) {
    const std::vector<std::pair<std::string, int16>> cases{{"4", 4},
                                                           {" 12", 12},
                                                           {"+3", 3},
                                                           {"-2", -2},
                                                           {"7x", 7},
                                                           {"x7", 0},
                                                           {"", 0},
                                                           {"32767", 32767},
                                                           {"32768", -1},
                                                           {"-40000", -1},
                                                           {"99999999999999999999", -1}};
    for (const auto& [item, value] : cases) {
        EXPECT_EQ(QueueNumber(item), value) << '"' << item << '"';
    }
}

} // namespace
} // namespace dorvash::testing
