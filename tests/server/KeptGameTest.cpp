// SPDX-License-Identifier: GPL-3.0-or-later
// Games the server keeps, through the real server: forged game data goes nowhere, a
// position that strays is put right, and a dropped seat waits for its program to come back.
#include "LobbyFixture.h"
#include "engine/Engine.h"
#include "engine/PositionDigest.h"
#include "net/protocol/GameData.h"
#include "net/protocol/GameMessages.h"
#include "support/FakeEngineHost.h"

#include <algorithm>
#include <thread>

namespace dorvash::server::test {
namespace {

using namespace std::chrono_literals;

// What one program's board does with the clicks, for the digests it would send.
struct Board : GameDataEffects {
    Board() {
        settings.AnimateMoves = 0;
        engine.NewGame();
    }
    std::string After(const std::string& click) {
        CarryOutGameData(click, game, engine, *this);
        for (int i = 0; i < 64 && engine.HasPendingWork(); ++i) {
            engine.RunPass();
        }
        return PositionDigestText(game);
    }
    void PrivateText(const std::string&) override {}
    void SwapSides() override {}
    Game game;
    Settings settings;
    dorvash::testing::FakeEngineHost host;
    Engine engine{game, settings, host};
};

std::string Play(const std::string& to, const std::string& data) {
    return Cmd("play(" + to + "," + data + ")");
}

// The board the server sends, as the receiver sees it: 26 pieces, an empty jail.
std::string FreshBoardTail(const std::string& to) {
    return Play(to, "T(1)") + Play(to, "C(play)");
}

class KeptGameTest : public LobbyTest {
protected:
    std::vector<std::string> ServerOptions() const override { return {"--resume-seconds", "2"}; }

    std::unique_ptr<TestClient> JoinKeeping(const std::string& nick, int version = kKeepVersion) {
        auto client = std::make_unique<TestClient>(server_->Port());
        EXPECT_TRUE(client->Expect(Cmd("update(2.6.4)")));
        EXPECT_EQ(client->JoinKeeping(nick, {}, version), nick);
        EXPECT_TRUE(client->Expect(Cmd("addnick(" + nick + ",0)")));
        return client;
    }

    // Pairs the two and returns each one's resume token ("" when it got none).
    std::pair<std::string, std::string> PairKeeping(TestClient& inviter, TestClient& invited) {
        inviter.Send(Cmd("invite(" + invited.Nick() + "," + inviter.Nick() + ")"));
        EXPECT_TRUE(invited.Expect(Cmd("invite(" + invited.Nick() + "," + inviter.Nick() + ")")));
        invited.Send(Cmd("accept(" + inviter.Nick() + "," + invited.Nick() + ",ok)"));
        const std::string flag = Cmd("changenick(" + invited.Nick() + "," + invited.Nick() + ",1)");
        std::string first, second;
        EXPECT_TRUE(inviter.Expect(flag, &first));
        EXPECT_TRUE(invited.Expect(flag, &second));
        return {TokenIn(first), TokenIn(second)};
    }

    std::string TokenIn(const std::string& text) const {
        const std::string head = Cmd("seat(");
        const auto at = text.find(head);
        if (at == std::string::npos) {
            return {};
        }
        const auto start = at + head.size();
        const std::vector<std::string> options = ServerOptions();
        const std::string wait = options.at(1);
        EXPECT_EQ(text.substr(text.find(',', start), wait.size() + 2), "," + wait + ")")
            << "the seat names the wait";
        return text.substr(start, text.find(',', start) - start);
    }

    // Ann (Blue) and Bob, both with the extension, in a kept game.
    void StartKeptGame(int annVersion = kKeepVersion) {
        ann_ = JoinKeeping("Ann", annVersion);
        bob_ = JoinKeeping("Bob");
        std::tie(annToken_, bobToken_) = PairKeeping(*ann_, *bob_);
        ASSERT_EQ(annToken_.size(), 32u);
        ASSERT_EQ(bobToken_.size(), 32u);
        ASSERT_NE(annToken_, bobToken_);
    }

    // Everything `client` got before the server handled what it was sent so far.
    static std::string Drain(TestClient& client) { return client.Sync(); }

    // A new connection of the program of `nick`, which presents the seat's token.
    std::unique_ptr<TestClient> Back(const std::string& nick, const std::string& token) {
        auto client = std::make_unique<TestClient>(server_->Port());
        EXPECT_TRUE(client->Expect(Cmd("update(2.6.4)")));
        EXPECT_EQ(client->JoinKeeping(nick, token), nick);
        return client;
    }
    void BobSendsAPositionOfHisOwn();

    std::unique_ptr<TestClient> ann_, bob_;
    std::string annToken_, bobToken_;
};

TEST_F(KeptGameTest, ForgedGameDataNeverReachesTheOpponent) {
    StartKeptGame();
    const char* forged[][2] = {
        {"Bob", "M(3, 4)"},  // Red out of turn
        {"Ann", "M(1, 1)"},  // an empty square: changes nothing
        {"Ann", "M(4,5,6)"}, // does not parse
        {"Ann", "R(4,4,12,1)"},
        {"Ann", "P(12,1,3,4,4,4,5,1,1,1,1)"}, // a piece moved outside a board transfer
        {"Ann", "hello"},
    };
    for (const auto& [who, data] : forged) {
        TestClient& from = std::string(who) == "Ann" ? *ann_ : *bob_;
        from.Send(Play(from.Nick() == "Ann" ? "Bob" : "Ann", data));
    }
    ann_->Send(Play("Bob", "M(4, 5)"));
    std::string before;
    ASSERT_TRUE(bob_->Expect(Play("Bob", "M(4, 5)"), &before));
    EXPECT_EQ(before.find("play("), std::string::npos) << before;
    EXPECT_EQ(Drain(*ann_).find("play("), std::string::npos);
    // One log line each, without the text of the data.
    const std::string log = server_->Log();
    std::size_t lines = 0;
    for (auto at = log.find("not relayed"); at != std::string::npos;
         at = log.find("not relayed", at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, std::size(forged));
    EXPECT_EQ(log.find("hello"), std::string::npos);
}

TEST_F(KeptGameTest, ServerAnswersTheLowerOfTheAnnouncedVersionAndItsOwn) {
    const std::string newest = std::to_string(kKeepVersion);
    const std::pair<std::string, std::string> cases[] = {
        {"1", "1"}, {newest, newest}, {"999", newest}, {"", "1"}, {"x", "1"}, {"-3", "1"},
    };
    for (const auto& [announced, answered] : cases) {
        TestClient client(server_->Port());
        ASSERT_TRUE(client.Expect(Cmd("update(2.6.4)")));
        client.Send(Cmd("clientver(2.6.4)") + Cmd("keep(" + announced + ")"));
        EXPECT_TRUE(client.Expect(Cmd("keep(" + answered + ")"))) << announced;
    }
}

TEST_F(KeptGameTest, PeerWithoutTheExtensionIsServedAsBefore) {
    ann_ = JoinKeeping("Ann");
    bob_ = Join("Bob");
    const auto [annToken, bobToken] = PairKeeping(*ann_, *bob_);
    EXPECT_FALSE(annToken.empty());
    EXPECT_TRUE(bobToken.empty());
    // Whatever Ann sends reaches Bob as it always did, untouched.
    ann_->Send(Play("Bob", "M(1, 1)"));
    ann_->Send(Play("Bob ", "hello"));
    ASSERT_TRUE(bob_->Expect(Play("Bob", "M(1, 1)") + Play("Bob ", "hello")));
    // Bob's program learns nothing new: no seat, no keep, no digest answer.
    bob_->Send(Cmd("digest(1,0000000000000000)"));
    const std::string seen = Drain(*bob_);
    for (const char* word : {"seat(", "keep(", "resumed(", "C(board)"}) {
        EXPECT_EQ(seen.find(word), std::string::npos) << word;
    }
    // Bob's seat is not kept: his leaving ends the game at once.
    bob_.reset();
    EXPECT_TRUE(ann_->Expect(Cmd("end(Ann,Bob)")));
}

TEST_F(KeptGameTest, DigestThatDiffersGetsTheKeptBoard) {
    StartKeptGame();
    Board board;
    board.After("M(4, 5)");
    const std::string digest = board.After("M(4, 4)");
    ann_->Send(Play("Bob", "M(4, 5)") + Play("Bob", "M(4, 4)"));
    ASSERT_TRUE(bob_->Expect(Play("Bob", "M(4, 4)")));
    ann_->Send(Cmd("digest(1," + digest + ")"));
    EXPECT_EQ(Drain(*ann_).find("play("), std::string::npos) << "a matching digest is quiet";

    bob_->Send(Cmd("digest(1,00000000000000ff)"));
    ASSERT_TRUE(bob_->Expect(Play("Bob", "C(board)")));
    ASSERT_TRUE(bob_->Expect(Play("Bob", "P(12,1,3,4,4,4,5,1,1,3,3)")));
    ASSERT_TRUE(bob_->Expect(Play("Bob", "T(2)") + Play("Bob", "C(play)")));
    EXPECT_NE(server_->Log().find("position of Bob differs"), std::string::npos);
    // The board went to Bob alone.
    EXPECT_EQ(Drain(*ann_).find("C(board)"), std::string::npos);
}

// Forged digests must not turn a few bytes into whole boards.
TEST_F(KeptGameTest, RepeatedMismatchIsAnsweredOnceUntilAMoveIsMade) {
    StartKeptGame();
    const auto boardsAfter = [&](const std::string& digests) {
        bob_->Send(digests);
        const std::string seen = Drain(*bob_);
        std::size_t boards = 0;
        for (auto at = seen.find("C(board)"); at != std::string::npos;
             at = seen.find("C(board)", at + 1)) {
            ++boards;
        }
        return boards;
    };
    std::string forged;
    for (int i = 0; i < 20; ++i) {
        forged += Cmd("digest(1,00000000000000ff)");
    }
    EXPECT_EQ(boardsAfter(forged), 1u);
    EXPECT_EQ(boardsAfter(forged), 0u);
    ann_->Send(Play("Bob", "M(4, 5)") + Play("Bob", "M(4, 4)"));
    ASSERT_TRUE(bob_->Expect(Play("Bob", "M(4, 4)")));
    EXPECT_EQ(boardsAfter(forged), 1u);
}

// A board as Bob's program (Red) would send it after Ann's first move, with `records` put
// in front of its side to move, or instead of the piece record of the same slot.
std::string BoardFrom(const std::string& to, const std::vector<std::string>& records,
                      int16 side = kRed, const std::vector<int16>& jailed = {}) {
    Board board;
    board.After("M(4, 5)");
    board.After("M(4, 4)");
    for (const int16 slot : jailed) {
        board.engine.SendToJail(slot);
    }
    board.game.CurPlayer = side;
    std::vector<std::string> messages = BoardMessages(board.game);
    for (const std::string& record : records) {
        const std::string slot = record.substr(0, record.find(',') + 1);
        const auto same = std::find_if(messages.begin(), messages.end(),
                                       [&](auto& m) { return m.rfind(slot, 0) == 0; });
        if (record[0] == 'P' && same != messages.end()) {
            *same = record;
        } else {
            messages.insert(messages.end() - 2, record);
        }
    }
    std::string data;
    for (const std::string& message : messages) {
        data += Play(to, message);
    }
    return data;
}

TEST_F(KeptGameTest, ForgedBoardGoesNowhereAndItsSenderIsToldOnce) {
    const struct {
        std::vector<std::string> records;
        std::string line;
    } cases[] = {
        {{"P(13,1,3,4,4,6,5,1,1,3,3)"}, "two pieces stand on (4, 4)"},
        {{"P(13,1,3,0,9,6,5,1,1,3,3)"},
         "piece 13 stands on (0, 9), neither on the board nor in the jail"},
        {{"J(1,2,1,-3,-1,-3,-1,3,0,3,0)", "J(2,2,1,-4,-1,-4,-1,3,0,3,0)",
          "J(3,2,1,-5,-1,-5,-1,3,0,3,0)"},
         "its jail does not hold the captured pieces"},
        {{"S(12,1,1,4,4,4,5,8,1,8,1)"}, "it holds a record that changes what a piece is"},
    };
    StartKeptGame();
    ann_->Send(Play("Bob", "M(4, 5)") + Play("Bob", "M(4, 4)"));
    ASSERT_TRUE(bob_->Expect(Play("Bob", "M(4, 4)")));
    for (const auto& c : cases) {
        bob_->Send(BoardFrom("Ann", c.records));
        std::string before;
        ASSERT_TRUE(
            bob_->Expect(Cmd("sys(Your board was not passed on: " + c.line + ".)"), &before))
            << c.line;
        EXPECT_EQ(before.find("play("), std::string::npos) << before;
        // Bob's board is put back on the kept position.
        ASSERT_TRUE(bob_->Expect(Play("Bob", "P(12,1,3,4,4,4,5,1,1,3,3)")));
        ASSERT_TRUE(bob_->Expect(
            FreshBoardTail("Bob").replace(FreshBoardTail("Bob").find("T(1)"), 4, "T(2)")));
        EXPECT_EQ(Drain(*bob_).find("sys("), std::string::npos) << "one line";
        EXPECT_EQ(Drain(*ann_).find("play("), std::string::npos) << c.line;
    }
    // The game goes on where it was.
    bob_->Send(Play("Ann", "M(3, 4)"));
    EXPECT_TRUE(ann_->Expect(Play("Ann", "M(3, 4)")));
}

// Bob, Red, sends every Blue Officer in the jail and Blue to move: a legal position, which
// waits for Ann's answer; her click meanwhile goes nowhere.
void KeptGameTest::BobSendsAPositionOfHisOwn() {
    StartKeptGame();
    ann_->Send(Play("Bob", "M(4, 5)") + Play("Bob", "M(4, 4)"));
    ASSERT_TRUE(bob_->Expect(Play("Bob", "M(4, 4)")));
    bob_->Send(BoardFrom("Ann", {}, kBlue, {4, 5, 6, 7}));
    ASSERT_TRUE(bob_->Expect(Cmd("sys(Waiting for Ann to agree to play on from your board.)")));
    std::string before;
    ASSERT_TRUE(ann_->Expect(Cmd("loadask(Bob)"), &before));
    EXPECT_EQ(before.find("play("), std::string::npos);
    ann_->Send(Play("Bob", "M(4, 6)"));
}

TEST_F(KeptGameTest, PositionFromOneSideIsTakenWhenTheOpponentAgrees) {
    BobSendsAPositionOfHisOwn();
    ann_->Send(Cmd("loadanswer(1)"));
    std::string before;
    ASSERT_TRUE(ann_->Expect(Play("Ann", "C(board)"), &before));
    EXPECT_EQ(before.find("play("), std::string::npos) << "the click went nowhere";
    ASSERT_TRUE(ann_->Expect(Play("Ann", "J(4,1,2,-5,-6,5,6,2,0,2,0)")));
    ASSERT_TRUE(ann_->Expect(Play("Ann", "T(1)") + Play("Ann", "C(play)")));
    ASSERT_TRUE(bob_->Expect(Cmd("sys(Ann agreed to play on from your board.)"), &before));
    EXPECT_EQ(before.find("play("), std::string::npos);
    ann_->Send(Play("Bob", "M(4, 8)"));
    EXPECT_TRUE(bob_->Expect(Play("Bob", "M(4, 8)")));
    // An answer nobody asked for changes nothing.
    ann_->Send(Cmd("loadanswer(1)"));
    EXPECT_EQ(Drain(*ann_).find("play("), std::string::npos);
    EXPECT_EQ(Drain(*bob_).find("sys("), std::string::npos);
}

TEST_F(KeptGameTest, PositionFromOneSideIsDroppedWhenTheOpponentDoesNotAgree) {
    BobSendsAPositionOfHisOwn();
    ann_->Send(Cmd("loadanswer(0)"));
    ASSERT_TRUE(bob_->Expect(
        Cmd("sys(Ann did not agree to play on from your board; the game goes on as it was.)")));
    ASSERT_TRUE(bob_->Expect(Play("Bob", "C(board)")));
    ASSERT_TRUE(bob_->Expect(Play("Bob", "T(2)") + Play("Bob", "C(play)")));
    EXPECT_EQ(Drain(*ann_).find("play("), std::string::npos);
    bob_->Send(Play("Ann", "M(3, 4)"));
    EXPECT_TRUE(ann_->Expect(Play("Ann", "M(3, 4)")));
}

TEST_F(KeptGameTest, PositionFromOneSideGoesBackWhenTheOpponentLeavesBeforeAnswering) {
    BobSendsAPositionOfHisOwn();
    ann_.reset();
    ASSERT_TRUE(bob_->Expect(Cmd("sys(Ann lost the connection")));
    ASSERT_TRUE(bob_->Expect(Cmd("sys(Your board was not passed on: Ann left before answering.)")));
    ASSERT_TRUE(bob_->Expect(Play("Bob", "C(board)")));
    ASSERT_TRUE(bob_->Expect(Play("Bob", "T(2)") + Play("Bob", "C(play)")));
}

// Programs of the first version cannot answer the question, and original programs know
// nothing of kept games: their boards pass as they always did.
TEST_F(KeptGameTest, FirstVersionAndOriginalPeersGetBoardsAsTheyAlwaysDid) {
    for (const int version : {1, 0}) {
        const std::string a = "Ann" + std::to_string(version);
        const std::string b = "Bob" + std::to_string(version);
        auto ann = JoinKeeping(a);
        auto bob = std::make_unique<TestClient>(server_->Port());
        ASSERT_TRUE(bob->Expect(Cmd("update(2.6.4)")));
        ASSERT_EQ(version ? bob->JoinKeeping(b, {}, version) : bob->Join(b), b);
        PairKeeping(*ann, *bob);
        bob->Send(BoardFrom(a, {"S(12,1,1,4,4,4,5,8,1,8,1)"}, kBlue, {4, 5, 6, 7}));
        ASSERT_TRUE(ann->Expect(Play(a, "S(12,1,1,4,4,4,5,8,1,8,1)"))) << version;
        ASSERT_TRUE(ann->Expect(Play(a, "C(play)"))) << version;
        const std::string seen = Drain(*ann) + Drain(*bob);
        EXPECT_EQ(seen.find("loadask"), std::string::npos) << version;
        EXPECT_EQ(seen.find("sys("), std::string::npos) << version;
    }
}

TEST_F(KeptGameTest, DroppedSeatComesBackToTheSamePoint) {
    StartKeptGame();
    ann_->Send(Play("Bob", "M(4, 5)"));
    ASSERT_TRUE(bob_->Expect(Play("Bob", "M(4, 5)")));
    ann_.reset();
    ASSERT_TRUE(bob_->Expect(Cmd("sys(Ann lost the connection; waiting up to 2 seconds.)")));
    // Bob cannot move for Ann meanwhile.
    bob_->Send(Play("Ann", "M(3, 4)"));
    Drain(*bob_);
    EXPECT_NE(server_->Log().find("game data from Bob not relayed: out of turn"),
              std::string::npos);

    auto back = std::make_unique<TestClient>(server_->Port());
    ASSERT_TRUE(back->Expect(Cmd("update(2.6.4)")));
    ASSERT_EQ(back->JoinKeeping("Ann", annToken_), "Ann");
    std::string greeting;
    ASSERT_TRUE(back->Expect(Play("Ann", "C(board)"), &greeting));
    EXPECT_NE(greeting.find(Cmd("resumed(Bob)")), std::string::npos);
    const std::string newToken = TokenIn(greeting);
    EXPECT_EQ(newToken.size(), 32u);
    EXPECT_NE(newToken, annToken_);
    // The picked Pawn is picked again after the board, and both hear of the return; Bob's
    // board is the kept one and is left alone.
    ASSERT_TRUE(
        back->Expect(FreshBoardTail("Ann") + Play("Ann", "M(4, 5)") + Cmd("sys(Ann is back.)")));
    std::string atBob;
    ASSERT_TRUE(bob_->Expect(Cmd("sys(Ann is back.)"), &atBob));
    EXPECT_EQ(atBob.find("play("), std::string::npos) << atBob;
    // Play goes on where it stopped.
    back->Send(Play("Bob", "M(4, 4)"));
    ASSERT_TRUE(bob_->Expect(Play("Bob", "M(4, 4)")));

    // The old token is spent: presenting it again is the greeting of a new user, who may not
    // have the name.
    TestClient thief(server_->Port());
    ASSERT_TRUE(thief.Expect(Cmd("update(2.6.4)")));
    const std::string name = thief.JoinKeeping("Ann", annToken_);
    EXPECT_NE(name, "Ann");
    bob_->Send(Play("Ann", "M(3, 4)"));
    ASSERT_TRUE(back->Expect(Play("Ann", "M(3, 4)")));
    EXPECT_EQ(thief.Sync().find("play("), std::string::npos);
}

// The program greets with resume and then nick; the lobby window writes every nickname
// notice into the transcript, so the greeting must bring one, whether the seat comes back
// or not.
TEST_F(KeptGameTest, ResumeGreetingIsAnsweredWithOneNicknameNotice) {
    StartKeptGame();
    ann_.reset();
    ASSERT_TRUE(bob_->Expect(Cmd("sys(Ann lost the connection")));
    const struct {
        const char* token;
        const char* expectedNick;
    } cases[] = {{"00000000000000000000000000000000", "Ann1"}, {"", "Ann"}};
    for (const auto& c : cases) {
        const std::string token = *c.token != '\0' ? c.token : annToken_;
        TestClient back(server_->Port());
        ASSERT_TRUE(back.Expect(Cmd("update(2.6.4)")));
        ASSERT_EQ(back.JoinKeeping("Ann", token), c.expectedNick);
        // Sync's own nick, for the same name, is answered; nothing else may answer.
        const std::string rest = back.Sync() + back.TakeInput(200ms);
        EXPECT_EQ(rest.find("nickname set to"), std::string::npos) << c.expectedNick << rest;
    }
}

TEST_F(KeptGameTest, TokenTakesTheSeatFromAConnectionThatHasNotDroppedYet) {
    StartKeptGame();
    // The old connection looks alive to the server (a half-open link), and is replaced.
    TestClient back(server_->Port());
    ASSERT_TRUE(back.Expect(Cmd("update(2.6.4)")));
    ASSERT_EQ(back.JoinKeeping("Ann", annToken_), "Ann");
    ASSERT_TRUE(back.Expect(Cmd("resumed(Bob)")));
    EXPECT_TRUE(ann_->ExpectClosed());
    ASSERT_TRUE(bob_->Expect(Cmd("sys(Ann is back.)")));
    back.Send(Play("Bob", "M(4, 5)"));
    ASSERT_TRUE(bob_->Expect(Play("Bob", "M(4, 5)")));
}

TEST_F(KeptGameTest, AbsentSeatRefusesInvitationsAndTheirAnswersComeWhenItGoes) {
    StartKeptGame();
    auto carl = JoinKeeping("Carl");
    ann_.reset();
    ASSERT_TRUE(bob_->Expect(Cmd("sys(Ann lost the connection")));
    carl->Send(Cmd("invite(Ann,Carl)"));
    EXPECT_TRUE(carl->Expect(Cmd("refuse(Carl, [Auto] Ann is in a game already.)")));
}

TEST_F(KeptGameTest, WrongTokenTakesNoSeat) {
    StartKeptGame();
    ann_.reset();
    ASSERT_TRUE(bob_->Expect(Cmd("sys(Ann lost the connection")));
    const std::string wrong(32, '0');
    TestClient other(server_->Port());
    ASSERT_TRUE(other.Expect(Cmd("update(2.6.4)")));
    std::string before;
    const std::string name = other.JoinKeeping("Ann", wrong);
    EXPECT_NE(name, "Ann");
    EXPECT_NE(name, "");
    const std::string seen = other.Sync();
    EXPECT_EQ(seen.find("C(board)"), std::string::npos);
    EXPECT_EQ(Drain(*bob_).find("is back"), std::string::npos);
    // The real program still gets its seat back.
    TestClient back(server_->Port());
    ASSERT_TRUE(back.Expect(Cmd("update(2.6.4)")));
    EXPECT_EQ(back.JoinKeeping("Ann", annToken_), "Ann");
    EXPECT_TRUE(bob_->Expect(Cmd("sys(Ann is back.)")));
}

// A guess is answered to its connection alone: nobody in the lobby hears of it, and the
// program's own nick that follows names it as any greeting does.
TEST_F(KeptGameTest, FailedResumeNamesNobody) {
    StartKeptGame();
    auto carl = JoinKeeping("Carl");
    ann_.reset();
    ASSERT_TRUE(bob_->Expect(Cmd("sys(Ann lost the connection")));
    for (int i = 0; i < 3; ++i) {
        TestClient guess(server_->Port());
        ASSERT_TRUE(guess.Expect(Cmd("update(2.6.4)")));
        guess.Send(Cmd("clientver(2.6.4)") + Cmd("keep(2)") +
                   Cmd("resume(Ann," + std::string(32, '0' + i) + ")"));
        std::string before;
        ASSERT_TRUE(guess.Expect(Cmd("resumed()"), &before));
        const std::string rest = guess.TakeInput(100ms);
        EXPECT_EQ(rest.find("nickname set to"), std::string::npos) << rest;
    }
    const std::string seen = Drain(*carl) + Drain(*bob_);
    EXPECT_EQ(seen.find("addnick("), std::string::npos) << seen;
    EXPECT_EQ(seen.find("removenick("), std::string::npos) << seen;
}

// A version 1 program writes the sys line and then its own Break line.
TEST_F(KeptGameTest, WaitRunsOutForAVersion1ProgramWithTheSysLineAndTheEnd) {
    StartKeptGame(1);
    bob_.reset();
    ASSERT_TRUE(ann_->Expect(Cmd("sys(Bob lost the connection; waiting up to 2 seconds.)")));
    ASSERT_TRUE(
        ann_->Expect(Cmd("sys(Bob did not come back; the game is over.)") + Cmd("end(Ann,Bob)")));
    ASSERT_TRUE(ann_->Expect(Cmd("removenick(Bob)")));
}

// Version 2 gets the reason in the end command and writes that one line alone.
TEST_F(KeptGameTest, WaitRunsOutAndTheGameEndsAsABreakDoes) {
    StartKeptGame();
    bob_.reset();
    ASSERT_TRUE(ann_->Expect(Cmd("sys(Bob lost the connection; waiting up to 2 seconds.)")));
    std::string before;
    ASSERT_TRUE(
        ann_->Expect(Cmd("end(Ann,Bob,Bob did not come back; the game is over.)"), &before));
    EXPECT_EQ(before.find("sys("), std::string::npos) << before;
    ASSERT_TRUE(ann_->Expect(Cmd("removenick(Bob)")));
    // Too late: the token is worth nothing now, and the name is free.
    TestClient late(server_->Port());
    ASSERT_TRUE(late.Expect(Cmd("update(2.6.4)")));
    EXPECT_EQ(late.JoinKeeping("Bob", bobToken_), "Bob");
    EXPECT_EQ(late.Sync().find("C(board)"), std::string::npos);
}

// A program that dropped and gave up coming back says so with leave; the game ends at once
// as after a Break, instead of the opponent waiting for a seat nobody will take back.
struct LeaveCase {
    const char* Name;
    bool RightToken;
    int Version;
    bool OldConnectionOpen;
    bool Ends;
};

void PrintTo(const LeaveCase& c, std::ostream* os) {
    *os << c.Name;
}

class SeatGivenUp : public KeptGameTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(SeatGivenUp, EndsTheGameAtOnceOnlyForTheSeatsOwnProgram) {
    const LeaveCase& c = GetParam();
    StartKeptGame();
    if (!c.OldConnectionOpen) {
        ann_.reset();
        ASSERT_TRUE(bob_->Expect(Cmd("sys(Ann lost the connection")));
    }
    TestClient leaving(server_->Port());
    ASSERT_TRUE(leaving.Expect(Cmd("update(2.6.4)")));
    leaving.Send(Cmd("clientver(2.6.4)") + Cmd("keep(" + std::to_string(c.Version) + ")") +
                 Cmd("leave(Ann," + (c.RightToken ? annToken_ : std::string(32, '0')) + ")"));
    if (!c.Ends) {
        // Handled in order: once the name is answered, the leave has been too.
        EXPECT_EQ(leaving.Rename("Carl"), "Carl");
        EXPECT_EQ(Drain(*bob_).find("end("), std::string::npos);
        return;
    }
    std::string before;
    ASSERT_TRUE(bob_->Expect(Cmd("end(Bob,Ann)"), &before));
    EXPECT_EQ(before.find("sys("), std::string::npos) << before;
    ASSERT_TRUE(bob_->Expect(Cmd("removenick(Ann)")));
    if (c.OldConnectionOpen) {
        EXPECT_TRUE(ann_->ExpectClosed());
    }
    // Bob is back in the lobby, and the name is free.
    bob_->Send(Play("Ann", "M(3, 4)"));
    EXPECT_EQ(Drain(*bob_).find("play("), std::string::npos);
    TestClient again(server_->Port());
    ASSERT_TRUE(again.Expect(Cmd("update(2.6.4)")));
    EXPECT_EQ(again.JoinKeeping("Ann"), "Ann");
    // The connection that only came to say so was named to nobody.
    EXPECT_EQ(leaving.TakeInput(100ms).find("nickname set to"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(KeptGameTest, SeatGivenUp,
                         ::testing::Values(LeaveCase{"AfterTheDrop", true, 2, false, true},
                                           LeaveCase{"BeforeTheDropIsNoticed", true, 2, true, true},
                                           LeaveCase{"WrongToken", false, 2, false, false},
                                           LeaveCase{"VersionOneProgram", true, 1, false, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(KeptGameTest, BothSeatsDropAndComeBack) {
    StartKeptGame();
    ann_->Send(Play("Bob", "M(4, 5)") + Play("Bob", "M(4, 4)"));
    ASSERT_TRUE(bob_->Expect(Play("Bob", "M(4, 4)")));
    ann_.reset();
    ASSERT_TRUE(bob_->Expect(Cmd("sys(Ann lost the connection")));
    bob_.reset();

    TestClient bob(server_->Port());
    ASSERT_TRUE(bob.Expect(Cmd("update(2.6.4)")));
    ASSERT_EQ(bob.JoinKeeping("Bob", bobToken_), "Bob");
    ASSERT_TRUE(bob.Expect(Cmd("resumed(Ann)")));
    ASSERT_TRUE(
        bob.Expect(Play("Bob", "T(2)") + Play("Bob", "C(play)") + Cmd("sys(Bob is back.)")));
    // Ann is still away: Bob's pick waits for her.
    bob.Send(Play("Ann", "M(3, 4)"));
    TestClient ann(server_->Port());
    ASSERT_TRUE(ann.Expect(Cmd("update(2.6.4)")));
    ASSERT_EQ(ann.JoinKeeping("Ann", annToken_), "Ann");
    ASSERT_TRUE(ann.Expect(Play("Ann", "T(2)") + Play("Ann", "C(play)") + Play("Ann", "M(3, 4)") +
                           Cmd("sys(Ann is back.)")));
    ASSERT_TRUE(bob.Expect(Cmd("sys(Ann is back.)")));
    bob.Send(Play("Ann", "M(3, 5)"));
    ASSERT_TRUE(ann.Expect(Play("Ann", "M(3, 5)")));
}

// Both connections drop after Ann's pick; whichever program comes back first, each gets the
// position and the pick once, and the place that follows is the same move on both boards.
class BothDropMidMoveTest : public KeptGameTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BothDropMidMoveTest, ThePickIsInEffectOnceOnEachBoard) {
    const bool annFirst = GetParam();
    StartKeptGame();
    ann_->Send(Play("Bob", "M(4, 5)"));
    ASSERT_TRUE(bob_->Expect(Play("Bob", "M(4, 5)")));
    ann_.reset();
    ASSERT_TRUE(bob_->Expect(Cmd("sys(Ann lost the connection")));
    bob_.reset();

    const std::string first = annFirst ? "Ann" : "Bob";
    const std::string second = annFirst ? "Bob" : "Ann";
    const auto token = [&](const std::string& nick) {
        return nick == "Ann" ? annToken_ : bobToken_;
    };
    std::unique_ptr<TestClient> early = Back(first, token(first));
    ASSERT_TRUE(early->Expect(FreshBoardTail(first) + Play(first, "M(4, 5)") +
                              Cmd("sys(" + first + " is back.)")));
    std::unique_ptr<TestClient> late = Back(second, token(second));
    ASSERT_TRUE(late->Expect(FreshBoardTail(second) + Play(second, "M(4, 5)") +
                             Cmd("sys(" + second + " is back.)")));
    std::string between;
    ASSERT_TRUE(early->Expect(Cmd("sys(" + second + " is back.)"), &between));
    EXPECT_EQ(between.find("play("), std::string::npos) << between;

    TestClient& ann = annFirst ? *early : *late;
    TestClient& bob = annFirst ? *late : *early;
    ann.Send(Play("Bob", "M(4, 4)"));
    ASSERT_TRUE(bob.Expect(Play("Bob", "M(4, 4)")));
    Board board;
    board.After("M(4, 5)");
    ann.Send(Cmd("digest(1," + board.After("M(4, 4)") + ")"));
    EXPECT_EQ(Drain(ann).find("C(board)"), std::string::npos) << "the move counts from the board";
}

INSTANTIATE_TEST_SUITE_P(WhoComesBackFirst, BothDropMidMoveTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Ann" : "Bob"; });

// Bob moves while Ann is away: his move stands, and Ann gets the position she left and
// then his move, as if she had never gone.
TEST_F(KeptGameTest, MoveOfTheWaitingPlayerStandsAndReachesTheSeatWhenItComesBack) {
    StartKeptGame();
    ann_->Send(Play("Bob", "M(4, 5)") + Play("Bob", "M(4, 4)"));
    ASSERT_TRUE(bob_->Expect(Play("Bob", "M(4, 4)")));
    ann_.reset();
    ASSERT_TRUE(bob_->Expect(Cmd("sys(Ann lost the connection")));
    bob_->Send(Play("Ann", "M(3, 4)") + Play("Ann", "M(3, 5)"));
    Drain(*bob_);

    std::unique_ptr<TestClient> ann = Back("Ann", annToken_);
    ASSERT_TRUE(ann->Expect(Play("Ann", "T(2)") + Play("Ann", "C(play)") + Play("Ann", "M(3, 4)") +
                            Play("Ann", "M(3, 5)") + Cmd("sys(Ann is back.)")));
    std::string before;
    ASSERT_TRUE(bob_->Expect(Cmd("sys(Ann is back.)"), &before));
    EXPECT_EQ(before.find("play("), std::string::npos) << "Bob's board is not put back";
    // Ann's program counts Bob's move from the board it got.
    Board board;
    for (const char* click : {"M(4, 5)", "M(4, 4)", "M(3, 4)"}) {
        board.After(click);
    }
    ann->Send(Cmd("digest(1," + board.After("M(3, 5)") + ")"));
    EXPECT_EQ(Drain(*ann).find("C(board)"), std::string::npos);
    ann->Send(Play("Bob", "M(4, 4)"));
    EXPECT_TRUE(bob_->Expect(Play("Bob", "M(4, 4)")));
}

// Bob's program does not speak the extension and has a return to place when Ann's drops:
// nothing of her resume reaches it, whether it places the return while she is away or after.
class ReturnDueAtAnOriginalPeerTest : public KeptGameTest,
                                      public ::testing::WithParamInterface<bool> {};

TEST_P(ReturnDueAtAnOriginalPeerTest, ResumeSendsItNothing) {
    const bool returnWhileAway = GetParam();
    ann_ = JoinKeeping("Ann");
    bob_ = Join("Bob");
    annToken_ = PairKeeping(*ann_, *bob_).first;
    // A Red Pawn in the jail, a Blue Officer where a Red Pawn takes it.
    Board position;
    position.engine.SendToJail(21);
    position.engine.SetPiecePosition(4, ToFixed(4), ToFixed(4), 4, 4);
    for (const std::string& message : BoardMessages(position.game)) {
        ann_->Send(Play("Bob", message));
    }
    ann_->Send(Play("Bob", "M(3, 6)") + Play("Bob", "M(3, 5)"));
    ASSERT_TRUE(bob_->Expect(Play("Bob", "M(3, 5)")));
    bob_->Send(Play("Ann", "M(3, 4)") + Play("Ann", "M(4, 4)"));
    ASSERT_TRUE(ann_->Expect(Play("Ann", "M(4, 4)")));
    ann_.reset();
    ASSERT_TRUE(bob_->Expect(Cmd("sys(Ann lost the connection")));
    const std::string returned = "R(2,3,21,1)";
    if (returnWhileAway) {
        bob_->Send(Play("Ann", returned));
    }

    std::unique_ptr<TestClient> ann = Back("Ann", annToken_);
    ASSERT_TRUE(ann->Expect(Play("Ann", "T(2)") + Play("Ann", "C(play)") + Play("Ann", "A(4)")));
    std::string before;
    ASSERT_TRUE(bob_->Expect(Cmd("sys(Ann is back.)"), &before));
    EXPECT_EQ(before.find("play("), std::string::npos) << before;
    if (!returnWhileAway) {
        bob_->Send(Play("Ann", returned));
    }
    ASSERT_TRUE(ann->Expect(Play("Ann", returned)));
    ann->Send(Play("Bob", "M(3, 5)"));
    EXPECT_TRUE(bob_->Expect(Play("Bob", "M(3, 5)")));
}

INSTANTIATE_TEST_SUITE_P(WhenTheReturnIsPlaced, ReturnDueAtAnOriginalPeerTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WhileAway" : "After"; });

// The waiting player has ways out: Break ends the game at once, and a seat that keeps
// dropping ends it by itself.
class RepeatedDropsTest : public KeptGameTest {
protected:
    std::vector<std::string> ServerOptions() const override {
        return {"--resume-seconds", "2", "--resume-drops", "2"};
    }
};

TEST_F(RepeatedDropsTest, DropOverTheLimitEndsTheGameAndTheSeatIsGone) {
    StartKeptGame();
    std::string token = annToken_;
    for (int drop = 1; drop <= 2; ++drop) {
        ann_.reset();
        ASSERT_TRUE(bob_->Expect(Cmd("sys(Ann lost the connection; waiting up to 2 seconds.)")));
        ann_ = Back("Ann", token);
        std::string greeting;
        ASSERT_TRUE(ann_->Expect(Cmd("sys(Ann is back.)"), &greeting)) << drop;
        token = TokenIn(greeting);
        ASSERT_TRUE(bob_->Expect(Cmd("sys(Ann is back.)"))) << drop;
    }
    ann_.reset();
    std::string before;
    // One line for Bob's program, carried by the end, as after a wait that ran out.
    ASSERT_TRUE(bob_->Expect(
        Cmd("end(Bob,Ann,Ann lost the connection too often; the game is over.)"), &before));
    EXPECT_EQ(before.find("sys("), std::string::npos) << before;
    EXPECT_EQ(before.find("waiting"), std::string::npos) << before;
    TestClient late(server_->Port());
    late.KeepTranscript();
    ASSERT_TRUE(late.Expect(Cmd("update(2.6.4)")));
    EXPECT_EQ(late.JoinKeeping("Ann", token), "Ann");
    EXPECT_NE(late.Transcript().find(Cmd("resumed()")), std::string::npos);
}

TEST_F(KeptGameTest, WaitingPlayerMayEndTheGameWhileTheOtherIsAway) {
    StartKeptGame();
    ann_.reset();
    ASSERT_TRUE(bob_->Expect(Cmd("sys(Ann lost the connection")));
    bob_->Send(Cmd("end(Ann,Bob)"));
    ASSERT_TRUE(bob_->Expect(Cmd("changenick(Bob,Bob,0)")));
    TestClient late(server_->Port());
    late.KeepTranscript();
    ASSERT_TRUE(late.Expect(Cmd("update(2.6.4)")));
    EXPECT_EQ(late.JoinKeeping("Ann", annToken_), "Ann");
    late.Sync();
    EXPECT_NE(late.Transcript().find(Cmd("resumed()")), std::string::npos);
    EXPECT_EQ(late.Transcript().find("C(board)"), std::string::npos);
}

// Guessing tokens is limited per address: once an address has failed too often, its next
// tries are refused unseen, even one with the right token; other addresses are not held up.
class ResumeTriesTest : public KeptGameTest {
protected:
    std::vector<std::string> ServerOptions() const override { return {"--resume-seconds", "60"}; }
};

TEST_F(ResumeTriesTest, FailedResumesAreLimitedPerAddress) {
    StartKeptGame();
    ann_.reset();
    ASSERT_TRUE(bob_->Expect(Cmd("sys(Ann lost the connection")));
    const auto tryResume = [&](const char* from, const std::string& token) {
        TestClient client(server_->Port(), from);
        EXPECT_TRUE(client.Expect(Cmd("update(2.6.4)")));
        client.Send(Cmd("clientver(2.6.4)") + Cmd("keep(2)") + Cmd("resume(Ann," + token + ")"));
        EXPECT_TRUE(client.Expect(Cmd("resumed(")));
        std::string answer;
        EXPECT_TRUE(client.Expect(")", &answer));
        return answer;
    };
    const std::string wrong(32, 'f');
    int refused = 0;
    while (refused < 40 && tryResume("127.0.0.1", wrong).empty()) {
        ++refused;
        if (server_->Log().find("too many failed resumes from 127.0.0.1") != std::string::npos) {
            break;
        }
    }
    ASSERT_LT(refused, 40) << server_->Log();
    EXPECT_EQ(tryResume("127.0.0.1", annToken_), "");
    EXPECT_EQ(Drain(*bob_).find("is back"), std::string::npos);
    EXPECT_EQ(tryResume("127.0.0.2", annToken_), "Bob");
    EXPECT_TRUE(bob_->Expect(Cmd("sys(Ann is back.)")));
}

// A waiting seat counts against its address's cap as a connection does, with room for one
// more connection, the program coming back for a seat: dropping connections makes no room
// for new ones, and a program at the cap still gets its seat back.
class SeatCapsTest : public KeptGameTest {
protected:
    std::vector<std::string> ServerOptions() const override {
        return {"--resume-seconds", "60", "--max-per-address", "2"};
    }

    // Waits (at most 5 s) until the server's log holds `line`.
    ::testing::AssertionResult LogShows(const std::string& line) const {
        for (int i = 0; i < 500; ++i) {
            if (server_->Log().find(line) != std::string::npos) {
                return ::testing::AssertionSuccess();
            }
            std::this_thread::sleep_for(10ms);
        }
        return ::testing::AssertionFailure() << "no \"" << line << "\" in " << server_->Log();
    }
};

TEST_F(SeatCapsTest, WaitingSeatsCountAgainstTheirAddress) {
    StartKeptGame();
    ann_.reset();
    bob_.reset();
    ASSERT_TRUE(LogShows("seat of Ann waits"));
    ASSERT_TRUE(LogShows("seat of Bob waits"));

    TestClient ann(server_->Port());
    ASSERT_TRUE(ann.Expect(Cmd("update(2.6.4)")));
    TestClient overTheCap(server_->Port());
    EXPECT_TRUE(overTheCap.ExpectClosed());
    EXPECT_EQ(overTheCap.Pending(), "");

    ASSERT_EQ(ann.JoinKeeping("Ann", annToken_), "Ann");
    ASSERT_TRUE(ann.Expect(Cmd("resumed(Bob)")));
    TestClient bob(server_->Port());
    ASSERT_TRUE(bob.Expect(Cmd("update(2.6.4)")));
    ASSERT_EQ(bob.JoinKeeping("Bob", bobToken_), "Bob");
    ASSERT_TRUE(bob.Expect(Cmd("resumed(Ann)")));
    TestClient third(server_->Port());
    EXPECT_TRUE(third.ExpectClosed());
    // Another address has its own cap.
    TestClient other(server_->Port(), "127.0.0.2");
    EXPECT_TRUE(other.Expect(Cmd("update(2.6.4)")));
}

} // namespace
} // namespace dorvash::server::test
