// SPDX-License-Identifier: GPL-3.0-or-later
// Copies of the lobby fed from one log, in memory: what each client gets is what one
// server would send it, nodes that go quiet lose their users in every copy at the same
// point, and entries lost on the way are written again in order.
#include "MemoryCluster.h"

#include <gtest/gtest.h>

#include <regex>

namespace dorvash::cluster::test {
namespace {

const std::string kSep = "\xA9";

std::string Cmd(std::string_view text) {
    return kSep + std::string(text);
}

std::string Greeting(const std::string& nick, bool keeps) {
    return Cmd("clientver(2.6.4)") + (keeps ? Cmd("keep(1)") : "") + Cmd("nick(" + nick + ")") +
           Cmd("sendnicks()");
}

struct Client {
    int Node;
    ConnectionId Id;
};

// One step of a lobby session, done the same way to the cluster and to one lobby.
struct Step {
    enum class Kind { Connect, Send, Drop, Resume, Wait } What;
    Client Who{};
    std::string Bytes;
};

class ReplicatedLobbyTest : public ::testing::Test {
protected:
    // Carries out the steps one after the other, each read by every node before the next.
    void Run(const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            switch (step.What) {
            case Step::Kind::Connect:
                cluster_.Connect(step.Who.Node, step.Who.Id);
                one_.Connect(step.Who.Node, step.Who.Id);
                break;
            case Step::Kind::Send:
                cluster_.Send(step.Who.Node, step.Who.Id, step.Bytes);
                one_.Send(step.Who.Node, step.Who.Id, step.Bytes);
                break;
            case Step::Kind::Drop:
                cluster_.Drop(step.Who.Node, step.Who.Id);
                one_.Drop(step.Who.Node, step.Who.Id);
                break;
            case Step::Kind::Resume:
                // As many bytes as Bytes holds are still in the kernel.
                cluster_.Resume(step.Who.Node, step.Who.Id, step.Bytes.size());
                one_.Resume(step.Who.Node, step.Who.Id, step.Bytes.size());
                break;
            case Step::Kind::Wait:
                cluster_.Advance(std::chrono::seconds(5));
                one_.Advance(std::chrono::seconds(5));
                break;
            }
            cluster_.Settle();
        }
    }

    // Tokens aside, which are random on one server and drawn from the shared secret here.
    void ExpectSameAsOneLobby(const std::vector<Client>& clients) {
        const std::regex token("seat\\([0-9a-f]{32},");
        for (const Client& client : clients) {
            EXPECT_EQ(std::regex_replace(SentTo(client), token, "seat(TOKEN,"),
                      std::regex_replace(one_.Sent(client.Node, client.Id), token, "seat(TOKEN,"))
                << "client " << client.Id << " of node " << client.Node;
        }
    }

    std::string SentTo(const Client& client) {
        return cluster_.Server(client.Node).Sent[client.Id];
    }

    MemoryCluster cluster_{3};
    OneLobby one_;
};

const Client ann{0, 1}, bob{1, 1}, cid{2, 1}, dee{0, 2}, eve{1, 2}, fay{2, 2};

std::vector<Step> Session() {
    using K = Step::Kind;
    std::vector<Step> steps;
    for (const auto& [who, nick, keeps] : {std::tuple{ann, "Ann", false},
                                           {bob, "ANN", false},
                                           {cid, "Cid", false},
                                           {dee, "Dee", false},
                                           {eve, "Eve", true},
                                           {fay, "Fay", true}}) {
        steps.push_back({K::Connect, who, ""});
        steps.push_back({K::Send, who, Greeting(nick, keeps)});
    }
    const std::vector<Step> rest = {
        {K::Send, ann, "hello everyone\r\n"},
        {K::Send, cid, Cmd("nick(Cy)")},
        {K::Send, ann, Cmd("invite(Cy,Ann)")},
        {K::Send, cid, Cmd("refuse(Ann,not now, thanks)")},
        {K::Send, ann, Cmd("invite(Nobody,Ann)")},
        {K::Send, eve, Cmd("invite(fay,Eve)")},
        {K::Send, fay, Cmd("accept(Eve,Fay,gladly)")},
        {K::Send, eve, Cmd("play(Fay,M(4, 5))") + Cmd("play(Fay,M(4, 4))")},
        {K::Send, fay, Cmd("play(Eve,M(4, 4))")}, // out of turn: not relayed
        {K::Send, fay, Cmd("play(Eve,M(3, 4))") + Cmd("play(Eve,M(4, 4))")},
        {K::Send, eve, Cmd("digest(1,0000000000000000)")},
        {K::Send, dee, "a chat line" + std::string("\r\n") + Cmd("nick(Dee)")},
        // Over the command burst: the rest waits for the rate.
        {K::Send, ann,
         [] {
             std::string many;
             for (int i = 0; i < 250; ++i) {
                 many += Cmd("nick(Ann)");
             }
             return many;
         }()},
        {K::Wait, {}, ""},
        {K::Resume, ann, std::string(300, 'k')},
        {K::Send, fay, Cmd("end(Eve,Fay)")},
        {K::Drop, dee, ""},
        {K::Send, bob, Cmd("sendnicks()")},
    };
    steps.insert(steps.end(), rest.begin(), rest.end());
    return steps;
}

TEST_F(ReplicatedLobbyTest, EveryClientGetsWhatOneServerWouldSendIt) {
    Run(Session());
    ExpectSameAsOneLobby({ann, bob, cid, dee, eve, fay});
    // The session did what it was meant to: a numbered name, a game, a held burst.
    EXPECT_NE(SentTo(bob).find("nickname set to ANN1"), std::string::npos) << SentTo(bob);
    EXPECT_NE(SentTo(fay).find(Cmd("play(Fay,M(4, 5))")), std::string::npos) << SentTo(fay);
    EXPECT_EQ(SentTo(eve).find(Cmd("play(Eve,M(4, 4))") + Cmd("play(Eve,M(3, 4))")),
              std::string::npos);
    EXPECT_EQ(cluster_.Server(ann.Node).Held.count(ann.Id), 1u);
    EXPECT_EQ(cluster_.Server(bob.Node).Held.count(bob.Id), 0u);
}

TEST_F(ReplicatedLobbyTest, LostEntriesAreWrittenAgainAndAppliedInOrder) {
    using K = Step::Kind;
    Run({{K::Connect, ann, ""}, {K::Send, ann, Greeting("Ann", false)}});
    // Bob's connection never reaches the log; his greeting finds it missing, and both are
    // written again, in order.
    cluster_.LoseNextOf(bob.Node);
    Run({{K::Connect, bob, ""}, {K::Send, bob, Greeting("Bob", false)}});
    // A last entry lost has nothing behind it: the heartbeat writes it again.
    cluster_.LoseNextOf(bob.Node);
    Run({{K::Send, bob, "hi\r\n"}});
    EXPECT_EQ(SentTo(ann).find("Bob: hi"), std::string::npos);
    Run({{K::Wait, {}, ""}});
    cluster_.Beat(bob.Node);
    cluster_.Settle();
    // Entries only slow to come back are written twice; the copies are skipped.
    cluster_.CutOff(bob.Node);
    Run({{K::Send, bob, "again\r\n"}, {K::Wait, {}, ""}});
    cluster_.Beat(bob.Node);
    cluster_.LetBack(bob.Node);
    cluster_.Settle();
    Run({{K::Send, ann, Cmd("sendnicks()")}});
    ExpectSameAsOneLobby({ann, bob});
    EXPECT_NE(SentTo(ann).find("Bob: hi\r\nBob: again\r\n" + Cmd("addnick(Ann,0)") +
                               Cmd("addnick(Bob,0)")),
              std::string::npos)
        << SentTo(ann);
}

TEST_F(ReplicatedLobbyTest, QuietNodeLosesItsUsersInEveryCopyAfterTheMissedBeats) {
    Run({{Step::Kind::Connect, ann, ""},
         {Step::Kind::Send, ann, Greeting("Ann", false)},
         {Step::Kind::Connect, bob, ""},
         {Step::Kind::Send, bob, Greeting("Bob", false)},
         {Step::Kind::Connect, cid, ""},
         {Step::Kind::Send, cid, Greeting("Cid", false)}});
    for (int node = 0; node < 3; ++node) {
        cluster_.Beat(node);
    }
    // Node 2 is cut off: it still writes nothing the others get, and reads nothing.
    cluster_.CutOff(2);
    for (int beat = 1; beat < kMissedBeats; ++beat) {
        cluster_.Beat(0);
        cluster_.Settle();
    }
    EXPECT_EQ(SentTo(ann).find(Cmd("removenick(Cid)")), std::string::npos);
    EXPECT_FALSE(cluster_.Copy(0).IsLost(cluster_.Name(2)));
    // Node 1's beats count too, but each other node's separately.
    cluster_.Beat(1);
    cluster_.Settle();
    EXPECT_FALSE(cluster_.Copy(0).IsLost(cluster_.Name(2)));
    cluster_.Beat(0);
    cluster_.Settle();
    EXPECT_TRUE(cluster_.Copy(0).IsLost(cluster_.Name(2)));
    EXPECT_TRUE(cluster_.Copy(1).IsLost(cluster_.Name(2)));
    EXPECT_NE(SentTo(ann).find(Cmd("removenick(Cid)")), std::string::npos);
    EXPECT_NE(SentTo(bob).find(Cmd("removenick(Cid)")), std::string::npos);
    EXPECT_TRUE(cluster_.Server(2).Closed.empty());
    // Back, node 2 reads that it was taken for gone and lets its connection go; a new one
    // joins the lobby as it is.
    cluster_.LetBack(2);
    cluster_.Settle();
    EXPECT_EQ(cluster_.Server(2).Closed[cid.Id], "cut off from the cluster");
    cluster_.Beat(2);
    Run({{Step::Kind::Connect, fay, ""}, {Step::Kind::Send, fay, Greeting("Cid", false)}});
    EXPECT_FALSE(cluster_.Copy(0).IsLost(cluster_.Name(2)));
    EXPECT_NE(SentTo(fay).find("nickname set to Cid\r\n" + Cmd("addnick(Ann,0)") +
                               Cmd("addnick(Bob,0)") + Cmd("addnick(Cid,0)")),
              std::string::npos)
        << SentTo(fay);
    EXPECT_NE(SentTo(ann).find(Cmd("addnick(Cid,0)"), SentTo(ann).find("removenick(Cid)")),
              std::string::npos);
}

TEST_F(ReplicatedLobbyTest, PauseOfTheWholeLogLosesNobody) {
    Run({{Step::Kind::Connect, ann, ""}, {Step::Kind::Send, ann, Greeting("Ann", false)}});
    // Node 1's beats held back by NATS while it reconnected, let go at once, count once.
    for (int beat = 0; beat < 2 * kMissedBeats; ++beat) {
        cluster_.Beat(1, std::chrono::milliseconds(10));
    }
    cluster_.Settle();
    EXPECT_FALSE(cluster_.Copy(1).IsLost(cluster_.Name(0)));
    // After a stall every node's beats come again, interleaved: none is ever kMissedBeats
    // behind another.
    cluster_.Advance(std::chrono::seconds(30));
    for (int round = 0; round < 5; ++round) {
        for (int node : {1, 2, 0}) {
            cluster_.Beat(node);
        }
        cluster_.Settle();
    }
    for (int node = 0; node < 3; ++node) {
        EXPECT_FALSE(cluster_.Copy(1).IsLost(cluster_.Name(node)));
    }
    EXPECT_EQ(SentTo(ann).find("removenick"), std::string::npos);
}

TEST_F(ReplicatedLobbyTest, SeatOfAGoneNodeComesBackOnAnotherWithItsToken) {
    Run({{Step::Kind::Connect, eve, ""},
         {Step::Kind::Send, eve, Greeting("Eve", true)},
         {Step::Kind::Connect, fay, ""},
         {Step::Kind::Send, fay, Greeting("Fay", true)},
         {Step::Kind::Send, eve, Cmd("invite(Fay,Eve)")},
         {Step::Kind::Send, fay, Cmd("accept(Eve,Fay,ok)")},
         {Step::Kind::Send, eve, Cmd("play(Fay,M(4, 5))") + Cmd("play(Fay,M(4, 4))")}});
    const std::regex seat(kSep + "seat\\(([0-9a-f]{32}),120\\)");
    std::smatch found;
    const std::string toFay = SentTo(fay);
    ASSERT_TRUE(std::regex_search(toFay, found, seat)) << toFay;
    const std::string token = found[1];
    const std::string toEve = SentTo(eve);
    ASSERT_TRUE(std::regex_search(toEve, found, seat)) << toEve;
    EXPECT_NE(found[1], token);
    // Fay's node goes quiet; her seat waits, and she comes back through node 0.
    cluster_.CutOff(2);
    for (int beat = 0; beat < kMissedBeats; ++beat) {
        cluster_.Beat(1);
        cluster_.Beat(0);
        cluster_.Settle();
    }
    EXPECT_NE(SentTo(eve).find(Cmd("sys(Fay lost the connection; waiting up to 120 seconds.)")),
              std::string::npos);
    const Client back{0, 7};
    Run({{Step::Kind::Connect, back, ""},
         {Step::Kind::Send, back,
          Cmd("clientver(2.6.4)") + Cmd("keep(1)") + Cmd("resume(Fay," + token + ")") +
              Cmd("nick(Fay)")}});
    const std::string resumed = SentTo(back);
    EXPECT_NE(resumed.find(Cmd("resumed(Eve)")), std::string::npos) << resumed;
    EXPECT_EQ(resumed.find("nickname set to"), std::string::npos) << resumed;
    EXPECT_NE(resumed.find(Cmd("sys(Fay is back.)")), std::string::npos);
    // The kept game went on from where it was: it is Red's (Fay's) turn.
    Run({{Step::Kind::Send, back, Cmd("play(Eve,M(3, 4))") + Cmd("play(Eve,M(4, 4))")}});
    EXPECT_NE(SentTo(eve).find(Cmd("play(Eve,M(3, 4))") + Cmd("play(Eve,M(4, 4))")),
              std::string::npos);
}

TEST_F(ReplicatedLobbyTest, MarkHoldsOnlyInAnEmptyLobbyAndACopyStartsFromIt) {
    using K = Step::Kind;
    Run({{K::Connect, ann, ""},
         {K::Send, ann, Greeting("Ann", false)},
         {K::Connect, bob, ""},
         {K::Send, bob, Greeting("Bob", false)}});
    cluster_.Write(0, cluster_.Copy(0).MarkEntry());
    cluster_.Settle();
    EXPECT_TRUE(cluster_.MarksHeld(1).empty()) << "users are there";
    Run({{K::Drop, ann, ""}, {K::Drop, bob, ""}});
    // Made before Cid came and went, it arrives after: untrue.
    const std::string early = cluster_.Copy(2).MarkEntry();
    Run({{K::Connect, cid, ""}, {K::Drop, cid, ""}});
    cluster_.Write(2, early);
    cluster_.Settle();
    EXPECT_TRUE(cluster_.MarksHeld(1).empty()) << "counts have moved on";
    cluster_.Write(2, cluster_.Copy(2).MarkEntry());
    cluster_.Settle();
    for (int node = 0; node < 3; ++node) {
        EXPECT_EQ(cluster_.MarksHeld(node).size(), 1u) << "node " << node;
    }
    const std::uint64_t mark = cluster_.MarksHeld(0).front();
    // A node that reads from the mark on knows how far each writer had got: the next
    // entries of the others are neither missing nor seen before to it.
    const int late = cluster_.AddNode(mark);
    const Client dee{late, 1};
    Run({{K::Connect, eve, ""},
         {K::Send, eve, Greeting("Eve", false)},
         {K::Connect, dee, ""},
         {K::Send, dee, Greeting("Dee", false)}});
    EXPECT_NE(
        SentTo(dee).find("nickname set to Dee\r\n" + Cmd("addnick(Eve,0)") + Cmd("addnick(Dee,0)")),
        std::string::npos)
        << SentTo(dee);
    EXPECT_NE(SentTo(eve).find(Cmd("addnick(Dee,0)")), std::string::npos) << SentTo(eve);
    EXPECT_EQ(cluster_.MarksHeld(late), std::vector<std::uint64_t>{mark});
}

TEST(LogEntryTest, EveryKindReadsBackAsWritten) {
    using K = LogEntry::Kind;
    const LogEntry entries[] = {
        {K::Connected, "one/ab12", 1, 7, "192.0.2.1"},
        {K::Received, "one/ab12", 2, 7, std::string("a|b\r\n\xA9nick(x)\0\xFF", 16)},
        {K::Resumed, "two/cd", 3, 9, "4096"},
        {K::CaughtUp, "two/cd", 4, 9, ""},
        {K::Disconnected, "two/cd", 18446744073709551615u, 9, ""},
        {K::Expire, "n", 5, 0, ""},
        {K::Beat, "n", 0, 0, ""},
        {K::Mark, "n", 0, 0, "a/1=3;b/2=18446744073709551615"},
    };
    for (const LogEntry& entry : entries) {
        EXPECT_EQ(DecodeEntry(EncodeEntry(entry)), entry) << EncodeEntry(entry);
    }
}

TEST(LogEntryTest, MalformedEntriesAreNone) {
    for (const char* text : {"", "r", "r|n|1|2", "q|n|1|2|", "rr|n|1|2|", "r||1|2|x", "r|n|-1|2|",
                             "r|n|1|x|", "r|n||2|", "r|n|18446744073709551616|2|"}) {
        EXPECT_FALSE(DecodeEntry(text)) << text;
    }
}

TEST(LogEntryTest, MarkCountsReadBackAndMalformedOnesAreNone) {
    const std::map<std::string, std::uint64_t> counts = {{"a/1", 3}, {"b=c/2", 0}};
    EXPECT_EQ(DecodeCounts(EncodeCounts(counts)), counts);
    EXPECT_EQ(DecodeCounts(""), (std::map<std::string, std::uint64_t>{}));
    for (const char* text : {"a", "=3", "a=x", "a=1;a=2", "a=1;;b=2", "a=-1"}) {
        EXPECT_FALSE(DecodeCounts(text)) << text;
    }
}

TEST(DerivedTokenTest, SameInputsSameTokenAndAnyChangeAnother) {
    const std::string token = DerivedToken("secret", 42, 0);
    EXPECT_TRUE(std::regex_match(token, std::regex("[0-9a-f]{32}"))) << token;
    EXPECT_EQ(DerivedToken("secret", 42, 0), token);
    EXPECT_NE(DerivedToken("secret", 42, 1), token);
    EXPECT_NE(DerivedToken("secret", 43, 0), token);
    EXPECT_NE(DerivedToken("secreT", 42, 0), token);
}

} // namespace
} // namespace dorvash::cluster::test
