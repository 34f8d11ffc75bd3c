// SPDX-License-Identifier: GPL-3.0-or-later
// One scripted lobby session, on one plain server and on three cluster nodes: every client
// of the cluster must get the same lines, in the same order, as it does on one server.
#include "LobbyNodes.h"
#include "ShortGame.h"

#include <algorithm>
#include <regex>
#include <utility>

namespace dorvash::server::test {
namespace {

using cluster::test::NatsCluster;

// Each client's transcript, in the order the clients joined.
using Transcripts = std::vector<std::pair<std::string, std::vector<std::string>>>;

class Script {
public:
    explicit Script(const LobbyNodes& lobby) : lobby_(lobby) {}

    enum class Keeping { No, Yes };
    TestClient& Join(int node, const std::string& nick, Keeping keeping = Keeping::No) {
        members_.push_back({nick, lobby_.Connect(node, true), {}});
        TestClient& client = *members_.back().Client;
        if (keeping == Keeping::Yes) {
            client.JoinKeeping(nick);
        } else {
            client.Join(nick);
        }
        Settle(client);
        return client;
    }

    // `actor` has sent something: once its own sync is answered the lobby has taken it, so
    // the syncs of everyone else come after it, and so does their share of its effect.
    void Settle(TestClient& actor) {
        actor.Sync();
        for (Member& member : members_) {
            if (member.Client && member.Client.get() != &actor) {
                member.Client->Sync();
            }
        }
    }

    // `client` closes its connection; `witness` sees it go before the others sync.
    void Leave(TestClient& client, TestClient& witness) {
        for (Member& member : members_) {
            if (member.Client.get() == &client) {
                member.Kept = member.Client->Transcript();
                member.Client.reset();
                EXPECT_TRUE(witness.Expect(Cmd("removenick(" + member.Label + ")")));
            }
        }
        Settle(witness);
    }

    // Each server makes resume tokens of its own: only their place is compared.
    Transcripts Results() const {
        static const std::regex token(R"(\{169\}seat\([^,]*,)");
        Transcripts all;
        for (const Member& member : members_) {
            std::vector<std::string> lines =
                TranscriptLines(member.Client ? member.Client->Transcript() : member.Kept);
            for (std::string& line : lines) {
                line = std::regex_replace(line, token, "{169}seat(TOKEN,");
            }
            all.emplace_back(member.Label, std::move(lines));
        }
        return all;
    }

private:
    struct Member {
        std::string Label;
        std::unique_ptr<TestClient> Client;
        std::string Kept;
    };
    const LobbyNodes& lobby_;
    std::vector<Member> members_;
};

// Six users on three nodes: joins, names taken in another case, renames, chat, a refused and
// an accepted invitation, a whole kept game with private chat and a click out of turn, its
// result, its end, and one user leaving.
Transcripts RunScript(const LobbyNodes& lobby) {
    Script s(lobby);
    TestClient& ann = s.Join(0, "Ann", Script::Keeping::Yes);
    TestClient& bob = s.Join(1, "Bob", Script::Keeping::Yes);
    TestClient& cleo = s.Join(2, "Cleo");
    TestClient& dan = s.Join(0, "Dan");
    TestClient& ann1 = s.Join(1, "ANN");
    EXPECT_EQ(ann1.Nick(), "ANN1");
    TestClient& eve = s.Join(2, "Eve");

    dan.Rename("Daniel");
    s.Settle(dan);
    EXPECT_EQ(eve.Rename("bob"), "bob1");
    s.Settle(eve);

    // The program sends a chat line without a line end.
    ann.Send("hello everyone");
    s.Settle(ann);
    cleo.Send("hi Ann, good luck\r\n");
    s.Settle(cleo);

    bob.Send(Cmd("invite(Cleo,Bob)"));
    s.Settle(bob);
    cleo.Send(Cmd("refuse(Bob, Cleo has turned down your invitation.)"));
    s.Settle(cleo);
    ann.Send(Cmd("invite(Bob,Ann)"));
    s.Settle(ann);
    bob.Send(Cmd("accept(Ann,Bob,Bob has accepted your invitation. Play may begin.)"));
    s.Settle(bob);

    std::string board;
    for (const std::string& message : ShortGameBoard()) {
        board += Play("Bob", message);
    }
    ann.Send(board);
    s.Settle(ann);
    int clicks = 0;
    for (const GameClick& click : kShortGameClicks) {
        TestClient& from = click.Seat == 0 ? ann : bob;
        from.Send(Play(click.Seat == 0 ? "Bob" : "Ann", click.Data));
        s.Settle(from);
        if (++clicks == 2) {
            // Red's turn: Blue's click on a Red Pawn is not relayed.
            ann.Send(Play("Bob", "M(6, 3)"));
            s.Settle(ann);
            bob.Send(Play("Ann", "X(nice move, Ann)"));
            s.Settle(bob);
            ann.Send(Play("Bob", "X(thanks)"));
            s.Settle(ann);
        }
    }
    ann.Send(kShortGameResult);
    s.Settle(ann);
    bob.Send(kShortGameResult);
    s.Settle(bob);
    ann.Send(Cmd("end(Bob,Ann)"));
    s.Settle(ann);

    s.Leave(cleo, dan);
    dan.Send(Cmd("sendnicks()"));
    s.Settle(dan);
    return s.Results();
}

std::size_t CountOf(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

const std::vector<std::string>& Of(const Transcripts& all, const std::string& label) {
    return std::find_if(all.begin(), all.end(), [&](auto& t) { return t.first == label; })->second;
}

TEST(ClusterLobbyScript, EveryClientGetsWhatItGetsFromOneServer) {
    const Transcripts one = RunScript(OneServer());
    // The script does what it says, on one server.
    const std::vector<std::string>& bob = Of(one, "Bob");
    EXPECT_EQ(CountOf(bob, "{169}play(Bob,M(2, 5))"), 1u);
    EXPECT_EQ(CountOf(bob, "{169}play(Bob,M(6, 3))"), 0u);
    EXPECT_EQ(CountOf(bob, "{169}play(Bob,X(thanks))"), 1u);
    EXPECT_EQ(CountOf(Of(one, "Ann"), "{169}play(Ann,M(6, 3))"), 1u);
    const std::vector<std::string>& dan = Of(one, "Dan");
    EXPECT_EQ(CountOf(dan, std::string("{169}sys(") + kShortGameResult + ")"), 1u);
    EXPECT_EQ(CountOf(dan, "Cleo: hi Ann, good luck\\r\\n"), 1u);
    const std::vector<std::string> lastList = {
        "{169}addnick(Ann,0)",  "{169}addnick(Bob,0)",  "{169}addnick(Daniel,0)",
        "{169}addnick(ANN1,0)", "{169}addnick(bob1,0)", "nickname set to Daniel\\r\\n"};
    ASSERT_GE(dan.size(), lastList.size());
    EXPECT_EQ(std::vector<std::string>(dan.end() - static_cast<std::ptrdiff_t>(lastList.size()),
                                       dan.end()),
              lastList);

    if (!NatsCluster::Available()) {
        GTEST_SKIP() << "nats-server is not installed (Debian package nats-server)";
    }
    ClusterLobby cluster;
    const Transcripts many = RunScript(cluster);
    ASSERT_EQ(many.size(), one.size());
    for (std::size_t i = 0; i < one.size(); ++i) {
        EXPECT_EQ(one[i].second, many[i].second) << "transcript of " << one[i].first << ", "
                                                 << TranscriptDiff(one[i].second, many[i].second);
    }
    if (HasFailure()) {
        ADD_FAILURE() << cluster.Logs();
    }
}

} // namespace
} // namespace dorvash::server::test
