// SPDX-License-Identifier: GPL-3.0-or-later
// Starting and stopping the server, its greeting, the version check and its log.
#include "LobbyFixture.h"
#include "TempFile.h"

#include <algorithm>

namespace dorvash::server::test {
namespace {

TEST(ServerCommandLine, HelpPrintsTheUsageAndExitsCleanly) {
    const RunResult run = RunServer({"--help"});
    EXPECT_EQ(run.ExitStatus, 0);
    // One option name stands for the whole usage text, so rewording the help does not break the
    // test.
    EXPECT_NE(run.Output.find("--max-per-address"), std::string::npos) << run.Output;
}

TEST(ServerCommandLine, BadOptionsAreRefusedWithAMessage) {
    // Each row breaks one rule: an unknown option, a missing value, a port above 65535, a limit of
    // zero, an address that does not parse, an empty cluster list, an empty entry between two
    // commas, and a node name containing "|".
    const std::vector<std::vector<std::string>> bad = {
        {"--colour", "red"},
        {"--port"},
        {"--port", "70000"},
        {"--max-clients", "0"},
        {"--bind", "not-an-address", "--port", "0"},
        {"--cluster", ""},
        {"--cluster", "nats://127.0.0.1:1,,nats://127.0.0.1:2"},
        {"--cluster", "nats://127.0.0.1:1", "--node", "a|b"},
    };
    for (const auto& arguments : bad) {
        const RunResult run = RunServer(arguments);
        EXPECT_NE(run.ExitStatus, 0) << arguments[0];
        EXPECT_NE(run.Errors.find("dorvash-server: "), std::string::npos) << run.Errors;
        // A refused start must end before the server begins to listen.
        EXPECT_EQ(run.Output.find("listening on"), std::string::npos);
    }
}

// A configuration that cannot be read is one line at every failed start, not the usage.
TEST(ServerCommandLine, AnUnreadableConfigurationIsOneLine) {
    // Three ways to fail: a path that does not exist, a device that can be opened but never ends,
    // and a directory.
    for (const char* path : {"/nonexistent/dorvash.conf", "/dev/zero", "/tmp"}) {
        const RunResult run = RunServer({"--config", path});
        EXPECT_EQ(run.ExitStatus, 2) << path;
        // rfind with position 0 can match only at the start, so this is a prefix test. The reason
        // after the last ": " is left open.
        EXPECT_EQ(run.Errors.rfind("dorvash-server: cannot read " + std::string(path) + ": ", 0),
                  0u)
            << run.Errors;
        EXPECT_EQ(std::count(run.Errors.begin(), run.Errors.end(), '\n'), 1) << run.Errors;
    }
}

TEST(ServerCommandLine, CheckConfigPrintsTheSettingsAndExitsWithTheVerdict) {
    const TempFile good("port = 7000\nchat-rate = 0.25\n");
    // The port is given twice, and the command line wins over the file: 7000 becomes 7001, while
    // chat-rate keeps the file's 0.25.
    const RunResult ok = RunServer({"--check-config", "--config", good.Path(), "--port", "7001"});
    EXPECT_EQ(ok.ExitStatus, 0) << ok.Errors;
    EXPECT_EQ(ok.Output.rfind("# " + good.Path() + "\n", 0), 0u) << ok.Output;
    // The newlines on both sides make this match a whole line, not part of a longer setting.
    EXPECT_NE(ok.Output.find("\nport = 7001\n"), std::string::npos) << ok.Output;
    EXPECT_NE(ok.Output.find("\nchat-rate = 0.25\n"), std::string::npos) << ok.Output;
    EXPECT_EQ(ok.Output.find("listening on"), std::string::npos);
    const TempFile bad("resume-seconds = inf\n");
    const RunResult refused = RunServer({"--check-config", "--config", bad.Path()});
    EXPECT_EQ(refused.ExitStatus, 2);
    EXPECT_NE(refused.Errors.find(bad.Path() + ":1: bad value for resume-seconds"),
              std::string::npos)
        << refused.Errors;
}

TEST_F(LobbyTest, GreetsEveryConnectionWithItsVersion) {
    TestClient client(server_->Port());
    // The client has sent nothing yet: the greeting comes first, and nothing else comes with it.
    EXPECT_TRUE(client.Expect(Cmd("update(2.6.4)")));
    EXPECT_EQ(client.Pending(), "");
}

TEST_F(LobbyTest, ClientsOlderThanTwoAreToldSoAndClosed) {
    const struct {
        const char* version;
        bool old;
    } cases[] = {
        {"1.9.9", true},  {"0.0.37", true}, {"", true},      {"two", true},
        {"2.0.0", false}, {"2.6.4", false}, {" 3.0", false}, {"10.0.0", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets its own name, so the names accepted for User5 to User8 cannot depend on
        // an earlier client still being listed.
        const std::string nick = "User" + std::to_string(++n);
        TestClient client(server_->Port());
        ASSERT_TRUE(client.Expect(Cmd("update(2.6.4)")));
        client.Send(Cmd(std::string("clientver(") + c.version + ")"));
        if (c.old) {
            EXPECT_TRUE(client.Expect(Cmd("oldver()"))) << c.version;
            EXPECT_TRUE(client.ExpectClosed()) << c.version;
        } else {
            EXPECT_EQ(client.Join(nick), nick) << c.version;
            EXPECT_TRUE(client.Expect(Cmd("addnick(" + nick + ",0)"))) << c.version;
        }
    }
}

TEST_F(LobbyTest, TerminateClosesEveryConnectionAndExitsZero) {
    auto ann = Join("Ann");
    auto bob = Join("Bob");
    EXPECT_EQ(server_->Terminate(), 0);
    EXPECT_TRUE(ann->ExpectClosed());
    EXPECT_TRUE(bob->ExpectClosed());
}

TEST_F(LobbyTest, LogsConnectionsNamesAndGamesButNeverChat) {
    auto ann = Join("Ann");
    auto bob = Join("Bob");
    Pair(*ann, *bob);
    ann->Send("the secret plan\r\n");
    // Waiting for the relay proves that the server has handled the chat, which gives the later
    // search for "secret" its meaning.
    ASSERT_TRUE(bob->Expect("Ann: the secret plan\r\n"));
    bob->Send(Cmd("end(Ann,Bob)"));
    ASSERT_TRUE(ann->Expect(Cmd("end(Ann,Bob)")));
    ann.reset();
    ASSERT_TRUE(bob->Expect(Cmd("removenick(Ann)")));
    // The log is read after the server has exited, when it can no longer grow.
    ASSERT_EQ(server_->Terminate(), 0);

    const std::string log = server_->Log();
    // The client's port varies, so the first entry stops at the colon. Bob sent the end command,
    // so he is named first there.
    for (const char* event : {"connect #1 127.0.0.1:", "nick #1 Ann", "nick #2 Bob",
                              "game start Ann vs Bob", "game end Bob vs Ann", "disconnect #1"}) {
        EXPECT_NE(log.find(event), std::string::npos) << event << " in\n" << log;
    }
    EXPECT_EQ(log.find("secret"), std::string::npos) << log;
    // Every line starts with a UTC timestamp.
    std::size_t lines = 0;
    // Each step moves to the character after the next newline. When the log ends in a newline, the
    // last step lands on log.size() and the loop stops.
    for (std::size_t at = 0; at < log.size(); at = log.find('\n', at) + 1, ++lines) {
        EXPECT_EQ(log.substr(at + 4, 1), "-");
        // In a stamp such as 2000-01-01T00:00:00Z, the first dash is at offset 4 and the Z at
        // offset 19, followed by a blank.
        EXPECT_EQ(log.substr(at + 19, 2), "Z ") << log.substr(at, 40);
    }
    // The six events looked for above take at least one line each.
    EXPECT_GE(lines, 6u);
}

} // namespace
} // namespace dorvash::server::test
