// SPDX-License-Identifier: GPL-3.0-or-later
#include "LobbyFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dorvash::testing {
namespace {

using Strings = std::vector<std::string>;

// Checks the client's side of the lobby conversation: the version greeting, server notices, the
// user list, the new-user sound, nicknames, and invitations from the first message to the end of a
// game. Server text goes in through Receive, user actions are called on the client, and a fake
// window answers questions and logs what is sent and shown. The tests compare that log, whose
// order matters, and the game and lobby state. Answers, the selected user and the clock must be
// set before the call that uses them.
const std::string kTooOld = "The Dorvash Server to which you are connecting is too old, and will "
                            "not work properly with this version of Dorvash. You need to connect "
                            "to a newer server.";

struct GreetingCase {
    const char* Label;
    std::string Version;
    bool Accepted;
};

class GreetingTest : public LobbyFixture, public ::testing::WithParamInterface<GreetingCase> {};

// The sys command behind the greeting shows whether the chunk is read on. On acceptance the user
// list is cleared before sendnicks() goes out, so the names that come back fill an empty list.
TEST_P(GreetingTest, AnswersOrRefusesByVersion) {
    Receive("{S}update(" + GetParam().Version + "){S}sys(after)");
    if (GetParam().Accepted) {
        EXPECT_EQ(window.Log, (Strings{"send clientver(2.6.4)", "send keep(2)", "send nick(Ann)",
                                       "clear users", "send sendnicks()", "sys after"}));
        EXPECT_TRUE(lobby.PrevUpdate);
        EXPECT_FALSE(window.Closed);
    } else {
        // The rest of the chunk is dropped with the window.
        EXPECT_TRUE(window.Log.empty());
        EXPECT_EQ(window.Boxes, (std::vector<FakeLobbyWindow::Box>{
                                    {kTooOld, "Incompatible", MessageIcon::Critical}}));
        EXPECT_TRUE(window.Closed);
    }
}

// 1.0.37 is the lowest version accepted here. 1.1.0 passes although its last number is lower,
// because the minor number counts before it; text without numbers is refused like a version that
// is too old.
INSTANTIATE_TEST_SUITE_P(
    Versions, GreetingTest,
    ::testing::Values(GreetingCase{"Oldest", "1.0.37", true},
                      GreetingCase{"TooOld", "1.0.36", false},
                      GreetingCase{"NewerMinor", "1.1.0", true},
                      // 40 000 does not fit in 16 bits and must not wrap to a failing number.
                      GreetingCase{"Beyond16Bits", "4.0.0", true},
                      GreetingCase{"Huge", "99999.99999.99999", true},
                      GreetingCase{"Empty", "", false}, GreetingCase{"Garbage", "x.y.z", false},
                      GreetingCase{"NegativeMajor", "-1.9.999", false}),
    [](const auto& info) { return std::string(info.param.Label); });

TEST_F(LobbyFixture, GreetingIsAnsweredOncePerWindow) {
    Receive("{S}update(1.0.37)");
    window.Log.clear();
    Receive("{S}update(1.0.37)");
    EXPECT_TRUE(window.Log.empty());
    // A lobby window opened again answers the next greeting.
    client.WindowLoaded();
    Receive("{S}update(1.0.37)");
    EXPECT_EQ(window.Sent(), (Strings{"clientver(2.6.4)", "keep(2)", "nick(Ann)", "sendnicks()"}));
}

TEST_F(LobbyFixture, OldverClosesWindowAndDropsRestOfChunk) {
    Receive("{S}oldver(){S}sys(after)text");
    EXPECT_EQ(window.Boxes, (std::vector<FakeLobbyWindow::Box>{
                                {"I'm not compatible with that version of Dorvash Server. You "
                                 "need to upgrade your Dorvash to a newer version.",
                                 "Incompatible", MessageIcon::Critical}}));
    EXPECT_TRUE(window.Closed);
    EXPECT_TRUE(window.Log.empty());
}

TEST_F(LobbyFixture, ServerNoticesAndPlainText) {
    Receive("Carl: hi\r\nDora: yo\r\n{S}sys(Welcome, all){S}alert(Shutting down)");
    // Commands run before the plain text of the same chunk is shown, so the sys line comes first
    // although Carl's line arrived ahead of it.
    EXPECT_EQ(window.Log, (Strings{"sys Welcome, all", "line Carl: hi", "line Dora: yo"}));
    EXPECT_EQ(window.Boxes, (std::vector<FakeLobbyWindow::Box>{
                                {"Shutting down", "Alert", MessageIcon::Critical}}));
    window.Log.clear();
    Receive("\r"); // a lone carriage return shows nothing
    EXPECT_TRUE(window.Log.empty());
}

TEST_F(LobbyFixture, UsersListCommands) {
    // Of these flags just 1 puts the mark behind the name; 0 and 2 leave it bare. Adding trims the
    // name.
    Receive("{S}addnick(Bob,1){S}addnick( Ann ,0){S}addnick(Carl,2)");
    EXPECT_EQ(window.Users, (Strings{"Bob\xAE", "Ann", "Carl"}));

    Receive("{S}removenick( Bob)"); // the argument is not trimmed: no match
    EXPECT_EQ(window.Users.size(), 3u);
    Receive("{S}removenick(Bob)"); // the mark does not stop the match
    EXPECT_EQ(window.Users, (Strings{"Ann", "Carl"}));
    Receive("{S}removenick(Zed){S}changenick(Zed,Zack,0)");
    EXPECT_EQ(window.Users, (Strings{"Ann", "Carl"}));
}

// The old entry is taken out and the new name added, which here moves it from the middle to the
// end. The selection keeps its index and does not follow the renamed user.
TEST_F(LobbyFixture, ChangeNickSelectsSamePositionAgain) {
    window.Users = {"Ann", "Bob", "Carl"};
    window.Selected = 1;
    Receive("{S}changenick( Bob , Robert ,1)");
    EXPECT_EQ(window.Users, (Strings{"Ann", "Carl", "Robert\xAE"}));
    EXPECT_EQ(window.Selected, 1); // now Carl's entry
}

class NewUserSoundTest : public LobbyFixture {
protected:
    void Arrive(const std::string& name) { client.AddNick(name, 0); }
};

TEST_F(NewUserSoundTest, OffMeansSilence) {
    Arrive("Bob");
    EXPECT_EQ(window.Beeps, 0);
    EXPECT_TRUE(window.Sounds.empty());
}

// A missing file falls back to the beep, just as an unset file name does. Carl and Dora arrive at
// the same moment and both are heard.
TEST_F(NewUserSoundTest, BeepsEveryTimeWithoutPlayableFile) {
    settings.UseNewUserSound = -1;
    Arrive("Bob");
    settings.NewUserSound = "/sounds/missing.wav";
    Arrive("Carl");
    Arrive("Dora");
    EXPECT_EQ(window.Beeps, 3);
    EXPECT_TRUE(window.Sounds.empty());
}

// With a delay of 2 seconds Bob sounds at 0, Carl at 1 and Dora at 2 stay quiet, and Ed sounds at
// 2.001. The delay runs from the last sound played, so quiet arrivals do not lengthen it, nor do
// they fall back to the beep.
TEST_F(NewUserSoundTest, OneSoundPerDelay) {
    settings.UseNewUserSound = -1;
    settings.NewUserSound = "/sounds/door.wav";
    settings.NewUserSoundDelay = 2;
    window.ExistingFiles = {"/sounds/door.wav"};
    Arrive("Bob"); // the zero time lets the first arrival sound
    now += std::chrono::seconds(1);
    Arrive("Carl");
    now += std::chrono::seconds(1); // exactly at the end of the delay: still quiet
    Arrive("Dora");
    now += std::chrono::milliseconds(1);
    Arrive("Ed");
    EXPECT_EQ(window.Sounds, (Strings{"/sounds/door.wav", "/sounds/door.wav"}));
    EXPECT_EQ(window.Beeps, 0);
}

TEST_F(LobbyFixture, CaptionFollowsNicknameAndOpponent) {
    EXPECT_EQ(window.Caption, "Internet Dorvash (Ann vs. <nobody>)");
    PlayAgainstBob();
    EXPECT_EQ(window.Caption, "Internet Dorvash (Ann vs. Bob)");
    client.Break();
    EXPECT_EQ(window.Caption, "Internet Dorvash (Ann vs. <nobody>)");
}

// The trimmed answer has to reach four places: the saved setting, NickName(), the caption and the
// server. The logged question ends with the current name in square brackets.
TEST_F(LobbyFixture, NicknameActionStoresTrimmedAnswerAndSendsIt) {
    window.TextAnswer = "  Zed  ";
    client.Nickname();
    EXPECT_EQ(window.Questions, (Strings{"Nickname: Enter your preferred nickname: [Ann]"}));
    EXPECT_EQ(settings.Nickname, "Zed");
    EXPECT_EQ(client.NickName(), "Zed");
    EXPECT_EQ(window.Caption, "Internet Dorvash (Zed vs. <nobody>)");
    EXPECT_EQ(window.Sent(), (Strings{"nick(Zed)"}));

    window.TextAnswer = "   "; // cancelled or blank: nothing changes
    client.Nickname();
    EXPECT_EQ(settings.Nickname, "Zed");
    EXPECT_EQ(window.Sent().size(), 1u);
}

TEST_F(LobbyFixture, NicknameGoesOutWithoutUnmatchedParentheses) {
    // A lone parenthesis would hold the command open at the server and swallow what follows.
    settings.Nickname = "Ann (Blue";
    client.WindowLoaded();
    Receive("{S}update(2.6.4)");
    window.TextAnswer = "(Zed))";
    client.Nickname();
    // Matched parentheses are kept: "(Zed))" loses just its last one and goes out as "(Zed)"
    // inside nick(). The setting below keeps what was typed.
    EXPECT_EQ(window.Sent(), (Strings{"clientver(2.6.4)", "keep(2)", "nick(Ann Blue)",
                                      "sendnicks()", "nick((Zed))"}));
    EXPECT_EQ(settings.Nickname, "(Zed))");
}

// --- Invitations

TEST_F(LobbyFixture, InviteSendsAndRemembersTarget) {
    window.Users = {"Bob\xAE", "Carl"};
    window.Selected = 0;
    client.Invite();
    EXPECT_EQ(window.Sent(), (Strings{"invite(Bob,Ann)"}));
    EXPECT_EQ(lobby.InviteState, kInvitePending);
    // A second invitation replaces the first target.
    window.Selected = 1;
    client.Invite();
    EXPECT_EQ(lobby.InvitedNick, "Carl");
    // Bob was invited first, but Carl has taken his place, so Bob's acceptance starts no game and
    // the invitation to Carl stays open.
    Receive("{S}accept(Ann,Bob,Bob has accepted your invitation. Play may begin.)");
    EXPECT_EQ(lobby.InviteState, kInvitePending);
    EXPECT_FALSE(game.InGame);
}

// The first call has nobody selected. In the second the player's own name is recognised despite
// the capitals and the mark. Neither call sends anything or leaves the idle state.
TEST_F(LobbyFixture, InviteRefusedLocally) {
    client.Invite();
    window.Users = {"ANN\xAE"};
    window.Selected = 0;
    client.Invite();
    EXPECT_EQ(window.Boxes,
              (std::vector<FakeLobbyWindow::Box>{
                  {"You must select a user to invite into a game.", "", MessageIcon::None},
                  {"You can't invite yourself to a game.", "", MessageIcon::None}}));
    EXPECT_TRUE(window.Sent().empty());
    EXPECT_EQ(lobby.InviteState, kInviteIdle);
}

struct AutoRefusalCase {
    const char* Label;
    int16 State;
    std::string Refusal;
};

class AutoRefusalTest : public LobbyFixture,
                        public ::testing::WithParamInterface<AutoRefusalCase> {};

// The refusal goes out without a question and the state stays as it was, so a third user's
// invitation does not disturb a negotiation or a game. Carl's name is trimmed before it is used.
TEST_P(AutoRefusalTest, RefusesWithoutAsking) {
    lobby.InviteState = GetParam().State;
    Receive("{S}invite(Ann, Carl )");
    EXPECT_EQ(window.Log,
              (Strings{"send " + GetParam().Refusal, "sys Carl tried to invite you to a game."}));
    EXPECT_TRUE(window.Questions.empty());
    EXPECT_EQ(lobby.InviteState, GetParam().State);
}

INSTANTIATE_TEST_SUITE_P(
    States, AutoRefusalTest,
    ::testing::Values(AutoRefusalCase{"Negotiating", kInvitePending,
                                      "refuse(Carl, [Auto] Ann is negotiating a game.)"},
                      AutoRefusalCase{"InGame", kInviteInGame,
                                      "refuse(Carl, [Auto] Ann is in a game already.)"}),
    [](const auto& info) { return std::string(info.param.Label); });

// The separator ending the first chunk is followed by another at the start of the next, so an
// empty piece lies between them and shows as an empty line. The invitation behind it must still be
// read as a command.
TEST_F(LobbyFixture, InvitationRightAfterALoneSeparatorIsRefusedDuringAGame) {
    PlayAgainstBob();
    Receive("abc{S}");
    Receive("{S}invite(Ann,T1)");
    EXPECT_EQ(window.Log,
              (Strings{"line abc", "line ", "send refuse(T1, [Auto] Ann is in a game already.)",
                       "sys T1 tried to invite you to a game."}));
    EXPECT_EQ(lobby.InviteState, kInviteInGame);
}

// The accepting player gets Red, and Blue, the inviting side, has the first move. Queued clicks
// must go with the old game, or they would be left waiting in the new one.
TEST_F(LobbyFixture, AcceptingInvitationStartsNewGameAsRed) {
    // A game in progress that the new game replaces.
    game.NetClickX = "3|";
    game.History = {"1. B P 3G-3F"};
    window.YesNoAnswers = {true};
    Receive("{S}invite(Ann,Bob)");
    EXPECT_EQ(window.Questions, (Strings{"Join Game?: Bob is inviting you to a game."}));
    EXPECT_EQ(window.Log,
              (Strings{"send accept(Bob,Ann,Ann has accepted your invitation. Play may begin.)",
                       "sys You have accepted the invitation from Bob"}));
    EXPECT_TRUE(game.NetClickX.empty());
    EXPECT_TRUE(game.History.empty());
    EXPECT_EQ(game.CurPlayer, kBlue);
    EXPECT_FALSE(game.LocalIsBlue);
    EXPECT_EQ(window.SideLabel, kColourRed);
    EXPECT_TRUE(game.InGame);
    EXPECT_EQ(lobby.InviteState, kInviteInGame);
    EXPECT_EQ(game.OpponentNick, "Bob");
    EXPECT_FALSE(window.InviteEnabled);
    EXPECT_TRUE(window.BreakEnabled);
    EXPECT_EQ(ActionsMenuFor(game).Swap, true);
}

// Accepting, then keeping the game on the board (the save question was cancelled), turns
// the invitation down and leaves the game alone.
TEST_F(LobbyFixture, AcceptedInvitationThatMayNotReplaceTheGameIsTurnedDown) {
    game.History = {"1. B P 3G-3F"};
    window.YesNoAnswers = {true};
    window.ReplaceAnswer = false;
    Receive("{S}invite(Ann,Bob)");
    // Whether the old game may go is asked after the Yes but before any reply is sent, so Bob gets
    // a refusal with no acceptance ahead of it.
    EXPECT_EQ(window.ReplaceAsked, 1);
    EXPECT_EQ(window.Log, (Strings{"send refuse(Bob, Ann has turned down your invitation.)",
                                   "sys You have refused the invitation from Bob"}));
    EXPECT_EQ(game.History, (Strings{"1. B P 3G-3F"}));
    EXPECT_FALSE(game.InGame);
    EXPECT_EQ(lobby.InviteState, kInviteIdle);
}

TEST_F(LobbyFixture, DecliningInvitationStaysIdle) {
    window.YesNoAnswers = {false};
    Receive("{S}invite(Ann,Bob)");
    EXPECT_EQ(window.Log, (Strings{"send refuse(Bob, Ann has turned down your invitation.)",
                                   "sys You have refused the invitation from Bob"}));
    EXPECT_EQ(lobby.InviteState, kInviteIdle);
    EXPECT_FALSE(game.InGame);
}

// The accepter's name is matched without regard to letter case or surrounding spaces, and the
// opponent is then called "bob", as the message spelled him. LocalIsBlue is set false beforehand
// to show that the acceptance itself gives the inviting side Blue.
TEST_F(LobbyFixture, AcceptFromInvitedUserStartsGameAsBlueAndSendsBoard) {
    window.Users = {"Bob"};
    window.Selected = 0;
    client.Invite();
    game.LocalIsBlue = false;
    window.Log.clear();
    Receive("{S}accept(Ann, bob ,Bob has accepted your invitation. Play may begin.)");
    EXPECT_EQ(lobby.InviteState, kInviteInGame);
    EXPECT_TRUE(game.InGame);
    EXPECT_TRUE(game.LocalIsBlue);
    EXPECT_EQ(window.SideLabel, kColourBlue);
    EXPECT_EQ(game.OpponentNick, "bob");
    ASSERT_FALSE(window.Log.empty());
    EXPECT_EQ(window.Log[0], "sys Bob has accepted your invitation. Play may begin.");
    // C(board), 26 pieces, the empty jail's slot 0, T( and C(play).
    EXPECT_EQ(window.Sent().size(), 26u + 1u + 3u);
    EXPECT_EQ(window.Sent().front(), "play(bob,C(board))");
}

struct IgnoredAcceptCase {
    const char* Label;
    int16 State;
    std::string Accepter;
};

class IgnoredAcceptTest : public LobbyFixture,
                          public ::testing::WithParamInterface<IgnoredAcceptCase> {};

// An acceptance counts only while an invitation is pending and only from the invited user. Idle
// and InGame break the first condition, OtherUser the second, and then not even the message's text
// is shown.
TEST_P(IgnoredAcceptTest, ChangesNothing) {
    lobby.InviteState = GetParam().State;
    lobby.InvitedNick = "Bob";
    Receive("{S}accept(Ann," + GetParam().Accepter + ",ok)");
    EXPECT_EQ(lobby.InviteState, GetParam().State);
    EXPECT_FALSE(game.InGame);
    EXPECT_TRUE(game.OpponentNick.empty());
    EXPECT_TRUE(window.Log.empty());
}

INSTANTIATE_TEST_SUITE_P(States, IgnoredAcceptTest,
                         ::testing::Values(IgnoredAcceptCase{"Idle", kInviteIdle, "Bob"},
                                           IgnoredAcceptCase{"InGame", kInviteInGame, "Bob"},
                                           IgnoredAcceptCase{"OtherUser", kInvitePending, "Carl"}),
                         [](const auto& info) { return std::string(info.param.Label); });

// A refusal carries its text but no separate argument with the refuser's name to compare with the
// invited user. A pending invitation goes back to idle on it.
TEST_F(LobbyFixture, RefuseReceivedReturnsToIdle) {
    lobby.InviteState = kInvitePending;
    Receive("{S}refuse(Ann, Bob has turned down your invitation.)");
    EXPECT_EQ(window.Log, (Strings{"sys Bob has turned down your invitation."}));
    EXPECT_EQ(lobby.InviteState, kInviteIdle);
}

// The position stays on the board; what goes is the link to Bob. The end command names the user it
// is meant for first and the sender second.
TEST_F(LobbyFixture, BreakEndsGameAndKeepsBoard) {
    PlayAgainstBob();
    engine.SetPiecePosition(8, ToFixed(3), ToFixed(5), 3, 6);
    const auto pieces = game.Pieces;
    client.Break();
    EXPECT_EQ(window.Log,
              (Strings{"send end(Bob,Ann)", "sys You have broken the connection with Bob."}));
    EXPECT_EQ(game.Pieces, pieces);
    EXPECT_EQ(lobby.InviteState, kInviteIdle);
    EXPECT_FALSE(game.InGame);
    EXPECT_TRUE(game.OpponentNick.empty());
    EXPECT_EQ(window.SideLabel, kColourBlack);
    EXPECT_TRUE(window.InviteEnabled);
    EXPECT_FALSE(window.BreakEnabled);
}

// Ann is put on Red first to show that the end of the game gives her Blue back. Receiving end()
// sends no end() in reply.
TEST_F(LobbyFixture, EndReceivedEndsGame) {
    PlayAgainstBob();
    client.Swap(); // Ann now plays Red
    window.Log.clear();
    Receive("{S}end(Ann,Bob)");
    EXPECT_EQ(window.Log, (Strings{"sys Bob has broken the connection with you."}));
    EXPECT_FALSE(game.InGame);
    EXPECT_TRUE(game.LocalIsBlue);
    EXPECT_EQ(lobby.InviteState, kInviteIdle);
}

// Closing drops the connection and the game together. The window is loaded again before the new
// connection starts, and the conversation then begins idle with the local player on Blue.
TEST_F(LobbyFixture, NewConnectionAndClosingResetTheConversation) {
    PlayAgainstBob();
    client.WindowClosing();
    EXPECT_FALSE(game.Connected);
    EXPECT_FALSE(game.InGame);
    EXPECT_TRUE(game.OpponentNick.empty());
    client.WindowLoaded();
    client.ConnectionStarted();
    EXPECT_EQ(lobby.InviteState, kInviteIdle);
    EXPECT_TRUE(game.Connected);
    EXPECT_TRUE(game.LocalIsBlue);
}

} // namespace
} // namespace dorvash::testing
