// SPDX-License-Identifier: GPL-3.0-or-later
#include "EngineFixture.h"

#include <vector>

namespace dorvash::testing {
namespace {

// The first entry of Pieces is the one that moves, and From is its square. The further entries act
// as blockers, as targets or as the source of Blue's control.
struct MoveCase {
    const char* Name;
    std::vector<At> Pieces;
    Sq From;
    Sq To;
    const char* Refusal;
};

class RefusedMove : public EngineFixture, public ::testing::WithParamInterface<MoveCase> {};

// Picks a piece, clicks a target that breaks a rule, and then checks that the refusal is the only
// effect.
TEST_P(RefusedMove, ExplainsItselfAndLeavesThePositionAndSelectionAlone) {
    const MoveCase& c = GetParam();
    Position(c.Pieces);
    Click(c.From.X, c.From.Y);
    ASSERT_EQ(game.GameState, kStatePlacePiece) << "the piece should have been picked";
    // The copy is taken after the pick and the host's records are cleared, so everything checked
    // below comes from the refused click alone.
    const auto before = game.Pieces;
    ForgetHostRecords();

    Click(c.To.X, c.To.Y);

    EXPECT_EQ(host.Notices, std::vector<std::string>{c.Refusal});
    EXPECT_EQ(host.Beeps, 1);
    EXPECT_EQ(game.Pieces, before);
    // The piece stays selected after a refusal, so the player can try another target without
    // picking it again.
    EXPECT_EQ(game.GameState, kStatePlacePiece);
    EXPECT_EQ(host.MoveStatus, "Place piece");
    EXPECT_TRUE(host.SelectionVisible);
    EXPECT_EQ(game.CurPlayer, kBlue);
    EXPECT_TRUE(game.History.empty());
    // Jail slots count from 1 and entry 0 is not a prisoner, so a size of 1 is an empty jail.
    EXPECT_TRUE(game.Jail.size() == 1);
}

// Blue to move; a Blue Master at (5, 6) or a Blue Officer at (4, 6) lends Blue the zone that
// makes the Red piece on (4, 5) controllable.
const MoveCase kRefusals[] = {
    {"MasterLikeAKnight",
     {{kBlueMaster, 4, 5}},
     {4, 5},
     {5, 7},
     "Illegal move (diagonal not allowed)."},
    {"MasterDiagonal",
     {{kBlueMaster, 4, 5}},
     {4, 5},
     {5, 4},
     "Illegal move (diagonal not allowed)."},
    {"OfficerDiagonal",
     {{kBlueOfficer, 4, 5}},
     {4, 5},
     {3, 4},
     "Illegal move (diagonal not allowed)."},
    {"ControlledOfficerDiagonal",
     {{kRedOfficer, 4, 5}, {kBlueMaster, 5, 6}},
     {4, 5},
     {3, 4},
     "Illegal move (diagonal not allowed)."},
    {"PawnLikeAKnight", {{kBluePawn, 4, 5}}, {4, 5}, {5, 7}, "Illegal move (bad diagonal)."},
    {"ControlledPawnLikeAKnight",
     {{kRedPawn, 4, 5}, {kBlueOfficer, 4, 6}},
     {4, 5},
     {6, 4},
     "Illegal move (bad diagonal)."},
    {"PawnTwoDiagonal", {{kBluePawn, 4, 5}}, {4, 5}, {6, 3}, "Illegal move (too many squares)."},
    {"PawnTwoStraight", {{kBluePawn, 4, 5}}, {4, 5}, {4, 3}, "Illegal move (too many squares)."},
    {"MasterFour", {{kBlueMaster, 4, 5}}, {4, 5}, {4, 1}, "Illegal move (too many squares)."},
    {"OfficerThree", {{kBlueOfficer, 4, 5}}, {4, 5}, {7, 5}, "Illegal move (too many squares)."},
    {"ControlledOfficerThree",
     {{kRedOfficer, 4, 5}, {kBlueMaster, 5, 6}},
     {4, 5},
     {1, 5},
     "Illegal move (too many squares)."},
    {"ControlledPawnFour",
     {{kRedPawn, 4, 5}, {kBlueOfficer, 4, 6}},
     {4, 5},
     {8, 1},
     "Illegal move (too many squares)."},
    {"OfficerTakesOwnPawn",
     {{kBlueOfficer, 4, 5}, {kBluePawn, 4, 4}},
     {4, 5},
     {4, 4},
     "You can't capture that piece."},
    {"PawnTakesOwnPawn",
     {{kBluePawn, 4, 5}, {kBluePawn + 1, 5, 4}},
     {4, 5},
     {5, 4},
     "You can't capture that piece."},
    {"ControlledPawnTakesItsController",
     {{kRedPawn, 4, 5}, {kBlueOfficer, 4, 6}},
     {4, 5},
     {4, 6},
     "You can't capture that piece."},
    {"ControlledPawnTakesAnotherControllingPiece",
     {{kRedPawn, 4, 5}, {kBlueOfficer, 4, 6}, {kBluePawn, 6, 3}},
     {4, 5},
     {6, 3},
     "You can't capture that piece."},
    {"OfficerBlockedBetween",
     {{kBlueOfficer, 4, 5}, {kRedPawn + 2, 4, 4}},
     {4, 5},
     {4, 3},
     "There is a Red Pawn blocking your move."},
    {"MasterBlockedTwiceNamesThePieceNextToTheTarget",
     {{kBlueMaster, 4, 5}, {kBlueOfficer + 1, 5, 5}, {kRedOfficer, 6, 5}},
     {4, 5},
     {7, 5},
     "There is a Red Officer blocking your move."},
    {"MasterBlockedTwiceTowardTheTop",
     {{kBlueMaster, 4, 5}, {kRedMaster, 4, 4}, {kBluePawn, 4, 3}},
     {4, 5},
     {4, 2},
     "There is a Blue Pawn blocking your move."},
    {"ControlledPawnDiagonalBlocked",
     {{kRedPawn, 4, 5}, {kBlueOfficer, 4, 6}, {kBlueMaster, 5, 4}},
     {4, 5},
     {6, 3},
     "There is a Blue Master blocking your move."},
};

// When two pieces stand in the way, the one nearest the target is named. From (4, 5) to (7, 5) the
// path crosses (5, 5) and (6, 5), so the Red Officer on (6, 5) is reported and not the Blue
// Officer beside the mover.
INSTANTIATE_TEST_SUITE_P(Refusals, RefusedMove, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.Name); });

struct LegalCase {
    const char* Name;
    std::vector<At> Pieces;
    Sq From;
    Sq To;
    const char* HistoryLine;
};

class LegalMove : public EngineFixture, public ::testing::WithParamInterface<LegalCase> {};

TEST_P(LegalMove, ReachesTheTargetRecordsTheLineAndPassesTheTurn) {
    const LegalCase& c = GetParam();
    Position(c.Pieces);
    // The slot is looked up before the move, because afterwards the piece no longer stands on
    // From.
    const int16 slot = engine.FindPieceAt(c.From.X, c.From.Y);
    Move(c.From, c.To);
    // Comparing with an empty list, and not merely testing for emptiness, makes a failure print
    // the unexpected refusal.
    EXPECT_EQ(host.Notices, std::vector<std::string>{});
    EXPECT_EQ(SquareOf(slot), c.To);
    // The square just left is kept in PrevX and PrevY. The Rule of Reflection depends on it, as
    // the tests further down show.
    EXPECT_EQ(game.Pieces[slot].PrevX, c.From.X);
    EXPECT_EQ(game.Pieces[slot].PrevY, c.From.Y);
    EXPECT_EQ(game.History, std::vector<std::string>{c.HistoryLine});
    EXPECT_EQ(host.History, game.History);
    EXPECT_EQ(game.CurPlayer, kRed);
    EXPECT_EQ(host.MoveStatus, "Pick piece");
    EXPECT_EQ(host.CurPlayerText, "Red");
    EXPECT_EQ(host.CurPlayerColour, kColourRed);
}

// In a line the first letter is the player who moves, and the next two are the colour and kind of
// the piece. "B:RP 4E-7B" is Blue moving a controlled Red Pawn from (4, 5) to (7, 2). That Pawn
// goes three squares diagonally, while a Pawn moved by its owner is refused at two.
const LegalCase kLegalMoves[] = {
    {"MasterThreeUp", {{kBlueMaster, 4, 5}}, {4, 5}, {4, 2}, "B:BM 4E-4B"},
    {"OfficerTwoLeft", {{kBlueOfficer, 4, 5}}, {4, 5}, {2, 5}, "B:BO 4E-2E"},
    {"PawnOneDiagonal", {{kBluePawn, 4, 6}}, {4, 6}, {5, 5}, "B:BP 4F-5E"},
    {"ControlledPawnThreeDiagonal",
     {{kRedPawn, 4, 5}, {kBlueOfficer, 4, 6}},
     {4, 5},
     {7, 2},
     "B:RP 4E-7B"},
    {"ControlledPawnTwoDown",
     {{kRedPawn, 5, 4}, {kBlueOfficer, 4, 5}},
     {5, 4},
     {5, 6},
     "B:RP 5D-5F"},
    {"ControlledOfficerTwo",
     {{kRedOfficer, 4, 5}, {kBlueMaster, 5, 6}},
     {4, 5},
     {4, 3},
     "B:RO 4E-4C"},
};

INSTANTIATE_TEST_SUITE_P(Moves, LegalMove, ::testing::ValuesIn(kLegalMoves),
                         [](const auto& info) { return std::string(info.param.Name); });

using Movement = EngineFixture;

TEST_F(Movement, ClickingTheSelectedSquareDeselectsSilently) {
    Start();
    Click(4, 6);
    ASSERT_TRUE(host.SelectionVisible);
    Click(4, 6);
    EXPECT_EQ(game.GameState, kStatePickPiece);
    EXPECT_EQ(host.MoveStatus, "Pick piece");
    EXPECT_FALSE(host.SelectionVisible);
    EXPECT_EQ(host.Beeps, 0);
    EXPECT_EQ(host.Message, "");
    EXPECT_EQ(game.CurPlayer, kBlue);
}

// With a piece already selected, a click on another own piece does not switch the selection. It is
// judged as a target, so (3, 6) is refused as a capture.
TEST_F(Movement, AnotherOwnPieceInPlaceStateIsACaptureAttempt) {
    Start();
    Move({4, 6}, {3, 6});
    EXPECT_EQ(LastNotice(), "You can't capture that piece.");
}

TEST_F(Movement, AnimatesOnlyWhenTheSettingIsOnAndStillLandsOnTheTarget) {
    Start();
    Move({4, 5}, {4, 4});
    ASSERT_EQ(host.Animations.size(), 1u);
    // An animation is recorded as the piece slot and its target square: slot 12 heading for (4,
    // 4).
    EXPECT_EQ(host.Animations[0], (FakeEngineHost::Animation{12, 4, 4}));

    settings.AnimateMoves = 0;
    Move({3, 4}, {3, 5});
    // The count stays at the one animation from before, while Red's Pawn in slot 25 still arrives
    // on its square.
    EXPECT_EQ(host.Animations.size(), 1u);
    EXPECT_EQ(SquareOf(25), (Sq{3, 5}));
}

TEST_F(Movement, ClicksAreIgnoredWhileAnAnimationRuns) {
    Start();
    Click(4, 5);
    // The flag is raised between pick and place, so the second click meets a selected piece and
    // must neither move it nor drop the selection.
    game.Animating = true;
    Click(4, 4);
    EXPECT_EQ(SquareOf(12), (Sq{4, 5}));
    EXPECT_EQ(game.GameState, kStatePlacePiece);
    // The state is put back to picking by hand to cover the other half: while the flag is up, a
    // click cannot select a piece either.
    game.GameState = kStatePickPiece;
    game.SelPiece = 0;
    Click(4, 6);
    EXPECT_EQ(game.SelPiece, 0);
    EXPECT_EQ(host.Beeps, 0);
}

// Blue Pawn (4, 6) -> (4, 5); a Red Officer on (5, 4) controls (4, 5).
class Reflection : public EngineFixture {
protected:
    // The Blue Master and the Red Pawn stand far from the action, so both sides have a neutral
    // move to play. A failed assertion here keeps the test body from running on a wrong position.
    void SetUp() override {
        Position({{kBluePawn, 4, 6}, {kRedOfficer, 5, 4}, {kBlueMaster, 8, 8}, {kRedPawn, 1, 1}});
        Move({4, 6}, {4, 5});
        ASSERT_EQ(game.CurPlayer, kRed);
    }
};

// Red may move the Blue Pawn because the Officer controls its square, but not back to (4, 6),
// where it has just come from. The refusal leaves the Pawn selected, so the single click on (3, 5)
// completes another move.
TEST_F(Reflection, ForbidsTheOtherSideToMoveThePieceStraightBack) {
    Move({4, 5}, {4, 6});
    EXPECT_EQ(LastNotice(), "Illegal move (Rule of Reflection).");
    EXPECT_EQ(SquareOf(kBluePawn), (Sq{4, 5}));
    Click(3, 5);
    EXPECT_EQ(SquareOf(kBluePawn), (Sq{3, 5}));
    EXPECT_EQ(game.History.back(), "R:BP 4E-3E");
}

// The rule holds whoever owns the piece: Red moved the Pawn from (4, 5) to (4, 4), so Blue may not
// return its own Pawn to (4, 5).
TEST_F(Reflection, ForbidsTheOwnerToUndoAControlledMove) {
    Move({4, 5}, {4, 4}); // Red moves the controlled Blue Pawn
    ASSERT_EQ(game.CurPlayer, kBlue);
    Move({4, 4}, {4, 5});
    EXPECT_EQ(LastNotice(), "Illegal move (Rule of Reflection).");
}

// A move resets the previous square of the other pieces. Once Red has played elsewhere, the Pawn's
// previous square is its own square (4, 5), so (4, 6) is open again by Red's next turn.
TEST_F(Reflection, LapsesAfterTheNextMoveAnywhere) {
    Move({1, 1}, {1, 2}); // Red
    Move({8, 8}, {8, 7}); // Blue
    Move({4, 5}, {4, 6}); // Red takes the Blue Pawn back where it came from
    EXPECT_EQ(host.Notices, std::vector<std::string>{});
    EXPECT_EQ(SquareOf(kBluePawn), (Sq{4, 6}));
}

TEST_F(Movement, ResetPrevPositionsSparesOnlyTheMovedPiece) {
    Start();
    engine.SendToJail(26);
    Move({4, 5}, {4, 4});
    for (int16 slot = 1; slot <= 26; ++slot) {
        const PieceRec& p = game.Pieces[slot];
        // Slot 12 went from row 5 to row 4 and must still remember row 5.
        if (slot == 12) {
            EXPECT_EQ(p.PrevY, 5);
        } else {
            // X and Y are fixed-point values, so they are divided by the scale before being
            // compared with the plain square numbers in PrevX and PrevY.
            EXPECT_EQ(p.PrevX, p.X / kFixedScale) << slot;
            EXPECT_EQ(p.PrevY, p.Y / kFixedScale) << slot;
        }
    }
    // The jailed piece lies off the board at column -5, and the reset covers it like the others.
    EXPECT_EQ(game.Pieces[26].PrevX, -5);
}

} // namespace
} // namespace dorvash::testing
