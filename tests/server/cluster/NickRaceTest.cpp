// SPDX-License-Identifier: GPL-3.0-or-later
// Pairs of clients on different nodes claim the same name at the same moment: each name is
// given once, whatever the case, and every client sees the same users list.
#include "LobbyNodes.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace dorvash::server::test {
namespace {

using cluster::test::NatsCluster;

std::string Folded(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

// The names of the addnick commands in `text`, in order.
std::vector<std::string> UsersIn(const std::string& text) {
    std::vector<std::string> users;
    for (const std::string& line : TranscriptLines(text)) {
        const std::string head = "{169}addnick(";
        if (line.rfind(head, 0) == 0) {
            users.push_back(line.substr(head.size(), line.rfind(',') - head.size()));
        }
    }
    return users;
}

// `given` is `wanted` followed by a number.
bool IsNumbered(const std::string& given, const std::string& wanted) {
    return given.size() > wanted.size() && given.compare(0, wanted.size(), wanted) == 0 &&
           std::all_of(given.begin() + static_cast<std::ptrdiff_t>(wanted.size()), given.end(),
                       [](unsigned char c) { return std::isdigit(c) != 0; });
}

void RaceForNames(const LobbyNodes& lobby) {
    constexpr int kPairs = 20;
    std::vector<std::unique_ptr<TestClient>> clients;
    std::vector<std::string> wanted;
    for (int pair = 0; pair < kPairs; ++pair) {
        // A letter, not a number: a numbered name must not be another pair's name.
        const char letter = static_cast<char>('A' + pair);
        // The two of a pair on different nodes, their names in another case.
        clients.push_back(lobby.Connect(pair % 3));
        wanted.push_back(std::string("Racer") + letter);
        clients.push_back(lobby.Connect((pair + 1) % 3));
        wanted.push_back(pair % 2 == 0 ? std::string("RACER") + letter
                                       : std::string("racer") + static_cast<char>('a' + pair));
    }
    // Every claim goes out before any answer is read.
    for (std::size_t i = 0; i < clients.size(); ++i) {
        clients[i]->Send(Cmd("clientver(2.6.4)") + Cmd("nick(" + wanted[i] + ")"));
    }
    std::vector<std::string> given(clients.size());
    for (std::size_t i = 0; i < clients.size(); ++i) {
        ASSERT_TRUE(clients[i]->Expect("nickname set to "));
        ASSERT_TRUE(clients[i]->Expect("\r\n", &given[i]));
        // The same name again is only confirmed; it lets Sync use the name.
        ASSERT_EQ(clients[i]->Rename(given[i]), given[i]);
    }
    for (int pair = 0; pair < kPairs; ++pair) {
        const std::size_t a = 2 * pair;
        const std::size_t b = a + 1;
        const bool aWon = given[a] == wanted[a];
        const bool bWon = given[b] == wanted[b];
        EXPECT_NE(aWon, bWon) << given[a] << " and " << given[b];
        EXPECT_TRUE(aWon ? IsNumbered(given[b], wanted[b]) : IsNumbered(given[a], wanted[a]))
            << given[a] << " and " << given[b];
    }

    // Every claim is settled before anyone asks for the list.
    for (auto& client : clients) {
        client->Sync();
    }
    std::vector<std::string> first;
    for (std::size_t i = 0; i < clients.size(); ++i) {
        clients[i]->Send(Cmd("sendnicks()"));
        const std::vector<std::string> users = UsersIn(clients[i]->Sync());
        std::set<std::string> folded;
        for (const std::string& user : users) {
            folded.insert(Folded(user));
        }
        EXPECT_EQ(folded.size(), clients.size()) << "client " << i << " sees a name twice";
        if (i == 0) {
            first = users;
            EXPECT_EQ(std::set<std::string>(users.begin(), users.end()),
                      std::set<std::string>(given.begin(), given.end()));
        } else {
            EXPECT_EQ(users, first) << "client " << i;
        }
    }
}

// Forty clients from 127.0.0.1.
const std::vector<std::string> kManyFromOneAddress = {"--max-per-address", "64"};

TEST(NickRace, OnOneServer) {
    RaceForNames(OneServer(kManyFromOneAddress));
}

TEST(NickRace, AcrossClusterNodes) {
    if (!NatsCluster::Available()) {
        GTEST_SKIP() << "nats-server is not installed (Debian package nats-server)";
    }
    // Each node on a NATS server of its own: the claims meet only in the log.
    ClusterLobby cluster(kManyFromOneAddress, OwnNatsServer);
    RaceForNames(cluster);
    if (HasFailure()) {
        ADD_FAILURE() << cluster.Logs();
    }
}

} // namespace
} // namespace dorvash::server::test
