// SPDX-License-Identifier: GPL-3.0-or-later
// What an operator runs the server with: --version, the configuration file, the message of
// the day and SIGHUP, journal-friendly log lines and the metrics listener.
#include "LobbyFixture.h"
#include "TempFile.h"

#include <algorithm>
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
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace dorvash::server::test {
namespace {

using namespace std::chrono_literals;

// Waits at most 3 s for `text` in the server's log.
bool LogShows(const ServerProcess& server, const std::string& text) {
    // The whole log is searched on each try, so a line written before the call counts too. A text
    // that may occur twice does not prove that the latest event has been handled.
    for (int i = 0; i < 300; ++i) {
        if (server.Log().find(text) != std::string::npos) {
            return true;
        }
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// The caller owns the descriptor and closes it; -1 means that the connection failed.
int ConnectTo(unsigned short port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Reads the whole answer, waiting at most `patience` for each piece.
std::string ReadAnswer(int fd, std::chrono::milliseconds patience = 3000ms) {
    std::string answer;
    char buffer[4096];
    pollfd p{fd, POLLIN, 0};
    // The wait starts afresh with each piece, so a slow answer may take longer than `patience` in
    // total. The loop ends when the peer closes, on an error or after silence; an empty result
    // alone does not tell these apart.
    while (poll(&p, 1, static_cast<int>(patience.count())) > 0) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            break;
        }
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    return answer;
}

// One GET of `path` on the metrics listener: the whole answer.
std::string Fetch(unsigned short port, const std::string& path) {
    const int fd = ConnectTo(port);
    if (fd < 0) {
        ADD_FAILURE() << "cannot reach the metrics port";
        return "";
    }
    // The blank line ends the request, which has no body. The answer is then read until the server
    // closes the connection or stays silent for 3 s.
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: localhost\r\n\r\n";
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    const std::string answer = ReadAnswer(fd);
    close(fd);
    return answer;
}

// A Prometheus scraper: one GET, and the samples of the body by name and labels.
std::map<std::string, double> Scrape(unsigned short port) {
    const std::string answer = Fetch(port, "/metrics");
    std::map<std::string, double> samples;
    EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << answer;
    EXPECT_NE(answer.find("Content-Type: text/plain; version=0.0.4"), std::string::npos);
    // The body starts after the blank line that ends the headers, and the 4 skips that "\r\n\r\n"
    // itself.
    std::istringstream body(answer.substr(answer.find("\r\n\r\n") + 4));
    std::string line;
    while (std::getline(body, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        // The value follows the last space; everything before it, labels included, is the key.
        // `dorvash_relays_total{kind="game"} 3` is stored as 3 under
        // `dorvash_relays_total{kind="game"}`, which is how the tests look it up.
        const std::size_t space = line.rfind(' ');
        samples[line.substr(0, space)] = std::stod(line.substr(space + 1));
    }
    return samples;
}

TEST(ServerOperator, VersionIsTheAboutBoxVersionAndTheCommit) {
    const RunResult run = RunServer({"--version"});
    EXPECT_EQ(run.ExitStatus, 0);
    // regex_match has to cover the whole output, so the line break inside the raw string is part
    // of the pattern and any further line fails.
    EXPECT_TRUE(std::regex_match(run.Output,
                                 std::regex(R"(dorvash-server 2\.6\.4( \(commit [0-9a-f]{7,40}\))?
)"))) << run.Output;
    // The pattern leaves the commit optional, so that a build from a source tree without .git
    // passes; where .git can be opened, the commit is required.
    if (std::ifstream(DORVASH_SOURCE_DIR "/.git")) {
        EXPECT_NE(run.Output.find("(commit "), std::string::npos) << "built from a checkout";
    }
}

// The faulty value stands on the third line, which the message must name along with the accepted
// range. The server has to give up before it listens, with status 2.
TEST(ServerOperator, BadConfigurationStopsTheServerNamingTheLine) {
    const TempFile config("bind = 127.0.0.1\nport = 0\nmax-clients = none\n");
    const RunResult run = RunServer({"--config", config.Path()});
    EXPECT_EQ(run.ExitStatus, 2);
    EXPECT_NE(run.Errors.find(config.Path() + ":3: bad value for max-clients: \"none\" (from 1 "
                                              "to 1000000)"),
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
    // The file asks for port 1, so any other port shows that the file's value was overridden.
    EXPECT_NE(server.Port(), 1);
    {
        TestClient first(server.Port());
        EXPECT_TRUE(first.Expect(Cmd("update(2.6.4)") + Cmd("sys(Welcome to the club)") +
                                 Cmd("sys(Be kind.)")));
        EXPECT_EQ(first.Join("Ann"), "Ann");
    }
    // The file is written before the signal, and the log line is awaited before the next client
    // connects. SIGHUP is handled at a time the test does not control, so without the wait the
    // client could still be greeted with the old text.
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
    // The file is gone, so the greeting can only come from the lines that the server kept in
    // memory.
    TestClient third(server.Port());
    EXPECT_TRUE(third.Expect(Cmd("update(2.6.4)") + Cmd("sys(Closed on Sunday)")));
    EXPECT_EQ(server.Terminate(), 0);
}

TEST(ServerOperator, UnderSystemdErrorsAndWarningsCarryTheirPriority) {
    ::setenv("INVOCATION_ID", "0123456789abcdef", 1);
    const TempFile config("port = 0\nbind = 127.0.0.1\nport = 0\nmax-clients = none\n");
    const RunResult run = RunServer({"--config", config.Path()});
    ::unsetenv("INVOCATION_ID");
    EXPECT_EQ(run.ExitStatus, 2);
    EXPECT_EQ(run.Errors, "<4>" + config.Path() + ":3: port given again: this line wins over " +
                              config.Path() + ":1\n<3>dorvash-server: " + config.Path() +
                              ":4: bad value for max-clients: \"none\" (from 1 to 1000000)\n");
}

TEST(ServerOperator, UnderSystemdLogLinesLeaveTheTimestampToTheJournal) {
    ::setenv("INVOCATION_ID", "0123456789abcdef", 1);
    // The child inherits INVOCATION_ID when it is started. The variable is removed from the test
    // process right afterwards, so that servers started by later tests do not log in this format.
    ServerProcess server;
    ::unsetenv("INVOCATION_ID");
    {
        TestClient ann(server.Port());
        EXPECT_EQ(ann.Join("Ann"), "Ann");
    }
    // The disconnect is awaited before the server is stopped, so that the log read below covers
    // the whole visit.
    ASSERT_TRUE(LogShows(server, "disconnect #1"));
    EXPECT_EQ(server.Terminate(), 0);
    const std::string log = server.Log();
    // journald reads the priority from each line's "<N>" prefix.
    EXPECT_EQ(log.rfind("<6>configuration /dev/null\n<6>connect #1 127.0.0.1:", 0), 0u) << log;
    EXPECT_NE(log.find("\n<6>nick #1 Ann\n"), std::string::npos) << log;
    // No ISO date and time may appear anywhere in the log, since the journal stamps each entry
    // itself.
    EXPECT_FALSE(std::regex_search(log, std::regex(R"(\d{4}-\d\d-\d\dT)"))) << log;
}

class MetricsTest : public LobbyTest {
protected:
    std::vector<std::string> ServerOptions() const override {
        return {"--metrics",    "127.0.0.1:0", "--max-per-address", "3",
                "--chat-burst", "1",           "--chat-rate",       "0.001"};
    }
    unsigned short MetricsPort() const {
        // With port 0 the kernel chooses the metrics port, so it is taken from the server's log.
        // stoi stops at the first character after the digits.
        const std::string log = server_->Log();
        const std::string prefix = "metrics on 127.0.0.1:";
        return static_cast<unsigned short>(std::stoi(log.substr(log.find(prefix) + prefix.size())));
    }
};

TEST_F(MetricsTest, CountsMatchAScriptedSession) {
    EXPECT_EQ(Scrape(MetricsPort()).at("dorvash_clients"), 0);
    auto ann = Join("Ann");
    auto bob = Join("Bob");
    // The watcher connects but takes no name, which makes the count of clients (3) differ from
    // that of named users (2).
    TestClient watcher(server_->Port());
    ASSERT_TRUE(watcher.Expect(Cmd("update(2.6.4)")));
    // This is the fourth connection from the same address. It counts as refused under
    // max-per-address and is left out of the three in dorvash_connections_total.
    TestClient refused(server_->Port());
    ASSERT_TRUE(refused.ExpectClosed());
    Pair(*ann, *bob);
    for (const char* move : {"M(4,7)", "M(4,6)", "M(5,2)"}) {
        ann->Send(Cmd(std::string("play(Bob,") + move + ")"));
        ASSERT_TRUE(bob->Expect(Cmd(std::string("play(Bob,") + move + ")")));
    }
    ann->Send("hello\r\n");
    ASSERT_TRUE(bob->Expect("Ann: hello\r\n"));
    // The first line used up the burst of one, so both of these are dropped: chat relays stay at 1
    // and chat flood drops reach 2.
    ann->Send("again\r\nand again\r\n");
    ann->Sync();
    bob->Sync();

    // The figures are taken once and compared with exact values, so any traffic added above
    // changes the expected numbers. The byte total leaves out the refused client, which sends
    // nothing.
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
        {"dorvash_connections_total", 3},
        {"dorvash_games_total", 1},
        {"dorvash_refused_total{limit=\"max-queued\"}", 0},
        {"dorvash_refused_total{limit=\"drop-after\"}", 0},
        {"dorvash_received_bytes_total",
         static_cast<double>(ann->SentBytes() + bob->SentBytes() + watcher.SentBytes())},
    };
    for (const auto& [name, value] : expected) {
        // The presence of a sample is asserted first, as `at` would throw on a missing name and
        // hide which one it was.
        ASSERT_EQ(figures.count(name), 1u) << name;
        EXPECT_EQ(figures.at(name), value) << name;
    }
    // Everything counted as sent arrives; nothing more is on its way.
    for (TestClient* client : {ann.get(), bob.get(), &watcher}) {
        client->TakeInput(200ms);
    }
    // The figures are older than the input just collected: a byte that the server sent after the
    // scrape would make the clients' sum larger than its total.
    EXPECT_EQ(
        figures.at("dorvash_sent_bytes_total"),
        static_cast<double>(ann->ReceivedBytes() + bob->ReceivedBytes() + watcher.ReceivedBytes()));
    EXPECT_GT(figures.at("dorvash_sent_bytes_total"), 0);

    // Ann leaves: the game ends and the gauges follow.
    ann.reset();
    // Bob's removenick shows that the server has dealt with Ann's departure; a scrape before that
    // could still see the old gauges.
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
    // The client may notice the close before the server has finished with the connection, so the
    // scrape waits for the log line too.
    ASSERT_TRUE(LogShows(*server_, "disconnect #1"));
    EXPECT_EQ(Scrape(MetricsPort()).at("dorvash_refused_total{limit=\"max-command\"}"), 1);
}

class SilenceMetricsTest : public MetricsTest {
protected:
    // This list replaces the one in MetricsTest instead of adding to it, so --metrics has to be
    // repeated for MetricsPort to find its line. Pings begin after 0.2 s of silence and the drop
    // comes at 1 s, which leaves time for a ping first.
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
    // Ann is the only lobby client in this test, so the server's total has to match what she
    // received to the byte.
    EXPECT_EQ(figures.at("dorvash_sent_bytes_total"), static_cast<double>(ann->ReceivedBytes()));
    EXPECT_NE(ann->Pending().find(Cmd("ping()")), std::string::npos) << "the pings count too";
}

TEST_F(MetricsTest, BuildProcessFiguresAndHealthEndpoints) {
    const std::map<std::string, double> figures = Scrape(MetricsPort());
    // The commit differs from build to build, so the sample is found by the part of its key before
    // the commit's value.
    const auto build = std::find_if(figures.begin(), figures.end(), [](const auto& sample) {
        return sample.first.rfind("dorvash_build_info{version=\"2.6.4\",commit=\"", 0) == 0;
    });
    ASSERT_NE(build, figures.end());
    EXPECT_EQ(build->second, 1);
    EXPECT_GT(figures.at("process_resident_memory_bytes"), 1e6);
    // The listening sockets, the log, the scrape's own connection at least.
    EXPECT_GE(figures.at("process_open_fds"), 4);
    EXPECT_GE(figures.at("process_max_fds"), figures.at("process_open_fds"));
    EXPECT_GE(figures.at("process_cpu_seconds_total"), 0);
    // The start time counts from the Unix epoch; an uptime of a few seconds given by mistake would
    // fail here.
    EXPECT_GT(figures.at("process_start_time_seconds"), 1.7e9);
    EXPECT_EQ(Fetch(MetricsPort(), "/healthz").rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    const std::string ready = Fetch(MetricsPort(), "/readyz");
    EXPECT_EQ(ready.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << ready;
    EXPECT_NE(ready.find("\r\n\r\nready\n"), std::string::npos) << ready;
}

// Held scrapes cannot take the server's descriptors: beyond a few at once, connections wait
// in the listen queue until the idle ones time out.
TEST_F(MetricsTest, HeldScrapesAreCappedAndTimedOut) {
    std::vector<int> idle;
    for (int i = 0; i < 8; ++i) {
        idle.push_back(ConnectTo(MetricsPort()));
        ASSERT_GE(idle.back(), 0);
    }
    // Accepted by the server before the next connection comes.
    ASSERT_TRUE(LogShows(*server_, "metrics on"));
    // The kernel completes a connection while it still sits in the listen queue, so a successful
    // connect does not show that the server has accepted it. The pause gives the server time to
    // take the eight.
    std::this_thread::sleep_for(200ms);
    const int waiting = ConnectTo(MetricsPort());
    ASSERT_GE(waiting, 0);
    const std::string request = "GET /healthz HTTP/1.1\r\n\r\n";
    send(waiting, request.data(), request.size(), MSG_NOSIGNAL);
    pollfd p{waiting, POLLIN, 0};
    // A poll result of 0 means that a whole second passed without data or a close.
    EXPECT_EQ(poll(&p, 1, 1000), 0) << "answered while every slot was held";
    // The lobby is not starved meanwhile.
    auto ann = Join("Ann");
    // The idle scrapes are closed after the timeout, and the waiting one is answered.
    EXPECT_EQ(ReadAnswer(waiting, 10000ms).rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    for (const int fd : idle) {
        // An empty answer shows that the server sent no response to a connection that made no
        // request.
        EXPECT_EQ(ReadAnswer(fd, 10000ms), "") << "closed without an answer";
        close(fd);
    }
    close(waiting);
}

// With NOTIFY_SOCKET (Type=notify), the server says READY=1 once it accepts connections,
// keeps the watchdog fed, and says STOPPING=1 on SIGTERM.
TEST(ServerOperator, TellsSystemdWhenReadyFeedsTheWatchdogAndSaysWhenStopping) {
    // The process id keeps test programs that run at the same time from using the same socket
    // path.
    const std::string path = "/tmp/dorvash-notify-" + std::to_string(getpid());
    const int receiver = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    // A socket file left behind at this path would make bind fail.
    std::remove(path.c_str());
    ASSERT_EQ(bind(receiver, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::setenv("NOTIFY_SOCKET", path.c_str(), 1);
    ::setenv("WATCHDOG_USEC", "200000", 1);
    ServerProcess server;
    ::unsetenv("NOTIFY_SOCKET");
    ::unsetenv("WATCHDOG_USEC");
    // Each recv on a datagram socket returns one whole message, so the notifications can be
    // compared as complete strings. After 5 s without one, "(nothing)" stands in for it and the
    // test fails instead of hanging.
    const auto next = [receiver] {
        pollfd p{receiver, POLLIN, 0};
        char buffer[512];
        if (poll(&p, 1, 5000) <= 0) {
            return std::string("(nothing)");
        }
        const ssize_t n = recv(receiver, buffer, sizeof buffer, 0);
        return std::string(buffer, static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    };
    EXPECT_EQ(next(), "READY=1\nSTATUS=listening on 127.0.0.1:" + std::to_string(server.Port()));
    // WATCHDOG_USEC is in microseconds, so the interval is 0.2 s and three beats arrive well
    // within the waits.
    for (int beat = 0; beat < 3; ++beat) {
        EXPECT_EQ(next(), "WATCHDOG=1") << beat;
    }
    EXPECT_EQ(server.Terminate(), 0);
    std::string last;
    // Beats sent before the stop may still be queued ahead of STOPPING=1, so up to 20 messages are
    // read to reach it; a timeout ends the search early.
    for (int i = 0; i < 20 && last != "STOPPING=1" && last != "(nothing)"; ++i) {
        last = next();
    }
    EXPECT_EQ(last, "STOPPING=1");
    close(receiver);
    std::remove(path.c_str());
}

} // namespace
} // namespace dorvash::server::test
