// SPDX-License-Identifier: GPL-3.0-or-later
#include "LobbyNodes.h"

#include <algorithm>

namespace dorvash::server::test {

std::unique_ptr<TestClient> LobbyNodes::Connect(int node, bool transcript) const {
    auto client = std::make_unique<TestClient>(Port(node));
    if (transcript) {
        client->KeepTranscript();
    }
    EXPECT_TRUE(client->Expect(Cmd("update(2.6.4)"))) << "node " << node;
    return client;
}

std::unique_ptr<TestClient> LobbyNodes::Join(int node, const std::string& nick,
                                             bool transcript) const {
    auto client = Connect(node, transcript);
    client->Join(nick);
    return client;
}

OneServer::OneServer(const std::vector<std::string>& options) : server_(options) {}

std::string AllNatsServers(const cluster::test::NatsCluster& nats, int) {
    return nats.UrlList();
}

std::string OwnNatsServer(const cluster::test::NatsCluster& nats, int node) {
    return nats.Url(node);
}

ClusterLobby::ClusterLobby(const std::vector<std::string>& options, const NatsLinks& links,
                           cluster::test::Discovery discovery)
    : nats_(3, discovery) {
    for (int node = 0; node < 3; ++node) {
        std::vector<std::string> all = options;
        all.insert(all.end(),
                   {"--cluster", links(nats_, node), "--node", "n" + std::to_string(node)});
        nodes_.push_back(std::make_unique<ServerProcess>(all));
    }
}

std::string ClusterLobby::Logs() const {
    std::string all;
    for (std::size_t node = 0; node < nodes_.size(); ++node) {
        all += "--- log of n" + std::to_string(node) + ":\n" + nodes_[node]->Log();
    }
    return all;
}

namespace {

std::string Readable(std::string_view bytes) {
    std::string shown;
    for (char c : bytes) {
        shown += c == '\xA9' ? "{169}" : c == '\r' ? "\\r" : c == '\n' ? "\\n" : std::string(1, c);
    }
    return shown;
}

// The end of the command that starts at `at`: its ")" that closes the first "(".
std::size_t CommandEnd(const std::string& bytes, std::size_t at) {
    int depth = 0;
    for (std::size_t i = at; i < bytes.size(); ++i) {
        if (bytes[i] == '(') {
            ++depth;
        } else if (bytes[i] == ')' && depth > 0 && --depth == 0) {
            return i + 1;
        }
    }
    return bytes.size();
}

} // namespace

std::vector<std::string> TranscriptLines(const std::string& bytes) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t end = 0;
        if (bytes[at] == kSep[0]) {
            end = CommandEnd(bytes, at);
        } else {
            const std::size_t lineEnd = bytes.find("\r\n", at);
            end = std::min(lineEnd == std::string::npos ? bytes.size() : lineEnd + 2,
                           bytes.find(kSep, at));
        }
        lines.push_back(Readable(std::string_view(bytes).substr(at, end - at)));
        at = end;
    }
    return lines;
}

std::string TranscriptDiff(const std::vector<std::string>& expected,
                           const std::vector<std::string>& actual) {
    // Longest common subsequence from the back, so the walk below can go forwards.
    const std::size_t n = expected.size();
    const std::size_t m = actual.size();
    std::vector<std::vector<int>> common(n + 1, std::vector<int>(m + 1, 0));
    for (std::size_t i = n; i-- > 0;) {
        for (std::size_t j = m; j-- > 0;) {
            common[i][j] = expected[i] == actual[j] ? common[i + 1][j + 1] + 1
                                                    : std::max(common[i + 1][j], common[i][j + 1]);
        }
    }
    // Every line, marked "-" when only one server sent it and "+" when only the cluster did;
    // runs of equal lines far from a difference are left out.
    std::vector<std::string> marked;
    for (std::size_t i = 0, j = 0; i < n || j < m;) {
        if (i < n && j < m && expected[i] == actual[j]) {
            marked.push_back("  " + expected[i++]);
            ++j;
        } else if (j < m && (i == n || common[i][j + 1] >= common[i + 1][j])) {
            marked.push_back("+ " + actual[j++]);
        } else {
            marked.push_back("- " + expected[i++]);
        }
    }
    constexpr std::size_t kContext = 3;
    std::string diff = "(- one server only, + cluster only)\n";
    std::size_t shownTo = 0;
    for (std::size_t k = 0; k < marked.size(); ++k) {
        if (marked[k][0] == ' ') {
            continue;
        }
        const std::size_t from = std::max(shownTo, k >= kContext ? k - kContext : 0);
        if (from > shownTo) {
            diff += "...\n";
        }
        for (std::size_t c = from; c < std::min(marked.size(), k + kContext + 1); ++c) {
            diff += marked[c] + "\n";
            shownTo = c + 1;
        }
    }
    return diff;
}

unsigned short PortOfUrl(const std::string& url) {
    return static_cast<unsigned short>(std::stoi(url.substr(url.rfind(':') + 1)));
}

} // namespace dorvash::server::test
