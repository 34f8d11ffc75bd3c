// The configuration file: every command-line option as a key, errors that name the line,
// the command line over the file, and the message of the day's text.
#include "ServerConfig.h"
#include "Motd.h"
#include "ServerOptions.h"
#include "TempFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace dorvash::server {
namespace {

using ConfigFile = test::TempFile;

template <typename Value> std::string Text(Value value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

TEST(ServerConfig, EveryCommandLineOptionIsAKey) {
    const struct {
        const char* key;
        const char* value;
        std::function<std::string(const ServerOptions&)> read;
    } cases[] = {
        {"bind", "127.0.0.2", [](const ServerOptions& o) { return o.BindAddress; }},
        {"port", "9191", [](const ServerOptions& o) { return Text(o.Port); }},
        {"max-clients", "12", [](const ServerOptions& o) { return Text(o.MaxClients); }},
        {"max-per-address", "3", [](const ServerOptions& o) { return Text(o.MaxPerAddress); }},
        {"max-command", "500",
         [](const ServerOptions& o) { return Text(o.Limits.MaxCommandBytes); }},
        {"max-pending", "600",
         [](const ServerOptions& o) { return Text(o.Limits.MaxPendingBytes); }},
        {"max-queued", "7000",
         [](const ServerOptions& o) { return Text(o.Limits.MaxQueuedBytes); }},
        {"command-burst", "30", [](const ServerOptions& o) { return Text(o.Limits.CommandBurst); }},
        {"command-rate", "2.5",
         [](const ServerOptions& o) { return Text(o.Limits.CommandsPerSecond); }},
        {"flood-time", "1.5", [](const ServerOptions& o) { return Text(o.Limits.FloodSeconds); }},
        {"chat-burst", "4", [](const ServerOptions& o) { return Text(o.Limits.ChatBurst); }},
        {"chat-rate", "0.25",
         [](const ServerOptions& o) { return Text(o.Limits.ChatLinesPerSecond); }},
        {"resume-seconds", "30",
         [](const ServerOptions& o) { return Text(o.Limits.ResumeSeconds); }},
        {"resume-drops", "0", [](const ServerOptions& o) { return Text(o.Limits.ResumeDrops); }},
        {"ping-after", "2", [](const ServerOptions& o) { return Text(o.Limits.PingSeconds); }},
        {"drop-after", "40", [](const ServerOptions& o) { return Text(o.Limits.SilentSeconds); }},
        {"motd", "/srv/motd.txt", [](const ServerOptions& o) { return o.MotdFile; }},
        {"metrics", "127.0.0.1:9100",
         [](const ServerOptions& o) { return o.MetricsAddress + ":" + Text(o.MetricsPort); }},
        {"cluster", "nats://10.0.0.1:4222,nats://10.0.0.2:4222",
         [](const ServerOptions& o) {
             std::string urls;
             for (const std::string& url : o.ClusterUrls) {
                 urls += (urls.empty() ? "" : ",") + url;
             }
             return urls;
         }},
        {"node", "lobby-2", [](const ServerOptions& o) { return o.NodeName; }},
    };
    const ServerOptions defaults;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Blanks around key and value, comments and blank lines around the setting.
        const ConfigFile file(std::string("# lobby\n\n  ") + c.key + " =  " + c.value + " \r\n");
        const ParsedOptions parsed = ParseServerOptions({"--config", file.Path()});
        EXPECT_EQ(parsed.Error, "");
        EXPECT_EQ(parsed.ConfigFile, file.Path());
        EXPECT_EQ(c.read(parsed.Options), c.value);
        EXPECT_NE(c.read(defaults), c.value) << "the case must change the default";
        // The command line takes the same name with "--".
        EXPECT_EQ(c.read(ParseServerOptions({std::string("--") + c.key, c.value}, "").Options),
                  c.value);
    }
    // Every option that --help lists is in the table (or takes no value).
    const std::string usage = ServerUsage();
    std::size_t options = 0;
    for (std::size_t at = usage.find("\n  --"); at != std::string::npos;
         at = usage.find("\n  --", at + 1)) {
        ++options;
    }
    EXPECT_EQ(options, std::size(cases) + 3) << "config, version and help take no key";
}

TEST(ServerConfig, WrongLinesStopWithTheFileAndLine) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"port = 1\ncolour = red\n", ":2: unknown key \"colour\""},
        {"# ok\nport = 70000\n", ":2: bad value for port: \"70000\""},
        {"\n\n\nmax-clients = 0\n", ":4: bad value for max-clients: \"0\""},
        {"bind = example.org\n", ":1: bad value for bind: \"example.org\""},
        {"metrics = 9100\n", ":1: bad value for metrics: \"9100\""},
        {"cluster = nats://a:4222,,nats://b:4222\n",
         ":1: bad value for cluster: \"nats://a:4222,,nats://b:4222\""},
        {"node = a|b\n", ":1: bad value for node: \"a|b\""},
        {"ping-after = 0.05\n", ":1: bad value for ping-after: \"0.05\""},
        {"ping-after = 61\n", ":1: bad value for ping-after: \"61\""},
        {"drop-after = 0.5\n", ":1: bad value for drop-after: \"0.5\""},
        {"drop-after = 601\n", ":1: bad value for drop-after: \"601\""},
        {"drop-after = nan\n", ":1: bad value for drop-after: \"nan\""},
        {"node = a;b\n", ":1: bad value for node: \"a;b\""},
        {"port 9090\n", ":1: expected KEY = VALUE, got \"port 9090\""},
        {"--port = 1\n", ":1: unknown key \"--port\""},
    };
    for (const auto& c : cases) {
        const ConfigFile file(c.text);
        const ParsedOptions parsed = ParseServerOptions({"--config", file.Path()});
        EXPECT_EQ(parsed.Error, file.Path() + c.error) << c.text;
    }
    // A silence shorter than two pings would drop a program whose one ping came late.
    const ConfigFile closePings("ping-after = 20\n");
    EXPECT_EQ(ParseServerOptions({"--config", closePings.Path()}).Error,
              "--drop-after must be at least twice --ping-after");
    EXPECT_EQ(ParseServerOptions({"--config", closePings.Path(), "--drop-after", "40"}).Error, "");
    const ParsedOptions missing = ParseServerOptions({"--config", "/nonexistent/dorvash.conf"});
    EXPECT_EQ(missing.Error.rfind("cannot read /nonexistent/dorvash.conf", 0), 0u) << missing.Error;
}

TEST(ServerConfig, CommandLineWinsAndTheDefaultFileIsReadWhenThere) {
    const ConfigFile file("port = 7000\nmax-clients = 50\n");
    // Before or after --config, the command line wins.
    for (const auto& arguments : {std::vector<std::string>{"--port", "7001", "--config", ""},
                                  std::vector<std::string>{"--config", "", "--port", "7001"}}) {
        std::vector<std::string> withFile = arguments;
        for (std::string& argument : withFile) {
            if (argument.empty()) {
                argument = file.Path();
            }
        }
        const ParsedOptions parsed = ParseServerOptions(withFile, "");
        EXPECT_EQ(parsed.Error, "");
        EXPECT_EQ(parsed.Options.Port, 7001);
        EXPECT_EQ(parsed.Options.MaxClients, 50u);
    }
    // The default file, when it exists; --config names another.
    EXPECT_EQ(ParseServerOptions({}, file.Path()).Options.MaxClients, 50u);
    EXPECT_EQ(ParseServerOptions({}, "/nonexistent/dorvash.conf").Options.MaxClients, 10000u);
    const ConfigFile other("max-clients = 60\n");
    EXPECT_EQ(ParseServerOptions({"--config", other.Path()}, file.Path()).Options.MaxClients, 60u);
    // A bad value on the command line is still refused over a good file.
    EXPECT_EQ(ParseServerOptions({"--port", "x", "--config", file.Path()}).Error,
              "bad value for --port: x");
}

TEST(Motd, LinesBecomeSafeSystemLines) {
    const MotdText motd = MotdFromText("Welcome (to the club\r\nsys(evil)\xA9nick(x)\n\nBye\n\n\n");
    EXPECT_EQ(motd.Lines, 4u);
    EXPECT_EQ(motd.Commands, "\xA9sys(Welcome to the club)\xA9sys(sys(evil)nick(x))\xA9sys()"
                             "\xA9sys(Bye)");
    std::string many;
    for (int i = 0; i < 80; ++i) {
        many += std::string(500, 'a') + "\n";
    }
    const MotdText capped = MotdFromText(many);
    EXPECT_EQ(capped.Lines, kMaxMotdLines);
    EXPECT_EQ(capped.Commands.size(), kMaxMotdLines * (5 + 400 + 1));
    EXPECT_NE(ReadMotd("/nonexistent/motd").Error, "");
}

} // namespace
} // namespace dorvash::server
