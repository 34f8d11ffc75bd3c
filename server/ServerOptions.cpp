// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerOptions.h"

#include "ServerConfig.h"
#include "net/protocol/KeptGames.h"

#include <asio/ip/address.hpp>

#include <algorithm>
#include <charconv>
#include <functional>
#include <map>
#include <type_traits>
#include <utility>

namespace dorvash::server {

namespace {

// One option that takes a value: how it is set, shown and bounded.
struct Option {
    // False when the text is not accepted. Set and Get refer to fields of the ServerOptions that
    // Options() was given, so an Option must not outlive that object.
    std::function<bool(const std::string&)> Set;
    // Not always a text that Set takes back: cluster hides its credentials, and metrics is empty
    // when it is off.
    std::function<std::string()> Get;
    // "from A to B" for numbers, else empty.
    std::string Range;
};

// Plain digits ("1000000", "0.001"), the way a configuration file writes them.
template <typename Number> std::string NumberText(Number value) {
    // Enough for any double in fixed notation: the largest has 309 digits before the point.
    char text[512];
    std::to_chars_result result;
    if constexpr (std::is_floating_point_v<Number>) {
        // Without the fixed format, the shortest form would be chosen and 1000000 would read
        // "1e+06".
        result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    } else {
        result = std::to_chars(text, text + sizeof text, value);
    }
    const auto [end, ec] = result;
    return ec == std::errc() ? std::string(text, end) : std::string();
}

// Takes the text only if all of it is one number that fits the type. "64k", " 64", "+64" and an
// empty text fail, as does "-1" for an unsigned type or "70000" for a port. from_chars ignores the
// locale, so the decimal sign is always a point.
template <typename Number> bool ReadNumber(const std::string& text, Number& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

// A number from `least` to `most`; "inf" and "nan" are never inside.
template <typename Number> Option NumberOption(Number& target, Number least, Number most) {
    // The target is captured by reference and the bounds by value, since the bounds are gone once
    // this function returns.
    return {[&target, least, most](const std::string& text) {
                Number value{};
                // Written as "not inside" on purpose: each comparison with a NaN is false, so a
                // test for "below or above" would let it through.
                if (!ReadNumber(text, value) || !(value >= least && value <= most)) {
                    return false;
                }
                // Reached only by a good value, so a refused one leaves the former setting in
                // place.
                target = value;
                return true;
            },
            [&target] { return NumberText(target); },
            "from " + NumberText(least) + " to " + NumberText(most)};
}

// Takes numeric IPv4 and IPv6 addresses only; make_address looks up no host names. Server::Listen
// parses the bind address with the same function, so what passes here parses there.
bool IsAddress(const std::string& text) {
    asio::error_code error;
    asio::ip::make_address(text, error);
    return !error;
}

// ADDRESS:PORT, an IPv6 address in brackets.
bool SetMetrics(ServerOptions& o, const std::string& text) {
    // The last colon, because an IPv6 address has colons of its own: "[::1]:9100" splits into
    // "[::1]" and "9100", and the brackets then go.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos) {
        return false;
    }
    std::string address = text.substr(0, colon);
    // "[]" is too short to be stripped and fails as an address below.
    if (address.size() > 2 && address.front() == '[' && address.back() == ']') {
        address = address.substr(1, address.size() - 2);
    }
    // The type sets the upper bound: ReadNumber refuses what does not fit 16 bits.
    unsigned short port = 0;
    if (!IsAddress(address) || !ReadNumber(text.substr(colon + 1), port)) {
        return false;
    }
    // Address and port are stored only when both are good, so a refused text changes neither.
    o.MetricsAddress = address;
    o.MetricsPort = port;
    return true;
}

// Writes the setting back in the form SetMetrics reads. An empty address means that no metrics
// listener is set.
std::string MetricsText(const ServerOptions& o) {
    if (o.MetricsAddress.empty()) {
        return "";
    }
    // Only an IPv6 address contains a colon; it gets its brackets back, to keep its last group
    // apart from the port.
    const bool v6 = o.MetricsAddress.find(':') != std::string::npos;
    return (v6 ? "[" + o.MetricsAddress + "]" : o.MetricsAddress) + ":" +
           std::to_string(o.MetricsPort);
}

// A comma-separated list of NATS URLs, none empty.
bool ReadUrls(const std::string& text, std::vector<std::string>& urls) {
    // Starts afresh, so that a list on the command line replaces the one from the configuration
    // file instead of adding to it.
    urls.clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        // Without a further comma the length is npos less start, still more than what is left, and
        // substr stops at the end of the text.
        const std::string url = text.substr(start, comma - start);
        // Refuses an empty text, "a,,b", ",a" and also "a,", whose last round starts at the very
        // end. The URLs before the gap are already in the list by then, so a caller must not use
        // it after false.
        if (url.empty()) {
            return false;
        }
        urls.push_back(url);
        if (comma == std::string::npos) {
            return true;
        }
        start = comma + 1;
    }
}

// The URLs as the log shows them: user names and passwords left out.
std::string HiddenUrls(const std::vector<std::string>& urls) {
    std::string text;
    for (const std::string& url : urls) {
        const std::size_t scheme = url.find("://");
        // The last "@", so that a password containing one is hidden whole: u:p@q@host behind the
        // scheme is shown as ***@host.
        const std::size_t at = url.rfind('@');
        std::string shown = url;
        // A URL without a scheme or without an "@" behind it is shown as it stands.
        if (scheme != std::string::npos && at != std::string::npos && at > scheme) {
            shown = url.substr(0, scheme + 3) + "***@" + url.substr(at + 1);
        }
        text += (text.empty() ? "" : ",") + shown;
    }
    return text;
}

// An option kept as the text itself once `valid` accepts it. The check is copied into Set, as it
// is called long after this function has returned. The empty range makes error messages leave out
// the bounds.
Option TextOption(std::string& target, std::function<bool(const std::string&)> valid) {
    return {[&target, valid](const std::string& text) {
                if (!valid(text)) {
                    return false;
                }
                target = text;
                return true;
            },
            [&target] { return target; }, ""};
}

// Every option that takes a value, by its name without "--"; each is also a key of the
// configuration file. The ranges keep every figure finite and the server responsive: no
// limit so small that the loop wakes all the time, nor so large that a conversion overflows.
std::map<std::string, Option> Options(ServerOptions& o) {
    ServerLimits& l = o.Limits;
    // Typed constants, because NumberOption deduces a single type from the target and both bounds:
    // a plain 1 is an int and would not compile beside a size_t.
    const std::size_t one = 1;
    const std::size_t million = 1000000;
    // The map sorts by name, which is the order ServerSettingsText prints. A new option needs an
    // entry here and its lines in ServerUsage; the configuration file and the command line then
    // both know it.
    return {
        {"bind", TextOption(o.BindAddress, IsAddress)},
        {"port",
         NumberOption(o.Port, static_cast<unsigned short>(0), static_cast<unsigned short>(65535))},
        {"max-clients", NumberOption(o.MaxClients, one, million)},
        {"max-per-address", NumberOption(o.MaxPerAddress, one, million)},
        {"max-command", NumberOption(l.MaxCommandBytes, std::size_t{16}, std::size_t{16} << 20)},
        {"max-queued", NumberOption(l.MaxQueuedBytes, std::size_t{1024}, std::size_t{1} << 30)},
        {"command-burst", NumberOption(l.CommandBurst, 1.0, 1e6)},
        {"command-rate", NumberOption(l.CommandsPerSecond, 0.1, 1e6)},
        {"flood-time", NumberOption(l.FloodSeconds, 0.1, 86400.0)},
        {"chat-burst", NumberOption(l.ChatBurst, 1.0, 1e6)},
        {"chat-rate", NumberOption(l.ChatLinesPerSecond, 0.001, 1e6)},
        {"resume-seconds", NumberOption(l.ResumeSeconds, 0.0, 86400.0)},
        {"resume-drops", NumberOption(l.ResumeDrops, std::size_t{0}, std::size_t{1000})},
        {"ping-after", NumberOption(l.PingSeconds, kLeastPingMs / 1000.0, kMostPingMs / 1000.0)},
        {"drop-after",
         NumberOption(l.SilentSeconds, kLeastSilentMs / 1000.0, kMostSilentMs / 1000.0)},
        {"motd", TextOption(o.MotdFile, [](const std::string& text) { return !text.empty(); })},
        {"metrics",
         {[&o](const std::string& text) { return SetMetrics(o, text); },
          [&o] { return MetricsText(o); }, ""}},
        {"cluster",
         {[&o](const std::string& text) { return ReadUrls(text, o.ClusterUrls); },
          [&o] { return HiddenUrls(o.ClusterUrls); }, ""}},
        // "|" splits the entries of the lobby's log, ";" the counts of a mark; the name is
        // logged, so no control bytes.
        {"node", TextOption(o.NodeName,
                            [](const std::string& text) {
                                return !text.empty() &&
                                       text.find_first_of("|;") == std::string::npos &&
                                       std::none_of(text.begin(), text.end(), [](char c) {
                                           // The cast matters where char is signed: the bytes of a
                                           // UTF-8 letter would be negative, so below 0x20, and
                                           // the name would be refused.
                                           return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
                                       });
                            })},
    };
}

// An option of older versions, still accepted so that their files and command lines work.
// An unfinished command always counted against max-command first, so max-pending never acted.
constexpr std::string_view kFoldedOption = "max-pending";
// Starts with the bare name, so that the configuration file can put its line number before it and
// the command line its "--".
constexpr std::string_view kFoldedWarning = "max-pending is no longer used: an unfinished "
                                            "command counts against max-command";

} // namespace

OptionResult SetServerOption(ServerOptions& options, const std::string& name,
                             const std::string& value) {
    // Handled before the table, which does not list this name. The value must still be a whole
    // number but goes nowhere.
    if (name == kFoldedOption) {
        std::size_t ignored = 0;
        return ReadNumber(value, ignored) ? OptionResult::Set : OptionResult::BadValue;
    }
    // Built around the caller's object, so Set writes straight into it.
    const auto options_ = Options(options);
    const auto option = options_.find(name);
    if (option == options_.end()) {
        return OptionResult::UnknownName;
    }
    return option->second.Set(value) ? OptionResult::Set : OptionResult::BadValue;
}

std::string OptionRange(const std::string& name) {
    // The ranges do not depend on the settings, so any object will do to build the table.
    ServerOptions scratch;
    const auto options = Options(scratch);
    const auto option = options.find(name);
    // An unknown name gives the same empty text as an option without a range; callers then print
    // no parentheses.
    return option == options.end() ? "" : option->second.Range;
}

std::string ServerSettingsText(const ServerOptions& options) {
    // Options() needs an object it may write to, so the table is built on a copy, of which only
    // Get is used.
    ServerOptions copy = options;
    std::string text;
    for (const auto& [name, option] : Options(copy)) {
        // The same "KEY = VALUE" form that the configuration file has.
        text += name + " = " + option.Get() + "\n";
    }
    return text;
}

std::string Quoted(std::string_view text) {
    constexpr std::size_t kMost = 40;
    std::string quoted = "\"";
    // The limit counts bytes of the input, not of the result: 40 bytes that are all escaped take
    // 160 characters.
    for (std::size_t i = 0; i < text.size() && i < kMost; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Control bytes, quotes, backslashes and everything beyond ASCII are escaped, so that the
        // text stays on one line and its end is clear. A tab becomes \x09.
        if (byte < 0x20 || byte >= 0x7f || byte == '"' || byte == '\\') {
            static const char digits[] = "0123456789abcdef";
            quoted += "\\x";
            quoted += digits[byte >> 4];
            quoted += digits[byte & 15];
        } else {
            quoted += static_cast<char>(byte);
        }
    }
    quoted += "\"";
    // Tells the full length only when something was cut: 40 bytes are shown whole, 41 are not.
    if (text.size() > kMost) {
        quoted += "... (" + std::to_string(text.size()) + " bytes)";
    }
    return quoted;
}

// Defaults and ranges are typed in by hand here, so a change in ServerLimits.h or in Options()
// must be repeated: 8192 stands for the 8 * 1024 of MaxCommandBytes.
std::string ServerUsage() {
    return "Usage: dorvash-server [options]\n"
           "The Dorvash lobby server.\n"
           "\n"
           "  --bind ADDRESS         address to listen on (default 0.0.0.0)\n"
           "  --port N               TCP port, 0 takes a free one (default 9090)\n"
           "  --max-clients N        connections held at most (default 10000)\n"
           "  --max-per-address N    connections and waiting seats from one address at\n"
           "                         most (default 16)\n"
           "  --max-command BYTES    longest command, finished or not (default 8192)\n"
           "  --max-queued BYTES     output queued for a slow reader (default 1048576)\n"
           "  --command-burst N      commands a connection may send at once (default 192)\n"
           "  --command-rate N       commands per second after a burst (default 64)\n"
           "  --flood-time S         seconds a connection may stay over its command budget\n"
           "                         before it is closed (default 60)\n"
           "  --chat-burst N         chat lines a connection may send at once (default 8)\n"
           "  --chat-rate N          chat lines per second after a burst (default 0.5)\n"
           "  --resume-seconds N     how long a dropped player's seat waits (default 120)\n"
           "  --resume-drops N       drops of one player within 5 minutes that end the\n"
           "                         game when exceeded (default 5, 0 for no limit)\n"
           "  --ping-after S         seconds without output after which a program that\n"
           "                         speaks kept games 2 is sent a ping, 0.1 to 60 (default 5)\n"
           "  --drop-after S         seconds without input after which such a program\n"
           "                         counts as dropped, and seconds any client may leave\n"
           "                         output unacknowledged; 1 to 600, at least twice\n"
           "                         --ping-after (default 28)\n"
           "  --motd FILE            message of the day, shown after the greeting;\n"
           "                         SIGHUP reads it again\n"
           "  --metrics ADDRESS:PORT serve Prometheus metrics over HTTP there (default off)\n"
           "  --cluster URL[,URL...] join the cluster of these NATS servers\n"
           "  --node NAME            this server's name in the cluster (default HOST:PORT)\n"
           "  --config FILE          configuration file; an installed server reads\n"
           "                         " +
           std::string(kDefaultConfigFile) +
           " when it exists and none is named:\n"
           "                         one KEY = VALUE a line, each KEY an option above\n"
           "                         without its \"--\"; the command line wins\n"
           "  --check-config         print the settings in effect and exit: 0 when they\n"
           "                         are good, 2 when not\n"
           "  --version              show the version\n"
           "  --help                 show this text\n"
           "\n"
           "Prints \"listening on ADDRESS:PORT\" once it accepts connections.\n"
           "A connection beyond a limit is closed; commands beyond their rate wait, chat\n"
           "lines beyond theirs are dropped. A number outside its range is refused with the\n"
           "range.\n";
}

std::string DefaultConfigFor(const std::filesystem::path& programFolder) {
    std::error_code ignored;
    // The program counts as installed when its documentation folder lies beside its own folder:
    // for /usr/bin that is /usr/share/doc/dorvash-server. An error while looking counts as not
    // installed instead of throwing.
    const bool installed = std::filesystem::is_directory(
        programFolder / ".." / "share" / "doc" / "dorvash-server", ignored);
    return installed ? kDefaultConfigFile : "";
}

// Works in three steps: check the names and collect the values, apply the configuration file, then
// apply the collected values over it. The command line therefore wins wherever --config stands in
// it. The first error ends the parsing and is returned in Error.
ParsedOptions ParseServerOptions(const std::vector<std::string>& arguments,
                                 const std::string& defaultConfig) {
    ParsedOptions parsed;
    // The names are checked first, the values once the configuration file lies under them.
    std::vector<std::pair<std::string, std::string>> given;
    std::string config;
    // Used only to look up names; no value is set through it.
    const std::map<std::string, Option> names = Options(parsed.Options);
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        if (name == "--help" || name == "-h") {
            // Returns at once, so arguments behind it are not looked at, while a wrong name before
            // it has already been reported.
            parsed.ShowHelp = true;
            return parsed;
        }
        if (name == "--version") {
            parsed.ShowVersion = true;
            return parsed;
        }
        if (name == "--check-config") {
            // Takes no value, and parsing goes on, since the settings are still to be read and
            // checked.
            parsed.CheckOnly = true;
            continue;
        }
        const bool isConfig = name == "--config";
        // A name without the leading "--" becomes empty, which no option is called, so "port" is
        // reported as unknown.
        const std::string bare = name.rfind("--", 0) == 0 ? name.substr(2) : "";
        if (!isConfig && names.count(bare) == 0 && bare != kFoldedOption) {
            parsed.Error = "unknown option " + Quoted(name) + " (--help lists them)";
            return parsed;
        }
        if (i + 1 == arguments.size()) {
            parsed.Error = name + " needs a value";
            return parsed;
        }
        // The next argument is the value whatever it looks like: "--port --bind" takes "--bind" as
        // the port, which the last step refuses.
        const std::string& value = arguments[++i];
        if (isConfig) {
            // Given more than once, the last file is the one read; the files are not merged.
            config = value;
        } else {
            given.emplace_back(bare, value);
        }
    }
    std::error_code ignored;
    // The default file may be absent without an error. A file named with --config is not tested
    // here, so LoadServerConfig reports it when it is missing.
    if (config.empty() && !defaultConfig.empty() &&
        std::filesystem::exists(defaultConfig, ignored)) {
        config = defaultConfig;
    }
    if (!config.empty()) {
        parsed.ConfigFile = config;
        parsed.Error = LoadServerConfig(config, parsed.Options, parsed.Warnings);
        if (!parsed.Error.empty()) {
            return parsed;
        }
    }
    for (const auto& [name, value] : given) {
        // The names were checked in the first step, so anything but Set means a bad value here.
        if (SetServerOption(parsed.Options, name, value) != OptionResult::Set) {
            const std::string range = OptionRange(name);
            parsed.Error = "bad value for --" + name + ": " + Quoted(value) +
                           (range.empty() ? "" : " (" + range + ")");
            return parsed;
        }
        if (name == kFoldedOption) {
            parsed.Warnings.push_back("--" + std::string(kFoldedWarning));
        }
    }
    const ServerLimits& limits = parsed.Options.Limits;
    // Checked last, as the two values may come from different places. The defaults pass with 28
    // against 10; --ping-after 15 alone fails, because 28 is less than 30.
    if (limits.SilentSeconds < 2 * limits.PingSeconds) {
        parsed.Error = "--drop-after must be at least twice --ping-after";
    }
    return parsed;
}

// Lets ApplyServerConfig warn about the unused option without knowing its name; every other name
// gives an empty text.
std::string FoldedOptionWarning(std::string_view name) {
    return name == kFoldedOption ? std::string(kFoldedWarning) : std::string();
}

} // namespace dorvash::server
