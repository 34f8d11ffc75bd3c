// SPDX-License-Identifier: GPL-3.0-or-later
#include "EngineFixture.h"

#include <vector>

namespace dorvash::testing {
namespace {

// Checks what a capture does to the board, the jail and the turn, and which jailed piece, if any,
// comes back because of it. Two tables drive the parameterised tests: one stops the engine right
// after the capture, the other plays on through the return. Hand-built jails then cover which
// record and which piece leave together. Positions are set first, jail entries next and the
// capturing move last, because that move settles the return choice from the jail as it stands.
struct CaptureCase {
    const char* Name;
    std::vector<At> Pieces;
    Sq From;
    Sq To;
    // Side to move, mover, from, to, victim; a square is its column digit and row letter, so (4,
    // 7) is 4G.
    const char* HistoryLine;
    bool ReturnDecision; // a Master or an Officer was taken
};

class CaptureKind : public EngineFixture, public ::testing::WithParamInterface<CaptureCase> {};

TEST_P(CaptureKind, JailsTheVictimRecordsTheLineAndPassesTheTurnWithoutAReturn) {
    const CaptureCase& c = GetParam();
    Position(c.Pieces);
    const int16 mover = engine.FindPieceAt(c.From.X, c.From.Y);
    // Both slots are read before the release, since afterwards the target square yields the mover
    // and the victim is off the board.
    const int16 victim = engine.FindPieceAt(c.To.X, c.To.Y);
    Click(c.From.X, c.From.Y);
    Release(c.To.X, c.To.Y);
    // A single pass, not Settle(), which would run on past the state checked below and hand the
    // turn to Red.
    engine.RunPass();

    EXPECT_EQ(host.Notices, std::vector<std::string>{"Blue captured the piece."});
    EXPECT_EQ(game.CapturedPiece, victim);
    EXPECT_EQ(SquareOf(mover), c.To);
    EXPECT_EQ(game.Pieces[mover].PrevX, c.From.X);
    EXPECT_EQ(game.Pieces[mover].PrevY, c.From.Y);
    // A captured piece keeps its slot but has its square negated: taken on (4, 6), it lies at (-4,
    // -6), where no board lookup finds it.
    EXPECT_EQ(game.Pieces[victim].X, ToFixed(-c.To.X));
    EXPECT_EQ(game.Pieces[victim].Y, ToFixed(-c.To.Y));
    ASSERT_EQ(game.JailCount(), 1);
    EXPECT_EQ(game.Jail[1].Kind, game.Pieces[victim].Kind);
    EXPECT_EQ(game.Jail[1].Side, game.Pieces[victim].Side);
    EXPECT_EQ(game.Jail[1].X, game.Pieces[victim].X);
    EXPECT_EQ(engine.FindPieceAt(c.To.X, c.To.Y), mover);
    EXPECT_EQ(game.History, std::vector<std::string>{c.HistoryLine});
    EXPECT_EQ(game.GameState, c.ReturnDecision ? kStateAllowReturn : kStateEndOfTurn);
    if (c.ReturnDecision) {
        EXPECT_EQ(host.MoveStatus, "Allow Return");
    }

    // Even where the decision state was entered, no return follows here: the jail holds only the
    // victim, and a Blue Officer taken by its own Master earns nothing.
    Settle();
    EXPECT_EQ(game.CurPlayer, kRed);
    EXPECT_EQ(game.GameState, kStatePickPiece);
    EXPECT_EQ(host.Notices.size(), 1u) << "no return message without a jailed Blue piece";
    EXPECT_TRUE(host.ReturnDialogs.empty());
}

const CaptureCase kCaptures[] = {
    {"OfficerTakesPawn",
     {{kBlueOfficer, 4, 7}, {kRedPawn, 4, 6}},
     {4, 7},
     {4, 6},
     "B:BO 4G-4F cRP",
     false},
    {"PawnTakesOfficer",
     {{kBluePawn, 4, 6}, {kRedOfficer, 5, 5}},
     {4, 6},
     {5, 5},
     "B:BP 4F-5E cRO",
     true},
    {"MasterTakesMaster",
     {{kBlueMaster, 4, 8}, {kRedMaster, 4, 5}},
     {4, 8},
     {4, 5},
     "B:BM 4H-4E cRM",
     true},
    {"MasterTakesOwnPawn",
     {{kBlueMaster, 4, 8}, {kBluePawn, 4, 7}},
     {4, 8},
     {4, 7},
     "B:BM 4H-4G cBP",
     false},
    {"MasterTakesOwnOfficer",
     {{kBlueMaster, 4, 8}, {kBlueOfficer, 2, 8}},
     {4, 8},
     {2, 8},
     "B:BM 4H-2H cBO",
     true},
    {"ControlledPawnTakesItsOwnSidesOfficer",
     {{kBlueOfficer, 4, 7}, {kRedPawn, 4, 6}, {kRedOfficer, 4, 4}},
     {4, 6},
     {4, 4},
     "B:RP 4F-4D cRO",
     true},
};

// The Name field becomes part of the test name, so it must be unique in the table and made of
// letters and digits only.
INSTANTIATE_TEST_SUITE_P(Captures, CaptureKind, ::testing::ValuesIn(kCaptures),
                         [](const auto& info) { return std::string(info.param.Name); });

// One capture by the Blue Master with a prepared jail, and the return it should earn. DialogAnswer
// is 1 for the Pawn, 2 for the Officer and 0 for a closed dialog; it has no effect when no dialog
// is due. ReturnSlot is an index into the jail, counted from 1, not a piece slot.
struct ReturnCase {
    const char* Name;
    int16 Victim;                 // taken on (4, 6) by the Blue Master from (4, 8)
    std::vector<int16> JailFirst; // slots jailed before the capture, in this order
    int16 DialogAnswer;
    bool DialogShown;
    const char* Returning; // "" when nothing returns
    int16 ReturnSlot;
};

class ReturnDecision : public EngineFixture, public ::testing::WithParamInterface<ReturnCase> {};

TEST_P(ReturnDecision, ChoosesTheReturningPieceAndWaitsForAFreeSquare) {
    const ReturnCase& c = GetParam();
    Position({{kBlueMaster, 4, 8}, {c.Victim, 4, 6}, {kRedPawn + 5, 1, 1}});
    for (int16 slot : c.JailFirst) {
        engine.SendToJail(slot);
    }
    // Must be set before the move, because the dialog is asked while Move() settles.
    host.ReturnAnswer = c.DialogAnswer;
    const int jailBefore = game.JailCount();
    Move({4, 8}, {4, 6});

    EXPECT_EQ(host.ReturnDialogs, c.DialogShown ? std::vector<int16>{kBlue} : std::vector<int16>{});
    // With nothing to return, the turn has already passed and the capture notice is the only one.
    if (*c.Returning == '\0') {
        EXPECT_EQ(game.CurPlayer, kRed);
        EXPECT_EQ(host.Notices.size(), 1u);
        return;
    }
    const std::string name = c.Returning;
    const int16 kind = name == "Pawn" ? kPawn : kOfficer;
    EXPECT_EQ(game.ReturnName, name);
    EXPECT_EQ(game.ReturnKind, kind);
    EXPECT_EQ(game.ReturnSlot, c.ReturnSlot);
    EXPECT_EQ(game.Jail[c.ReturnSlot].Kind, kind);
    EXPECT_EQ(game.GameState, kStateReturnPiece);
    EXPECT_EQ(host.MoveStatus, "Return piece");
    EXPECT_EQ(host.Pointer, BoardPointer::UpArrow);
    EXPECT_EQ(LastNotice(),
              "Please click on the position where you'd like to return your " + name + " to play.");

    Click(1, 1); // occupied by a Red Pawn
    EXPECT_EQ(LastNotice(), "That position is not free. Please click on the position where "
                            "you'd like to return your " +
                                name + " to play.");
    EXPECT_EQ(game.GameState, kStateReturnPiece);
    // The refused click is used up while the state stays, so the player simply clicks again.
    EXPECT_EQ(game.ClickX, 0);

    Click(2, 7);
    const int16 back = engine.FindPieceAt(2, 7);
    ASSERT_NE(back, 0);
    EXPECT_EQ(game.Pieces[back].Side, kBlue);
    EXPECT_EQ(game.Pieces[back].Kind, kind);
    EXPECT_EQ(game.JailCount(), jailBefore); // one in (the victim), one out
    EXPECT_EQ(host.Notices.back(), "Blue " + name + " returned to play.");
    EXPECT_EQ(game.History.back(), "  B" + name.substr(0, 1) + " r2G");
    EXPECT_EQ(game.CurPlayer, kRed);
    EXPECT_EQ(host.Pointer, BoardPointer::Default);
}

// Second and third pieces of a kind: Pawns in slots 9 and 10, Officers in 5 and 6, and a Red Pawn
// in 22.
constexpr int16 kPawn2 = kBluePawn + 1, kPawn3 = kBluePawn + 2;
constexpr int16 kOfficer2 = kBlueOfficer + 1, kOfficer3 = kBlueOfficer + 2;
constexpr int16 kRedJailed = kRedPawn + 1;

// A taken Officer earns only a Pawn; a taken Master earns either kind, with the dialog only if
// both are jailed, and a closed dialog gives the Officer. The lowest matching jail slot is chosen:
// with 22, 10, 5, 9 jailed in that order, the Pawns are in jail slots 2 and 4, so 2 returns.
// Taking one's own Officer earns nothing, even with a Pawn jailed.
const ReturnCase kReturns[] = {
    {"OfficerTakenOnlyOfficersJailed", kRedOfficer, {kOfficer2, kRedJailed}, 1, false, "", 0},
    {"OfficerTakenPawnJailed", kRedOfficer, {kOfficer2, kPawn2}, 1, false, "Pawn", 2},
    {"OfficerTakenLowestPawnSlot",
     kRedOfficer,
     {kRedJailed, kPawn3, kOfficer2, kPawn2},
     1,
     false,
     "Pawn",
     2},
    {"MasterTakenNothingJailed", kRedMaster, {kRedJailed}, 1, false, "", 0},
    {"MasterTakenOnlyOfficers", kRedMaster, {kOfficer3, kOfficer2}, 1, false, "Officer", 1},
    {"MasterTakenOnlyPawns", kRedMaster, {kRedJailed, kPawn2}, 2, false, "Pawn", 2},
    {"MasterTakenBothDialogOfficer", kRedMaster, {kPawn2, kOfficer2}, 2, true, "Officer", 2},
    {"MasterTakenBothDialogPawn", kRedMaster, {kPawn2, kOfficer2}, 1, true, "Pawn", 1},
    {"MasterTakenBothDialogClosed", kRedMaster, {kPawn2, kOfficer2}, 0, true, "Officer", 2},
    {"MasterTakesOwnOfficer", kOfficer3, {kPawn2, kOfficer2}, 1, false, "", 0},
};

INSTANTIATE_TEST_SUITE_P(Returns, ReturnDecision, ::testing::ValuesIn(kReturns),
                         [](const auto& info) { return std::string(info.param.Name); });

using ReturnToPlay = EngineFixture;

// The jail record and the piece are picked separately: record 1 was copied from slot 10, yet slot
// 9 returns, being the lowest Pawn with a negated square. Slot 8 is merely parked at positive
// coordinates, so it does not count as captured.
TEST_F(ReturnToPlay, LowestCapturedSlotReturnsAndTheLastJailSlotFillsTheGap) {
    Position({{kBlueMaster, 4, 8}, {kRedOfficer, 4, 6}});
    engine.SendToJail(kPawn3);     // jail 1: a copy of slot 10
    engine.SendToJail(kPawn2);     // jail 2: a copy of slot 9
    engine.SendToJail(kRedJailed); // jail 3
    Move({4, 8}, {4, 6});          // jail 4: the Red Officer
    ASSERT_EQ(game.ReturnSlot, 1);
    // Copied now, because the return moves this record into slot 1 and shortens the jail to three.
    const PieceRec lastJailed = game.Jail[4];
    const int16 prevX = game.Pieces[kPawn2].PrevX;

    Click(8, 8);

    EXPECT_EQ(SquareOf(kPawn2), (Sq{8, 8})) << "the lowest captured Pawn slot returns";
    EXPECT_LT(game.Pieces[kPawn3].X, 0);
    EXPECT_EQ(game.Pieces[kPawn2].PrevX, prevX);
    ASSERT_EQ(game.JailCount(), 3);
    EXPECT_EQ(game.Jail[1], lastJailed);
    EXPECT_EQ(game.Jail[2].Kind, kPawn);
    EXPECT_EQ(game.Jail[2].Side, kBlue);
}

TEST_F(ReturnToPlay, ReturningFromTheLastJailSlotJustDropsIt) {
    Position({{kBlueMaster, 4, 8}, {kRedOfficer, 4, 6}});
    engine.SendToJail(kRedJailed);
    engine.SendToJail(kPawn2);
    Move({4, 8}, {4, 6});
    // The Officer's copy is slot 3; move the Pawn's copy there to make it the last slot.
    std::swap(game.Jail[2], game.Jail[3]);
    // The capture had chosen slot 2, so the choice has to follow the swapped record.
    game.ReturnSlot = 3;
    Click(8, 8);
    ASSERT_EQ(game.JailCount(), 2);
    EXPECT_EQ(game.Jail[2].Kind, kOfficer);
    EXPECT_EQ(game.Jail[2].Side, kRed);
}

// A jail record with no captured piece behind it (a hand-made file or a peer's board) could
// never come back: it must not hold the game in "Return piece" waiting for a click.
TEST_F(ReturnToPlay, JailRecordWithoutACapturedPieceEarnsNoReturn) {
    Position({{kBlueMaster, 4, 8}, {kRedOfficer, 4, 6}, {kBluePawn, 1, 8}});
    // Writes a jail record without touching any piece: the Blue Pawn stays on (1, 8), and no Blue
    // Pawn has a negated square.
    engine.SetJailEntry(1, kBlue, kPawn, ToFixed(-1), ToFixed(-8), 1, 8, 1, 1, 3, 3);
    Move({4, 8}, {4, 6});
    EXPECT_EQ(game.CurPlayer, kRed);
    EXPECT_EQ(game.GameState, kStatePickPiece);
    EXPECT_EQ(host.Notices, std::vector<std::string>{"Blue captured the piece."});
}

TEST_F(ReturnToPlay, MasterTakenWithAPhantomOfficerReturnsTheRealPawn) {
    Position({{kBlueMaster, 4, 8}, {kRedMaster, 4, 6}, {kBlueOfficer, 1, 8}});
    engine.SetJailEntry(1, kBlue, kOfficer, ToFixed(-1), ToFixed(-8), 1, 8, 2, 0, 2, 0);
    engine.SendToJail(kPawn2);
    // Answer 2 would pick the Officer if the dialog were asked; the phantom in jail slot 1 must
    // not count as a second kind, so the Pawn in slot 2 is taken unasked.
    host.ReturnAnswer = 2;
    Move({4, 8}, {4, 6});
    EXPECT_TRUE(host.ReturnDialogs.empty());
    EXPECT_EQ(game.ReturnName, "Pawn");
    EXPECT_EQ(game.ReturnSlot, 2);
    Click(2, 7);
    EXPECT_EQ(SquareOf(kPawn2), (Sq{2, 7}));
    EXPECT_EQ(game.CurPlayer, kRed);
}

TEST_F(ReturnToPlay, RedsReturnNamesRed) {
    Position({{kRedMaster, 4, 1}, {kBlueOfficer, 4, 3}});
    // Position() leaves Blue to move. This also clears the host records, so the first notice below
    // is the capture.
    GiveTurnTo(kRed);
    engine.SendToJail(kRedPawn);
    Move({4, 1}, {4, 3});
    EXPECT_EQ(host.Notices.front(), "Red captured the piece.");
    Click(1, 1);
    EXPECT_EQ(host.Notices.back(), "Red Pawn returned to play.");
    EXPECT_EQ(game.History.back(), "  RP r1A");
    EXPECT_EQ(game.CurPlayer, kBlue);
}

} // namespace
} // namespace dorvash::testing
