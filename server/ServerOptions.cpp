#include "ServerOptions.h"

#include <charconv>
#include <functional>
#include <limits>
#include <map>

namespace dorvash::server {

namespace {

template <typename Number> bool ReadNumber(const std::string& text, Number& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

// A count or size that must be at least `least`.
template <typename Number>
std::function<bool(const std::string&)> Setter(Number& target, Number least) {
    return [&target, least](const std::string& text) {
        Number value{};
        if (!ReadNumber(text, value) || value < least) {
            return false;
        }
        target = value;
        return true;
    };
}

} // namespace

std::string ServerUsage() {
    return "Usage: dorvash-server [options]\n"
           "The Dorvash lobby server.\n"
           "\n"
           "  --bind ADDRESS         address to listen on (default 0.0.0.0)\n"
           "  --port N               TCP port, 0 takes a free one (default 9090)\n"
           "  --max-clients N        connections held at most (default 10000)\n"
           "  --max-per-address N    connections from one address at most (default 16)\n"
           "  --max-command BYTES    longest command (default 8192)\n"
           "  --max-pending BYTES    unfinished input held per connection (default 65536)\n"
           "  --max-queued BYTES     output queued for a slow reader (default 1048576)\n"
           "  --command-burst N      commands a connection may send at once (default 192)\n"
           "  --command-rate N       commands per second after a burst (default 64)\n"
           "  --chat-burst N         chat lines a connection may send at once (default 8)\n"
           "  --chat-rate N          chat lines per second after a burst (default 0.5)\n"
           "  --resume-seconds N     how long a dropped player's seat waits (default 120)\n"
           "  --help                 show this text\n"
           "\n"
           "Prints \"listening on ADDRESS:PORT\" once it accepts connections.\n"
           "A connection beyond a limit is closed; input beyond a rate is dropped.\n";
}

ParsedOptions ParseServerOptions(const std::vector<std::string>& arguments) {
    ParsedOptions parsed;
    ServerOptions& o = parsed.Options;
    ServerLimits& l = o.Limits;
    const std::size_t one = 1;
    const double anyRate = std::numeric_limits<double>::min();
    const std::map<std::string, std::function<bool(const std::string&)>> setters = {
        {"--bind",
         [&o](const std::string& text) {
             o.BindAddress = text;
             return !text.empty();
         }},
        {"--port", Setter(o.Port, static_cast<unsigned short>(0))},
        {"--max-clients", Setter(o.MaxClients, one)},
        {"--max-per-address", Setter(o.MaxPerAddress, one)},
        {"--max-command", Setter(l.MaxCommandBytes, std::size_t{16})},
        {"--max-pending", Setter(l.MaxPendingBytes, std::size_t{16})},
        {"--max-queued", Setter(l.MaxQueuedBytes, std::size_t{1024})},
        {"--command-burst", Setter(l.CommandBurst, 1.0)},
        {"--command-rate", Setter(l.CommandsPerSecond, anyRate)},
        {"--chat-burst", Setter(l.ChatBurst, 1.0)},
        {"--chat-rate", Setter(l.ChatLinesPerSecond, anyRate)},
        {"--resume-seconds", Setter(l.ResumeSeconds, 0.0)},
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        if (name == "--help" || name == "-h") {
            parsed.ShowHelp = true;
            return parsed;
        }
        const auto setter = setters.find(name);
        if (setter == setters.end()) {
            parsed.Error = "unknown option " + name;
            return parsed;
        }
        if (i + 1 == arguments.size()) {
            parsed.Error = name + " needs a value";
            return parsed;
        }
        const std::string& value = arguments[++i];
        if (!setter->second(value)) {
            parsed.Error = "bad value for " + name + ": " + value;
            return parsed;
        }
    }
    return parsed;
}

} // namespace dorvash::server
