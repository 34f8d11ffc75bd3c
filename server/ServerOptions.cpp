#include "ServerOptions.h"

#include "ServerConfig.h"
#include "net/protocol/KeptGames.h"

#include <asio/ip/address.hpp>

#include <charconv>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <utility>

namespace dorvash::server {

namespace {

using OptionSetter = std::function<bool(const std::string&)>;

template <typename Number> bool ReadNumber(const std::string& text, Number& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

// A count or size that must be at least `least`.
template <typename Number> OptionSetter Setter(Number& target, Number least) {
    return [&target, least](const std::string& text) {
        Number value{};
        if (!ReadNumber(text, value) || value < least) {
            return false;
        }
        target = value;
        return true;
    };
}

// A number within [least, most].
template <typename Number> OptionSetter Bounded(Number& target, Number least, Number most) {
    return [&target, least, most](const std::string& text) {
        Number value{};
        if (!ReadNumber(text, value) || !(value >= least && value <= most)) {
            return false;
        }
        target = value;
        return true;
    };
}

bool IsAddress(const std::string& text) {
    asio::error_code error;
    asio::ip::make_address(text, error);
    return !error;
}

// ADDRESS:PORT, an IPv6 address in brackets.
bool SetMetrics(ServerOptions& o, const std::string& text) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos) {
        return false;
    }
    std::string address = text.substr(0, colon);
    if (address.size() > 2 && address.front() == '[' && address.back() == ']') {
        address = address.substr(1, address.size() - 2);
    }
    unsigned short port = 0;
    if (!IsAddress(address) || !ReadNumber(text.substr(colon + 1), port)) {
        return false;
    }
    o.MetricsAddress = address;
    o.MetricsPort = port;
    return true;
}

// A comma-separated list of NATS URLs, none empty.
bool ReadUrls(const std::string& text, std::vector<std::string>& urls) {
    urls.clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        const std::string url = text.substr(start, comma - start);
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

// Every option that takes a value, by its name without "--"; each is also a key of the
// configuration file.
std::map<std::string, OptionSetter> OptionSetters(ServerOptions& o) {
    ServerLimits& l = o.Limits;
    const std::size_t one = 1;
    const double anyRate = std::numeric_limits<double>::min();
    return {
        {"bind",
         [&o](const std::string& text) {
             o.BindAddress = text;
             return IsAddress(text);
         }},
        {"port", Setter(o.Port, static_cast<unsigned short>(0))},
        {"max-clients", Setter(o.MaxClients, one)},
        {"max-per-address", Setter(o.MaxPerAddress, one)},
        {"max-command", Setter(l.MaxCommandBytes, std::size_t{16})},
        {"max-pending", Setter(l.MaxPendingBytes, std::size_t{16})},
        {"max-queued", Setter(l.MaxQueuedBytes, std::size_t{1024})},
        {"command-burst", Setter(l.CommandBurst, 1.0)},
        {"command-rate", Setter(l.CommandsPerSecond, anyRate)},
        {"flood-time", Setter(l.FloodSeconds, anyRate)},
        {"chat-burst", Setter(l.ChatBurst, 1.0)},
        {"chat-rate", Setter(l.ChatLinesPerSecond, anyRate)},
        {"resume-seconds", Setter(l.ResumeSeconds, 0.0)},
        {"ping-after", Bounded(l.PingSeconds, kLeastPingMs / 1000.0, kMostPingMs / 1000.0)},
        {"drop-after", Bounded(l.SilentSeconds, kLeastSilentMs / 1000.0, kMostSilentMs / 1000.0)},
        {"motd",
         [&o](const std::string& text) {
             o.MotdFile = text;
             return !text.empty();
         }},
        {"metrics", [&o](const std::string& text) { return SetMetrics(o, text); }},
        {"cluster", [&o](const std::string& text) { return ReadUrls(text, o.ClusterUrls); }},
        {"node",
         [&o](const std::string& text) {
             o.NodeName = text;
             // "|" splits the entries of the lobby's log, ";" the counts of a mark.
             return !text.empty() && text.find_first_of("|;") == std::string::npos;
         }},
    };
}

} // namespace

OptionResult SetServerOption(ServerOptions& options, const std::string& name,
                             const std::string& value) {
    const auto setters = OptionSetters(options);
    const auto setter = setters.find(name);
    if (setter == setters.end()) {
        return OptionResult::UnknownName;
    }
    return setter->second(value) ? OptionResult::Set : OptionResult::BadValue;
}

std::string ServerUsage() {
    return "Usage: dorvash-server [options]\n"
           "The Dorvash lobby server.\n"
           "\n"
           "  --bind ADDRESS         address to listen on (default 0.0.0.0)\n"
           "  --port N               TCP port, 0 takes a free one (default 9090)\n"
           "  --max-clients N        connections held at most (default 10000)\n"
           "  --max-per-address N    connections and waiting seats from one address at\n"
           "                         most (default 16)\n"
           "  --max-command BYTES    longest command (default 8192)\n"
           "  --max-pending BYTES    unfinished input held per connection (default 65536)\n"
           "  --max-queued BYTES     output queued for a slow reader (default 1048576)\n"
           "  --command-burst N      commands a connection may send at once (default 192)\n"
           "  --command-rate N       commands per second after a burst (default 64)\n"
           "  --flood-time S         seconds a connection may stay over its command budget\n"
           "                         before it is closed (default 60)\n"
           "  --chat-burst N         chat lines a connection may send at once (default 8)\n"
           "  --chat-rate N          chat lines per second after a burst (default 0.5)\n"
           "  --resume-seconds N     how long a dropped player's seat waits (default 120)\n"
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
           "  --config FILE          configuration file (default " +
           std::string(kDefaultConfigFile) +
           " when it exists):\n"
           "                         one KEY = VALUE a line, each KEY an option above\n"
           "                         without its \"--\"; the command line wins\n"
           "  --version              show the version\n"
           "  --help                 show this text\n"
           "\n"
           "Prints \"listening on ADDRESS:PORT\" once it accepts connections.\n"
           "A connection beyond a limit is closed; commands beyond their rate wait, chat\n"
           "lines beyond theirs are dropped.\n";
}

ParsedOptions ParseServerOptions(const std::vector<std::string>& arguments,
                                 const std::string& defaultConfig) {
    ParsedOptions parsed;
    // The names are checked first, the values once the configuration file lies under them.
    std::vector<std::pair<std::string, std::string>> given;
    std::string config;
    const std::map<std::string, OptionSetter> names = OptionSetters(parsed.Options);
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        if (name == "--help" || name == "-h") {
            parsed.ShowHelp = true;
            return parsed;
        }
        if (name == "--version") {
            parsed.ShowVersion = true;
            return parsed;
        }
        const bool isConfig = name == "--config";
        if (name.rfind("--", 0) != 0 || (!isConfig && names.count(name.substr(2)) == 0)) {
            parsed.Error = "unknown option " + name;
            return parsed;
        }
        if (i + 1 == arguments.size()) {
            parsed.Error = name + " needs a value";
            return parsed;
        }
        const std::string& value = arguments[++i];
        if (isConfig) {
            config = value;
        } else {
            given.emplace_back(name, value);
        }
    }
    std::error_code ignored;
    if (config.empty() && !defaultConfig.empty() &&
        std::filesystem::exists(defaultConfig, ignored)) {
        config = defaultConfig;
    }
    if (!config.empty()) {
        parsed.ConfigFile = config;
        parsed.Error = LoadServerConfig(config, parsed.Options);
        if (!parsed.Error.empty()) {
            return parsed;
        }
    }
    for (const auto& [name, value] : given) {
        if (SetServerOption(parsed.Options, name.substr(2), value) != OptionResult::Set) {
            parsed.Error = "bad value for " + name + ": " + value;
            return parsed;
        }
    }
    const ServerLimits& limits = parsed.Options.Limits;
    if (limits.SilentSeconds < 2 * limits.PingSeconds) {
        parsed.Error = "--drop-after must be at least twice --ping-after";
    }
    return parsed;
}

} // namespace dorvash::server
