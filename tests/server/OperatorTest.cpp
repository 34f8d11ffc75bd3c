// What an operator runs the server with: --version, the configuration file, the message of
// the day and SIGHUP, journal-friendly log lines and the metrics listener.
#include "LobbyFixture.h"
#include "TempFile.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <regex>
#include <sstream>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace dorvash::server::test {
namespace {

using namespace std::chrono_literals;

// Waits at most 3 s for `text` in the server's log.
bool LogShows(const ServerProcess& server, const std::string& text) {
    for (int i = 0; i < 300; ++i) {
        if (server.Log().find(text) != std::string::npos) {
            return true;
        }
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// A Prometheus scraper: one GET, and the samples of the body by name and labels.
std::map<std::string, double> Scrape(unsigned short port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::map<std::string, double> samples;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ADD_FAILURE() << "cannot reach the metrics port";
        close(fd);
        return samples;
    }
    const std::string request = "GET /metrics HTTP/1.1\r\nHost: localhost\r\n\r\n";
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string answer;
    char buffer[4096];
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, 3000) > 0) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            break;
        }
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << answer;
    EXPECT_NE(answer.find("Content-Type: text/plain; version=0.0.4"), std::string::npos);
    std::istringstream body(answer.substr(answer.find("\r\n\r\n") + 4));
    std::string line;
    while (std::getline(body, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const std::size_t space = line.rfind(' ');
        samples[line.substr(0, space)] = std::stod(line.substr(space + 1));
    }
    return samples;
}

TEST(ServerOperator, VersionIsTheAboutBoxVersionAndTheCommit) {
    const RunResult run = RunServer({"--version"});
    EXPECT_EQ(run.ExitStatus, 0);
    EXPECT_TRUE(std::regex_match(run.Output,
                                 std::regex(R"(dorvash-server 2\.6\.4( \(commit [0-9a-f]{7,40}\))?
)"))) << run.Output;
    if (std::ifstream(DORVASH_SOURCE_DIR "/.git")) {
        EXPECT_NE(run.Output.find("(commit "), std::string::npos) << "built from a checkout";
    }
}

TEST(ServerOperator, BadConfigurationStopsTheServerNamingTheLine) {
    const TempFile config("bind = 127.0.0.1\nport = 0\nmax-clients = none\n");
    const RunResult run = RunServer({"--config", config.Path()});
    EXPECT_EQ(run.ExitStatus, 2);
    EXPECT_NE(run.Errors.find(config.Path() + ":3: bad value for max-clients: \"none\""),
              std::string::npos)
        << run.Errors;
    EXPECT_EQ(run.Output.find("listening on"), std::string::npos);
}

// The configuration file names the message of the day; the command line's port wins over
// the file's; SIGHUP reads the message again and the server goes on.
TEST(ServerOperator, MessageOfTheDayFollowsTheGreetingAndHangupRereadsIt) {
    const TempFile motd("Welcome to the club\nBe kind.\n");
    const TempFile config("port = 1\nmotd = " + motd.Path() + "\n");
    ServerProcess server({"--config", config.Path()});
    EXPECT_NE(server.Port(), 1);
    {
        TestClient first(server.Port());
        EXPECT_TRUE(first.Expect(Cmd("update(2.6.4)") + Cmd("sys(Welcome to the club)") +
                                 Cmd("sys(Be kind.)")));
        EXPECT_EQ(first.Join("Ann"), "Ann");
    }
    motd.Write("Closed on Sunday\n");
    server.Signal(SIGHUP);
    ASSERT_TRUE(LogShows(server, "motd read again: 1 lines"));
    TestClient second(server.Port());
    EXPECT_TRUE(second.Expect(Cmd("update(2.6.4)") + Cmd("sys(Closed on Sunday)")));
    EXPECT_EQ(second.Join("Bob"), "Bob");
    // A message that cannot be read any more keeps the old one.
    std::remove(motd.Path().c_str());
    server.Signal(SIGHUP);
    ASSERT_TRUE(LogShows(server, "motd kept: cannot read"));
    TestClient third(server.Port());
    EXPECT_TRUE(third.Expect(Cmd("update(2.6.4)") + Cmd("sys(Closed on Sunday)")));
    EXPECT_EQ(server.Terminate(), 0);
}

TEST(ServerOperator, UnderSystemdLogLinesLeaveTheTimestampToTheJournal) {
    ::setenv("INVOCATION_ID", "0123456789abcdef", 1);
    ServerProcess server;
    ::unsetenv("INVOCATION_ID");
    {
        TestClient ann(server.Port());
        EXPECT_EQ(ann.Join("Ann"), "Ann");
    }
    ASSERT_TRUE(LogShows(server, "disconnect #1"));
    EXPECT_EQ(server.Terminate(), 0);
    const std::string log = server.Log();
    EXPECT_EQ(log.rfind("configuration /dev/null\nconnect #1 127.0.0.1:", 0), 0u) << log;
    EXPECT_NE(log.find("\nnick #1 Ann\n"), std::string::npos) << log;
    EXPECT_FALSE(std::regex_search(log, std::regex(R"(\d{4}-\d\d-\d\dT)"))) << log;
}

class MetricsTest : public LobbyTest {
protected:
    std::vector<std::string> ServerOptions() const override {
        return {"--metrics",    "127.0.0.1:0", "--max-per-address", "3",
                "--chat-burst", "1",           "--chat-rate",       "0.001"};
    }
    unsigned short MetricsPort() const {
        const std::string log = server_->Log();
        const std::string prefix = "metrics on 127.0.0.1:";
        return static_cast<unsigned short>(std::stoi(log.substr(log.find(prefix) + prefix.size())));
    }
};

TEST_F(MetricsTest, CountsMatchAScriptedSession) {
    EXPECT_EQ(Scrape(MetricsPort()).at("dorvash_clients"), 0);
    auto ann = Join("Ann");
    auto bob = Join("Bob");
    TestClient watcher(server_->Port());
    ASSERT_TRUE(watcher.Expect(Cmd("update(2.6.4)")));
    TestClient refused(server_->Port());
    ASSERT_TRUE(refused.ExpectClosed());
    Pair(*ann, *bob);
    for (const char* move : {"M(4,7)", "M(4,6)", "M(5,2)"}) {
        ann->Send(Cmd(std::string("play(Bob,") + move + ")"));
        ASSERT_TRUE(bob->Expect(Cmd(std::string("play(Bob,") + move + ")")));
    }
    ann->Send("hello\r\n");
    ASSERT_TRUE(bob->Expect("Ann: hello\r\n"));
    ann->Send("again\r\nand again\r\n");
    ann->Sync();
    bob->Sync();

    const std::map<std::string, double> figures = Scrape(MetricsPort());
    const std::map<std::string, double> expected = {
        {"dorvash_clients", 3},
        {"dorvash_named_users", 2},
        {"dorvash_games_in_progress", 1},
        {"dorvash_relays_total{kind=\"game\"}", 3},
        {"dorvash_relays_total{kind=\"chat\"}", 1},
        {"dorvash_flood_drops_total{kind=\"chat\"}", 2},
        {"dorvash_flood_holds_total", 0},
        {"dorvash_refused_total{limit=\"max-per-address\"}", 1},
        {"dorvash_refused_total{limit=\"max-clients\"}", 0},
        {"dorvash_refused_total{limit=\"max-command\"}", 0},
        {"dorvash_refused_total{limit=\"max-pending\"}", 0},
        {"dorvash_refused_total{limit=\"max-queued\"}", 0},
        {"dorvash_refused_total{limit=\"drop-after\"}", 0},
        {"dorvash_received_bytes_total",
         static_cast<double>(ann->SentBytes() + bob->SentBytes() + watcher.SentBytes())},
    };
    for (const auto& [name, value] : expected) {
        ASSERT_EQ(figures.count(name), 1u) << name;
        EXPECT_EQ(figures.at(name), value) << name;
    }
    // Everything counted as sent arrives; nothing more is on its way.
    for (TestClient* client : {ann.get(), bob.get(), &watcher}) {
        client->TakeInput(200ms);
    }
    EXPECT_EQ(
        figures.at("dorvash_sent_bytes_total"),
        static_cast<double>(ann->ReceivedBytes() + bob->ReceivedBytes() + watcher.ReceivedBytes()));
    EXPECT_GT(figures.at("dorvash_sent_bytes_total"), 0);

    // Ann leaves: the game ends and the gauges follow.
    ann.reset();
    ASSERT_TRUE(bob->Expect(Cmd("removenick(Ann)")));
    const std::map<std::string, double> after = Scrape(MetricsPort());
    EXPECT_EQ(after.at("dorvash_clients"), 2);
    EXPECT_EQ(after.at("dorvash_named_users"), 1);
    EXPECT_EQ(after.at("dorvash_games_in_progress"), 0);
}

TEST_F(MetricsTest, ClosesForALimitAreCountedByLimit) {
    auto ann = Join("Ann");
    // An unfinished command longer than the longest command closes the connection.
    ann->Send(Cmd("nick(" + std::string(9000, 'a')));
    ASSERT_TRUE(ann->ExpectClosed());
    ASSERT_TRUE(LogShows(*server_, "disconnect #1"));
    EXPECT_EQ(Scrape(MetricsPort()).at("dorvash_refused_total{limit=\"max-command\"}"), 1);
}

class SilenceMetricsTest : public MetricsTest {
protected:
    std::vector<std::string> ServerOptions() const override {
        return {"--metrics", "127.0.0.1:0", "--ping-after", "0.2", "--drop-after", "1"};
    }
};

TEST_F(SilenceMetricsTest, SilentDropsAndPingsAreCounted) {
    auto ann = std::make_unique<TestClient>(server_->Port());
    ASSERT_TRUE(ann->Expect(Cmd("update(2.6.4)")));
    ASSERT_EQ(ann->JoinKeeping("Ann"), "Ann");
    // Ann says nothing more: pinged, then dropped.
    ASSERT_TRUE(ann->ExpectClosed());
    ASSERT_TRUE(LogShows(*server_, "disconnect #1"));
    const std::map<std::string, double> figures = Scrape(MetricsPort());
    EXPECT_EQ(figures.at("dorvash_refused_total{limit=\"drop-after\"}"), 1);
    EXPECT_EQ(figures.at("dorvash_sent_bytes_total"), static_cast<double>(ann->ReceivedBytes()));
    EXPECT_NE(ann->Pending().find(Cmd("ping()")), std::string::npos) << "the pings count too";
}

} // namespace
} // namespace dorvash::server::test
