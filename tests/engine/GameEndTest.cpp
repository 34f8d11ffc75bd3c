// SPDX-License-Identifier: GPL-3.0-or-later
#include "EngineFixture.h"

#include <vector>

namespace dorvash::testing {
namespace {

// Builds a run of consecutive piece slots: Slots(14, 3) yields 14, 15 and 16, and a count of zero
// yields an empty list. The sum first + i is an int, so it is cast back to int16 for the vector.
std::vector<int16> Slots(int16 first, int count) {
    std::vector<int16> out;
    for (int i = 0; i < count; ++i) {
        out.push_back(static_cast<int16>(first + i));
    }
    return out;
}

// The first list is taken by value, so the append changes a private copy and the shared slot
// constants stay intact. The slots of a come before those of b, and that is also the order in
// which the tests jail them.
std::vector<int16> Join(std::vector<int16> a, const std::vector<int16>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct EndCase {
    const char* Name;
    std::vector<int16> Jailed;
    const char* Result; // "" when the game goes on
};

class WinTest : public EngineFixture, public ::testing::WithParamInterface<EndCase> {};

// The losing pieces go to the jail directly, without a move being played, and the outcome is read
// only after one pass. The winning and the undecided cases share this body.
TEST_P(WinTest, EndsThePassInGameOverOnlyWhenASideIsWipedOut) {
    const EndCase& c = GetParam();
    Start();
    for (int16 slot : c.Jailed) {
        engine.SendToJail(slot);
    }
    engine.RunPass();
    // An undecided game must still be waiting for a pick. The early return keeps these cases away
    // from the checks below, which hold only for a finished game.
    if (*c.Result == '\0') {
        EXPECT_EQ(game.GameState, kStatePickPiece);
        EXPECT_NE(host.MoveStatus, "Game Over");
        return;
    }
    EXPECT_EQ(game.GameState, kStateGameOver);
    EXPECT_EQ(host.MoveStatus, "Game Over");
    EXPECT_FALSE(host.SelectionVisible);
    EXPECT_EQ(host.Message, c.Result);
    // The fake host keeps the current message apart from its list of notices, so the result must
    // show up in the first and leave the second empty.
    EXPECT_TRUE(host.Notices.empty()) << "the result is shown without a beep of its own";
}

// These lists are built at run time, and objects in one source file are initialised in the order
// they are written. They must therefore stay above kEnds, which copies them.
const std::vector<int16> kBlueMasters = Slots(1, 3), kRedMasters = Slots(14, 3);
// Ten slots cover a side's Officers and Pawns together: 4 to 13 for Blue and 17 to 26 for Red.
const std::vector<int16> kBlueOfficersPawns = Slots(4, 10), kRedOfficersPawns = Slots(17, 10);

// The undecided cases stop one piece short. Jailing 21 to 26 and 17 to 19 leaves Officer 20 free,
// and jailing 17 to 20 and 21 to 25 leaves Pawn 26 free. When both sides lose their Masters,
// Blue's go to the jail last and Blue still wins, so the result does not follow the order of
// jailing.
const EndCase kEnds[] = {
    {"BlueMasters", kBlueMasters, "Red has captured all Blue's Masters, and wins!"},
    {"BlueOfficersAndPawns", kBlueOfficersPawns,
     "Red has captured all Blue's Officers and Pawns, and wins!"},
    {"RedMasters", kRedMasters, "Blue has captured all Red's Masters, and wins!"},
    {"RedOfficersAndPawns", kRedOfficersPawns,
     "Blue has captured all Red's Officers and Pawns, and wins!"},
    {"BothSidesMastersTheLaterTestWins", Join(kRedMasters, kBlueMasters),
     "Blue has captured all Red's Masters, and wins!"},
    {"TwoMasters", Slots(14, 2), ""},
    {"AllPawnsOneOfficerLeft", Join(Slots(21, 6), Slots(17, 3)), ""},
    {"AllOfficersOnePawnLeft", Join(Slots(17, 4), Slots(21, 5)), ""},
    {"MastersOfBothSidesSplit", Join(Slots(14, 2), Slots(1, 2)), ""},
};

// The case name becomes part of the test name, so googletest requires it to be unique within the
// suite and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Jails, WinTest, ::testing::ValuesIn(kEnds),
                         [](const auto& info) { return std::string(info.param.Name); });

using GameEnd = EngineFixture;

// Two Red Masters are jailed beforehand, so taking the third on (4, 6) wins the game. A Blue Pawn
// and a Blue Officer are jailed as well, which gives Blue two kinds to choose from and would be a
// reason to open the return dialog if the win did not come first.
TEST_F(GameEnd, ACaptureThatWinsEndsTheGameBeforeTheReturnDecision) {
    Position({{kBlueMaster, 4, 8}, {kRedMaster + 2, 4, 6}});
    engine.SendToJail(kRedMaster);
    engine.SendToJail(kRedMaster + 1);
    engine.SendToJail(kBluePawn);
    engine.SendToJail(kBlueOfficer);
    Click(4, 8);
    // Release only hands the click over. The single pass after it has to carry out the capture and
    // also end the game.
    Release(4, 6);
    engine.RunPass();
    EXPECT_EQ(game.GameState, kStateGameOver);
    EXPECT_EQ(host.MoveStatus, "Game Over");
    EXPECT_EQ(host.Message, "Blue has captured all Red's Masters, and wins!");
    // The remaining work is allowed to play out before the dialogs and the player are checked, so
    // a decision that opened late would be caught too.
    Settle();
    EXPECT_TRUE(host.ReturnDialogs.empty());
    EXPECT_EQ(game.CurPlayer, kBlue);
    EXPECT_EQ(host.Notices, std::vector<std::string>{"Blue captured the piece."});
}

TEST_F(GameEnd, TheFinishedBoardTakesNoClicksAndTheResultSoundsOnce) {
    settings.SoundVictor = "win.wav";
    host.ExistingFiles = {"win.wav"};
    Start();
    for (int16 slot : kRedMasters) {
        engine.SendToJail(slot);
    }
    engine.RunPass();
    ASSERT_EQ(game.GameState, kStateGameOver);
    // The count is taken once the game is over, so the comparison below sees only beeps caused by
    // the extra click and the extra passes.
    const int beeps = host.Beeps;
    Release(4, 6);
    // A click column of 0 means that no click is waiting: the finished board did not even store
    // this one.
    EXPECT_EQ(game.ClickX, 0);
    // Further passes find the same wiped-out side again. A result that was not remembered as
    // announced would play its sound once more on each of them.
    for (int i = 0; i < 3; ++i) {
        engine.RunPass();
    }
    EXPECT_EQ(host.SoundsPlayed, std::vector<std::string>{"win.wav"});
    EXPECT_EQ(host.Beeps, beeps);
    EXPECT_FALSE(engine.HasPendingWork());
    EXPECT_EQ(host.Message, "Blue has captured all Red's Masters, and wins!");
}

// Victor and Loser are seen from the local user: a Red win plays the Loser file when the local
// user is Blue and the Victor file when the local user is Red.
struct SoundCase {
    const char* Name;
    bool LocalIsBlue;
    bool BlueWins;
    const char* Victor;
    const char* Loser;
    bool FilesExist;
    const char* Played; // "" for the beep
};

class ResultSound : public EngineFixture, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(ResultSound, PlaysTheLocalUsersFileOrBeeps) {
    const SoundCase& c = GetParam();
    settings.SoundVictor = c.Victor;
    settings.SoundLoser = c.Loser;
    if (c.FilesExist) {
        host.ExistingFiles = {c.Victor, c.Loser};
    }
    Start();
    // The local colour is set after Start, so it holds whatever the new game put there.
    game.LocalIsBlue = c.LocalIsBlue;
    // The side that loses is the one whose Masters are jailed, so a Blue win jails the Red ones.
    for (int16 slot : c.BlueWins ? kRedMasters : kBlueMasters) {
        engine.SendToJail(slot);
    }
    engine.RunPass();
    ASSERT_EQ(game.GameState, kStateGameOver);
    // File and beep exclude each other, so each branch checks both records: exactly one beep and
    // no file, or exactly one file and no beep.
    if (*c.Played == '\0') {
        EXPECT_TRUE(host.SoundsPlayed.empty());
        EXPECT_EQ(host.Beeps, 1);
    } else {
        EXPECT_EQ(host.SoundsPlayed, std::vector<std::string>{c.Played});
        EXPECT_EQ(host.Beeps, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sounds, ResultSound,
    ::testing::Values(
        SoundCase{"BlueWinsForLocalBlue", true, true, "v.wav", "l.wav", true, "v.wav"},
        SoundCase{"RedWinsAgainstLocalBlue", true, false, "v.wav", "l.wav", true, "l.wav"},
        SoundCase{"RedWinsForLocalRed", false, false, "v.wav", "l.wav", true, "v.wav"},
        SoundCase{"MissingFileBeeps", true, true, "v.wav", "l.wav", false, ""},
        SoundCase{"EmptySettingBeeps", true, true, "", "l.wav", true, ""}),
    [](const auto& info) { return std::string(info.param.Name); });

struct AnnounceCase {
    const char* Name;
    bool Network;
    bool LocalIsBlue;
    bool BlueWins;
    const char* Text; // "" when nothing is sent
};

class Announcement : public EngineFixture, public ::testing::WithParamInterface<AnnounceCase> {};

// The winner's name is the local nick when LocalIsBlue equals BlueWins, and the opponent's
// otherwise. With a local Blue and a Red win, the line has to read "Bob (playing Red) has defeated
// Ann".
TEST_P(Announcement, NamesWinnerAndColourAndGoesOnlyToTheServerOfANetworkGame) {
    const AnnounceCase& c = GetParam();
    host.NickName = "Ann";
    Start();
    game.OpponentNick = "Bob";
    game.Connected = c.Network;
    game.InGame = c.Network;
    game.LocalIsBlue = c.LocalIsBlue;
    // These games are won through the Officers and Pawns, the other way to wipe out a side, so the
    // announcement is shown not to depend on captured Masters.
    for (int16 slot : c.BlueWins ? kRedOfficersPawns : kBlueOfficersPawns) {
        engine.SendToJail(slot);
    }
    engine.RunPass();
    ASSERT_EQ(game.GameState, kStateGameOver);
    // By the end of a second pass the list must hold exactly one text, so an announcement repeated
    // on every pass would fail here.
    engine.RunPass();
    if (*c.Text == '\0') {
        EXPECT_TRUE(host.RawTexts.empty());
    } else {
        EXPECT_EQ(host.RawTexts, std::vector<std::string>{c.Text});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Announcement,
    ::testing::Values(AnnounceCase{"LocalBlueWins", true, true, true,
                                   "*** Ann (playing Blue) has defeated Bob! ***"},
                      AnnounceCase{"LocalRedWins", true, false, false,
                                   "*** Ann (playing Red) has defeated Bob! ***"},
                      AnnounceCase{"LocalBlueLoses", true, true, false,
                                   "*** Bob (playing Red) has defeated Ann! ***"},
                      AnnounceCase{"LocalRedLoses", true, false, true,
                                   "*** Bob (playing Blue) has defeated Ann! ***"},
                      AnnounceCase{"HotSeatSendsNothing", false, true, true, ""}),
    [](const auto& info) { return std::string(info.param.Name); });

// Only Connected is set here, while the cases above switch Connected and InGame together. Being on
// the server is not enough for an announcement.
TEST_F(GameEnd, ConnectedWithoutAGameSendsNothing) {
    Start();
    game.Connected = true;
    for (int16 slot : kRedMasters) {
        engine.SendToJail(slot);
    }
    engine.RunPass();
    EXPECT_EQ(game.GameState, kStateGameOver);
    EXPECT_TRUE(host.RawTexts.empty());
}

} // namespace
} // namespace dorvash::testing
