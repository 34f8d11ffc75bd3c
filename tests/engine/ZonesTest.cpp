// SPDX-License-Identifier: GPL-3.0-or-later
#include "EngineFixture.h"

#include <set>
#include <utility>
#include <vector>

namespace dorvash::testing {
namespace {

using SquareSet = std::set<std::pair<int, int>>;

// Collects the (column, row) pairs holding the given value. Index 0 is scanned as well, so a mark
// written outside squares 1..8 would turn up in the result.
SquareSet Marked(const ZOCGrid& grid, int16 value) {
    SquareSet out;
    for (int c = 0; c <= 8; ++c) {
        for (int r = 0; r <= 8; ++r) {
            if (grid[c][r] == value) {
                out.insert({c, r});
            }
        }
    }
    return out;
}

using Zones = EngineFixture;

TEST_F(Zones, StartMasterSkipsTheSquareBesideItAndClipsAtTheEdge) {
    Start();
    ZOCGrid grid{};
    engine.ComputeZOC(2, grid); // Blue Master on (5, 8)
    // A Master covers the four diagonal neighbours and the squares two steps away in a straight
    // line. From (5, 8) everything below row 8 is cut off, which leaves five squares.
    EXPECT_EQ(Marked(grid, 1), (SquareSet{{4, 7}, {6, 7}, {5, 6}, {3, 8}, {7, 8}}));
    EXPECT_EQ(grid[5][7], 0);
}

TEST_F(Zones, ShapesPerKindInACorner) {
    Position({{kRedMaster, 1, 1}, {kBlueOfficer, 8, 8}, {kBluePawn, 4, 4}});
    ZOCGrid master{}, officer{}, pawn{};
    engine.ComputeZOC(kRedMaster, master);
    engine.ComputeZOC(kBlueOfficer, officer);
    engine.ComputeZOC(kBluePawn, pawn);
    // An Officer covers all eight neighbours and marks them 2, a Master marks 1. In a corner each
    // of them keeps three squares.
    EXPECT_EQ(Marked(master, 1), (SquareSet{{2, 2}, {1, 3}, {3, 1}}));
    EXPECT_EQ(Marked(officer, 2), (SquareSet{{7, 7}, {8, 7}, {7, 8}}));
    // All 9 by 9 = 81 cells, index 0 included, are still zero: a Pawn has no zone.
    EXPECT_EQ(Marked(pawn, 0).size(), 81u);
}

TEST_F(Zones, CombinedZoneKeepsTheStrongestKindAndOnlyTheSideToMove) {
    // Officer first in slot order, then a Master over the same square: the Master's 1 wins,
    // and an Officer's zone over a Master-held square never weakens it.
    Position({{kBlueMaster, 4, 6}, {kBlueOfficer, 4, 4}, {kRedOfficer, 7, 2}});
    ZOCGrid grid{};
    engine.CurrentSideZOC(grid);
    // The Master on (4, 6) reaches (3, 5) diagonally and the Officer on (4, 4) touches it too. The
    // stronger kind has the lower number, so 1 must remain.
    EXPECT_EQ(grid[3][5], 1); // both zones
    EXPECT_EQ(grid[4][5], 2); // beside the Master: the Officer's only
    // Two columns to the right of the Master, and beyond the Officer's reach.
    EXPECT_EQ(grid[6][6], 1);
    EXPECT_EQ(grid[6][1], 0) << "the Red Officer's zone must not count for Blue";
}

struct PickCase {
    const char* Name;
    std::vector<At> Pieces;
    Sq Click;
    int16 Selected;
    const char* Notice; // "" for none
};

class Pick : public EngineFixture, public ::testing::WithParamInterface<PickCase> {};

TEST_P(Pick, SelectsOrRefusesByOwnerAndZone) {
    const PickCase& c = GetParam();
    Position(c.Pieces);
    game.SelPiece = 99; // the pick must overwrite any earlier selection
    // Clears what the setup left in the host, so the notices compared below come from the click
    // alone.
    ForgetHostRecords();
    Click(c.Click.X, c.Click.Y);
    EXPECT_EQ(game.SelPiece, c.Selected);
    if (*c.Notice == '\0') {
        EXPECT_EQ(host.Notices, std::vector<std::string>{});
    } else {
        EXPECT_EQ(host.Notices, std::vector<std::string>{c.Notice});
    }
    if (c.Selected != 0) {
        EXPECT_EQ(game.GameState, kStatePlacePiece);
        EXPECT_EQ(host.MoveStatus, "Place piece");
        EXPECT_TRUE(host.SelectionVisible);
        // The frame covers one square of 32 pixels and counts from 0, so a click on (3, 3) puts it
        // at 64, 64.
        EXPECT_EQ(host.Selection,
                  (FakeEngineHost::Rect{(c.Click.X - 1) * 32, (c.Click.Y - 1) * 32, 32, 32}));
        EXPECT_EQ(game.SelX, c.Click.X);
        EXPECT_EQ(game.SelY, c.Click.Y);
    } else {
        // A refused pick keeps the player in the picking state and clears the old selection of 99.
        EXPECT_EQ(game.GameState, kStatePickPiece);
        EXPECT_FALSE(host.SelectionVisible);
    }
}

// Own pieces need no zone. An opposing piece can be picked only in a zone whose number is lower
// than its own kind: a Pawn (3) in zone 1 or 2, an Officer (2) in zone 1, a Master (1) in none.
// The zone must belong to the side to move, and the square directly beside a Master lies outside
// its zone.
const PickCase kPicks[] = {
    {"OwnPawn", {{kBluePawn, 3, 3}}, {3, 3}, kBluePawn, ""},
    {"OwnMaster", {{kBlueMaster, 8, 8}}, {8, 8}, kBlueMaster, ""},
    {"EmptySquare", {{kBluePawn, 3, 3}}, {3, 4}, 0, ""},
    {"PawnInOfficerZone", {{kBlueOfficer, 4, 4}, {kRedPawn, 5, 5}}, {5, 5}, kRedPawn, ""},
    {"OfficerInMasterZone", {{kBlueMaster, 4, 4}, {kRedOfficer, 4, 6}}, {4, 6}, kRedOfficer, ""},
    {"PawnInMasterZone", {{kBlueMaster, 4, 4}, {kRedPawn, 3, 5}}, {3, 5}, kRedPawn, ""},
    {"OfficerInOfficerZoneOnly",
     {{kBlueOfficer, 4, 4}, {kRedOfficer, 4, 5}},
     {4, 5},
     0,
     "Not in a valid zone of control"},
    {"MasterInMasterZone",
     {{kBlueMaster, 4, 4}, {kRedMaster, 4, 6}},
     {4, 6},
     0,
     "Not in a valid zone of control"},
    {"PawnBesideAMaster",
     {{kBlueMaster, 4, 4}, {kRedPawn, 4, 5}},
     {4, 5},
     0,
     "Not in a valid zone of control"},
    {"PawnOutsideEveryZone",
     {{kBlueOfficer, 1, 1}, {kRedPawn, 5, 5}},
     {5, 5},
     0,
     "Not in a valid zone of control"},
    {"PawnInTheOpponentsOwnZone",
     {{kRedOfficer, 4, 4}, {kRedPawn, 5, 5}},
     {5, 5},
     0,
     "Not in a valid zone of control"},
};

INSTANTIATE_TEST_SUITE_P(Picks, Pick, ::testing::ValuesIn(kPicks),
                         [](const auto& info) { return std::string(info.param.Name); });

struct PowerCase {
    const char* Name;
    int OfficersJailed;
    int PawnsJailed;
    bool Power;
};

class LostPower : public EngineFixture, public ::testing::WithParamInterface<PowerCase> {};

TEST_P(LostPower, AllOfficersOrAllPawnsJailedStopsControlButNotOwnPicks) {
    const PowerCase& c = GetParam();
    // Blue Master on (4, 4) controls the Red Pawn on (5, 5); (8, 1) is outside every zone.
    Position(
        {{kBlueMaster, 4, 4}, {kRedPawn, 5, 5}, {kRedPawn + 1, 8, 1}, {kBlueMaster + 1, 1, 8}});
    // Jails Blue pieces in consecutive slots from the first of the kind; four Officers or six
    // Pawns use up that kind.
    for (int i = 0; i < c.OfficersJailed; ++i) {
        engine.SendToJail(static_cast<int16>(kBlueOfficer + i));
    }
    for (int i = 0; i < c.PawnsJailed; ++i) {
        engine.SendToJail(static_cast<int16>(kBluePawn + i));
    }
    engine.SendToJail(kRedOfficer); // the opponent's losses do not matter
    EXPECT_EQ(engine.HasPower(), c.Power);

    Click(5, 5);
    if (c.Power) {
        EXPECT_EQ(game.SelPiece, kRedPawn);
        // Clicking the selected piece again deselects it, so the next click is a pick and not an
        // attempt to place it.
        Click(5, 5);
    } else {
        EXPECT_EQ(game.SelPiece, 0);
        EXPECT_EQ(LastNotice(), "Can't control opposing pieces (Lost Power rule).");
    }
    Click(8, 1);
    EXPECT_EQ(LastNotice(), "Not in a valid zone of control") << "the zone test comes first";
    // The second Blue Master is picked in every case, with power or without.
    Click(1, 8);
    EXPECT_EQ(game.SelPiece, kBlueMaster + 1) << "own pieces stay pickable";
}

// Losing one whole kind is enough. Three Officers and five Pawns together still leave the power
// intact, because one of each remains.
INSTANTIATE_TEST_SUITE_P(Jails, LostPower,
                         ::testing::Values(PowerCase{"NothingJailed", 0, 0, true},
                                           PowerCase{"ThreeOfficersFivePawns", 3, 5, true},
                                           PowerCase{"AllFourOfficers", 4, 0, false},
                                           PowerCase{"AllSixPawns", 0, 6, false},
                                           PowerCase{"AllOfficersAndFivePawns", 4, 5, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Zones, RightPressMarksTheClickedPiecesZoneInItsKindUntilRelease) {
    Start();
    // Empties the list so that it holds the marks of this press alone.
    host.ZoneMarks.clear();
    // Red Officer on (4, 3), Red to move or not: the display shows any piece's zone.
    engine.BoardMouseDown(MouseButton::Right, 3 * 32 + 5, 2 * 32 + 5);
    EXPECT_TRUE(game.ZOCShown);
    std::vector<FakeEngineHost::ZoneMark> expected;
    // The Officer's zone is the three by three block around (4, 3) without its centre. The order
    // counts, since lists are compared.
    for (int16 c = 3; c <= 5; ++c) {
        for (int16 r = 2; r <= 4; ++r) {
            if (c != 4 || r != 3) {
                expected.push_back({c, r, kOfficer});
            }
        }
    }
    EXPECT_EQ(host.ZoneMarks, expected) << "columns outer, rows inner";

    const int draws = host.Draws;
    // The release falls on another square than the press, (4, 4), and must still end the display.
    engine.BoardMouseUp(MouseButton::Right, 100, 100);
    EXPECT_FALSE(game.ZOCShown);
    // One redraw wipes the marks off the board.
    EXPECT_EQ(host.Draws, draws + 1);
    EXPECT_EQ(game.ClickX, 0) << "a right release is not a click";
}

TEST_F(Zones, RightPressOnAPawnOrEmptySquareOrWithTheSettingOffMarksNothing) {
    Start();
    host.ZoneMarks.clear();
    engine.BoardMouseDown(MouseButton::Right, 3 * 32 + 5, 5 * 32 + 5); // Blue Pawn (4, 6)
    engine.BoardMouseDown(MouseButton::Right, 0, 4 * 32);              // empty (1, 5)
    // The flag is set by the press even when there is nothing to mark, so the release still has a
    // display to end.
    EXPECT_TRUE(game.ZOCShown);
    EXPECT_TRUE(host.ZoneMarks.empty());

    // The presses above left the flag on; it is cleared so that the checks below can see whether a
    // press sets it again.
    game.ZOCShown = false;
    settings.ZOCRight = 0;
    engine.BoardMouseDown(MouseButton::Right, 4 * 32 + 5, 7 * 32 + 5); // Master (5, 8)
    // A left press on the same Master must not show its zone either.
    engine.BoardMouseDown(MouseButton::Left, 4 * 32 + 5, 7 * 32 + 5);
    EXPECT_FALSE(game.ZOCShown);
    EXPECT_TRUE(host.ZoneMarks.empty());
}

} // namespace
} // namespace dorvash::testing
