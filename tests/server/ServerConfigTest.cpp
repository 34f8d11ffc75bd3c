// SPDX-License-Identifier: GPL-3.0-or-later
// The configuration file: every command-line option as a key, errors that name the line,
// the command line over the file, and the message of the day's text.
#include "ServerConfig.h"
#include "Motd.h"
#include "ServerOptions.h"
#include "TempFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvash::server {
namespace {

using ConfigFile = test::TempFile;

template <typename Value> std::string Text(Value value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

// Each row is written to a file of its own, parsed, and read back as text through the row's
// function. The same value then goes through the command line, so both ways in must fill the same
// field.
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
             // Joins the parsed list with commas again, so that it can be compared with the one
             // string in the table; a lost or reordered URL shows up as a difference.
             std::string urls;
             for (const std::string& url : o.ClusterUrls) {
                 urls += (urls.empty() ? "" : ",") + url;
             }
             return urls;
         }},
        {"node", "lobby-2", [](const ServerOptions& o) { return o.NodeName; }},
    };
    // Untouched options, to prove that each row's value really differs from what the parser starts
    // with. Without that, a key that was accepted but ignored could still pass.
    const ServerOptions defaults;
    for (const auto& c : cases) {
        // Names the key in a failure message, since the expectations are the same lines for all
        // rows.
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
    // Counts the lines of the help text that start with two spaces and "--". Searching on from at
    // + 1 steps past the newline just matched, so no line counts twice.
    for (std::size_t at = usage.find("\n  --"); at != std::string::npos;
         at = usage.find("\n  --", at + 1)) {
        ++options;
    }
    // With the 19 rows above, the help text must list 23 options. An option added to the help
    // without a row here fails the test, which keeps the table complete.
    EXPECT_EQ(options, std::size(cases) + 4)
        << "config, check-config, version and help take no key";
}

TEST(ServerConfig, WrongLinesStopWithTheFileAndLine) {
    // The expected error leaves out the path, which is known only once the temporary file exists;
    // the loop puts it in front.
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"port = 1\ncolour = red\n", ":2: unknown key \"colour\""},
        {"# ok\nport = 70000\n", ":2: bad value for port: \"70000\" (from 0 to 65535)"},
        {"\n\n\nmax-clients = 0\n", ":4: bad value for max-clients: \"0\" (from 1 to 1000000)"},
        {"bind = example.org\n", ":1: bad value for bind: \"example.org\""},
        {"metrics = 9100\n", ":1: bad value for metrics: \"9100\""},
        {"cluster = nats://a:4222,,nats://b:4222\n",
         ":1: bad value for cluster: \"nats://a:4222,,nats://b:4222\""},
        {"node = a|b\n", ":1: bad value for node: \"a|b\""},
        {"ping-after = 0.05\n", ":1: bad value for ping-after: \"0.05\" (from 0.1 to 60)"},
        {"ping-after = 61\n", ":1: bad value for ping-after: \"61\" (from 0.1 to 60)"},
        {"drop-after = 0.5\n", ":1: bad value for drop-after: \"0.5\" (from 1 to 600)"},
        {"drop-after = 601\n", ":1: bad value for drop-after: \"601\" (from 1 to 600)"},
        {"drop-after = nan\n", ":1: bad value for drop-after: \"nan\" (from 1 to 600)"},
        {"node = a;b\n", ":1: bad value for node: \"a;b\""},
        {"port 9090\n", ":1: expected KEY = VALUE, got \"port 9090\""},
        {"--port = 1\n", ":1: unknown key \"--port\""},
        // Numbers that would overflow a conversion, disarm flood control or spin the loop.
        {"resume-seconds = 1e10\n", ":1: bad value for resume-seconds: \"1e10\" (from 0 to 86400)"},
        {"resume-seconds = 1e300\n",
         ":1: bad value for resume-seconds: \"1e300\" (from 0 to 86400)"},
        {"resume-seconds = inf\n", ":1: bad value for resume-seconds: \"inf\" (from 0 to 86400)"},
        {"resume-seconds = nan\n", ":1: bad value for resume-seconds: \"nan\" (from 0 to 86400)"},
        {"resume-seconds = -1\n", ":1: bad value for resume-seconds: \"-1\" (from 0 to 86400)"},
        {"chat-rate = nan\n", ":1: bad value for chat-rate: \"nan\" (from 0.001 to 1000000)"},
        {"chat-rate = inf\n", ":1: bad value for chat-rate: \"inf\" (from 0.001 to 1000000)"},
        {"command-rate = 1e-300\n",
         ":1: bad value for command-rate: \"1e-300\" (from 0.1 to 1000000)"},
        {"command-rate = nan\n", ":1: bad value for command-rate: \"nan\" (from 0.1 to 1000000)"},
        {"command-burst = inf\n", ":1: bad value for command-burst: \"inf\" (from 1 to 1000000)"},
        {"chat-burst = 1e7\n", ":1: bad value for chat-burst: \"1e7\" (from 1 to 1000000)"},
        {"flood-time = nan\n", ":1: bad value for flood-time: \"nan\" (from 0.1 to 86400)"},
        {"flood-time = 0\n", ":1: bad value for flood-time: \"0\" (from 0.1 to 86400)"},
        {"max-command = 99999999999\n",
         ":1: bad value for max-command: \"99999999999\" (from 16 to 16777216)"},
        {"max-queued = 10\n", ":1: bad value for max-queued: \"10\" (from 1024 to 1073741824)"},
        // Quoted short, with control bytes escaped: a file cannot write escapes to a terminal.
        {"node = \x1b[2J\n", ":1: bad value for node: \"\\x1b[2J\""},
        {"motd " + std::string(100000, 'x') + "\n",
         ":1: expected KEY = VALUE, got \"motd " + std::string(35, 'x') + "\"... (100005 bytes)"},
    };
    // The whole message is compared, ranges and quoting included, so a changed limit or wording
    // must be changed here too. In the last row the line has 5 + 100000 = 100005 bytes, of which
    // the message quotes the first 40: "motd " and 35 of the x's.
    for (const auto& c : cases) {
        const ConfigFile file(c.text);
        const ParsedOptions parsed = ParseServerOptions({"--config", file.Path()});
        EXPECT_EQ(parsed.Error, file.Path() + c.error) << c.text;
    }
    // A silence shorter than two pings would drop a program whose one ping came late.
    const ConfigFile closePings("ping-after = 20\n");
    // The check looks at the two settings together, after the file and the command line are
    // merged: 20 from the file fails against the default silence, and --drop-after 40, exactly
    // twice 20, is enough.
    EXPECT_EQ(ParseServerOptions({"--config", closePings.Path()}).Error,
              "--drop-after must be at least twice --ping-after");
    EXPECT_EQ(ParseServerOptions({"--config", closePings.Path(), "--drop-after", "40"}).Error, "");
}

// Shows the order of precedence: the command line first, then one file, then the built-in
// defaults.
TEST(ServerConfig, CommandLineWinsAndTheDefaultFileIsReadWhenThere) {
    const ConfigFile file("port = 7000\nmax-clients = 50\n");
    // Before or after --config, the command line wins.
    for (const auto& arguments : {std::vector<std::string>{"--port", "7001", "--config", ""},
                                  std::vector<std::string>{"--config", "", "--port", "7001"}}) {
        // The argument lists are written before the path can be put in them, so a copy is made and
        // its empty argument replaced by the path.
        std::vector<std::string> withFile = arguments;
        for (std::string& argument : withFile) {
            if (argument.empty()) {
                argument = file.Path();
            }
        }
        const ParsedOptions parsed = ParseServerOptions(withFile, "");
        EXPECT_EQ(parsed.Error, "");
        EXPECT_EQ(parsed.Options.Port, 7001);
        // The file's other key survives: the command line overrides single settings and does not
        // discard the file.
        EXPECT_EQ(parsed.Options.MaxClients, 50u);
    }
    // The default file, when it exists; --config names another.
    EXPECT_EQ(ParseServerOptions({}, file.Path()).Options.MaxClients, 50u);
    // A default file that is not there leaves the built-in value in place. The same path given
    // with --config is an error, as the next test shows.
    EXPECT_EQ(ParseServerOptions({}, "/nonexistent/dorvash.conf").Options.MaxClients, 10000u);
    const ConfigFile other("max-clients = 60\n");
    // The named file replaces the default one: 60 comes from other, not 50 from file.
    EXPECT_EQ(ParseServerOptions({"--config", other.Path()}, file.Path()).Options.MaxClients, 60u);
    // A bad value on the command line is still refused over a good file.
    EXPECT_EQ(ParseServerOptions({"--port", "x", "--config", file.Path()}).Error,
              "bad value for --port: \"x\" (from 0 to 65535)");
}

// What --config may name: only a regular file of a sane size (or /dev/null), read without
// waiting; a byte-order mark is no part of the first key.
TEST(ServerConfig, OnlyRegularFilesOfASaneSizeAreRead) {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/dorvash-config-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string fifo = std::string(folder) + "/fifo";
    // Opening a FIFO for reading normally blocks until a writer comes, and none does here; a
    // parser that simply opened it would hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // One byte over the limit, and all of it a single comment, so the size is the only thing to
    // object to.
    const ConfigFile large(std::string(kMaxConfigBytes + 1, '#'));
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {folder, "cannot read " + std::string(folder) + ": it is a folder"},
        {fifo, "cannot read " + fifo + ": not a regular file"},
        {"/dev/zero", "cannot read /dev/zero: not a regular file"},
        {"/dev/urandom", "cannot read /dev/urandom: not a regular file"},
        {large.Path(), "cannot read " + large.Path() + ": larger than 1024 KiB"},
        {"/nonexistent/dorvash.conf", "cannot read /nonexistent/dorvash.conf: No such file or "
                                      "directory"},
    };
    // The folder and the FIFO must still exist while this loop runs, so they are removed only
    // after it.
    for (const auto& c : cases) {
        EXPECT_EQ(ParseServerOptions({"--config", c.path}).Error, c.error) << c.path;
    }
    // The FIFO goes first, because rmdir removes only an empty folder.
    std::remove(fifo.c_str());
    rmdir(folder);

    // The one device that is accepted: it reads as an empty configuration, and ServerProcess
    // starts its servers with it.
    EXPECT_EQ(ParseServerOptions({"--config", "/dev/null"}).Error, "");
    // The three bytes are the UTF-8 byte-order mark. A hex escape takes in all hex digits that
    // follow, so the key after it must not start with a to f: "port" is fine, "bind" would become
    // part of the last escape.
    const ConfigFile marked("\xEF\xBB\xBFport = 7000\n");
    const ParsedOptions parsed = ParseServerOptions({"--config", marked.Path()});
    EXPECT_EQ(parsed.Error, "");
    EXPECT_EQ(parsed.Options.Port, 7000);
}

TEST(ServerConfig, AKeyGivenTwiceWarnsNamingBothLines) {
    const ConfigFile file("port = 7000\n# later\nmax-clients = 5\nport = 7001\nport = 7002\n"
                          "max-pending = 100\n");
    const ParsedOptions parsed = ParseServerOptions({"--config", file.Path()});
    EXPECT_EQ(parsed.Error, "");
    EXPECT_EQ(parsed.Options.Port, 7002);
    const std::string& f = file.Path();
    EXPECT_EQ(parsed.Warnings,
              (std::vector<std::string>{
                  f + ":4: port given again: this line wins over " + f + ":1",
                  f + ":5: port given again: this line wins over " + f + ":4",
                  f + ":6: max-pending is no longer used: an unfinished command counts against "
                      "max-command"}));
}

// --check-config prints the settings in the file's own form: read back, they are the same.
TEST(ServerConfig, TheEffectiveSettingsReadBackTheSame) {
    // The settings come from the file, from the command line (node) and from the defaults
    // (max-clients); the printed text must show all three kinds.
    const ConfigFile file("port = 7000\nchat-rate = 0.25\nresume-seconds = 30\n"
                          "metrics = [::1]:9100\ncluster = nats://u:pw@h:4222,nats://h2:4222\n");
    const ParsedOptions parsed = ParseServerOptions({"--config", file.Path(), "--node", "n1"});
    ASSERT_EQ(parsed.Error, "");
    const std::string text = ServerSettingsText(parsed.Options);
    // The lines are looked for one by one, so their order in the text is free. The cluster line
    // shows *** in place of the user and password.
    for (const char* line :
         {"port = 7000\n", "chat-rate = 0.25\n", "resume-seconds = 30\n", "metrics = [::1]:9100\n",
          "node = n1\n", "max-clients = 10000\n", "cluster = nats://***@h:4222,nats://h2:4222\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    }
    // Searches the whole text, not just the cluster line, so no other setting's text may contain
    // these two letters.
    EXPECT_EQ(text.find("pw"), std::string::npos) << text;
    // Without the cluster, whose password is not shown, every line reads back as it was.
    ServerOptions alone = parsed.Options;
    // The masked URL could not give the real one back, so the round trip is made without a
    // cluster.
    alone.ClusterUrls.clear();
    const std::string aloneText = ServerSettingsText(alone);
    std::string withoutCluster;
    for (std::size_t at = 0; at < aloneText.size();) {
        // Points just past the newline, where the next line starts; the loop relies on the last
        // line ending in a newline too.
        const std::size_t end = aloneText.find('\n', at) + 1;
        const std::string line = aloneText.substr(at, end - at);
        // Settings printed with nothing after the "=" are left out of the file to be read again,
        // together with the cluster.
        if (line.rfind("cluster =", 0) != 0 && line.find("= \n") == std::string::npos) {
            withoutCluster += line;
        }
        at = end;
    }
    const ConfigFile again(withoutCluster);
    const ParsedOptions reread = ParseServerOptions({"--config", again.Path()});
    EXPECT_EQ(reread.Error, "");
    // Compared with the full text, including the lines left out, so those settings must come back
    // from the defaults as they were.
    EXPECT_EQ(ServerSettingsText(reread.Options), aloneText);
}

// Only an installed server reads /etc/dorvash-server.conf by default.
TEST(ServerConfig, TheDefaultFileIsAnInstalledServersOnly) {
    // Builds a small install tree in a temporary folder, so that the result does not depend on
    // what the machine has installed.
    char folder[] = "/tmp/dorvash-prefix-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::filesystem::path prefix(folder);
    std::filesystem::create_directories(prefix / "bin");
    EXPECT_EQ(DefaultConfigFor(prefix / "bin"), "") << "a build folder";
    // This documentation folder beside bin is the only thing that changes between the two checks,
    // so it is what marks a copy as installed.
    std::filesystem::create_directories(prefix / "share" / "doc" / "dorvash-server");
    EXPECT_EQ(DefaultConfigFor(prefix / "bin"), kDefaultConfigFile) << "an installed copy";
    std::filesystem::remove_all(prefix);
}

TEST(Motd, LinesBecomeSafeSystemLines) {
    // The text covers the ways a line could break out of its sys() command. The unmatched "(" is
    // dropped, while balanced ones stay; the \xA9 that would begin a new command is removed, so
    // nick(x) remains plain text inside sys(). The blank line in the middle becomes an empty
    // sys(), and those at the end vanish, which leaves 4 lines.
    const MotdText motd = MotdFromText("Welcome (to the club\r\nsys(evil)\xA9nick(x)\n\nBye\n\n\n");
    EXPECT_EQ(motd.Lines, 4u);
    EXPECT_EQ(motd.Commands, "\xA9sys(Welcome to the club)\xA9sys(sys(evil)nick(x))\xA9sys()"
                             "\xA9sys(Bye)");
    // Too many lines, each too long, so that both limits apply at once.
    std::string many;
    for (int i = 0; i < 80; ++i) {
        many += std::string(500, 'a') + "\n";
    }
    const MotdText capped = MotdFromText(many);
    EXPECT_EQ(capped.Lines, kMaxMotdLines);
    // Each line is cut to 400 bytes and wrapped: \xA9 and "sys(" make 5, the closing parenthesis
    // 1, so 406 bytes a line.
    EXPECT_EQ(capped.Commands.size(), kMaxMotdLines * (5 + 400 + 1));
    EXPECT_NE(ReadMotd("/nonexistent/motd").Error, "");
}

} // namespace
} // namespace dorvash::server
