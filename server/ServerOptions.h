#pragma once
// The command line of dorvash-server, and the configuration file under it.

#include "ServerLimits.h"

#include <cstddef>
#include <string>
#include <vector>

namespace dorvash::server {

// Read when it exists and no --config names another file.
inline constexpr const char* kDefaultConfigFile = "/etc/dorvash-server.conf";

struct ServerOptions {
    std::string BindAddress = "0.0.0.0";
    unsigned short Port = 9090;
    std::size_t MaxClients = 10000;
    std::size_t MaxPerAddress = 16;
    ServerLimits Limits;
    // Message of the day, shown to every client after the greeting; empty: none.
    std::string MotdFile;
    // ADDRESS:PORT of the metrics listener; empty: none.
    std::string MetricsAddress;
    unsigned short MetricsPort = 0;
    // NATS URLs of a cluster to join; empty: the server works alone and connects nowhere.
    std::vector<std::string> ClusterUrls;
    // This node's name in the cluster; empty: the host name and the port.
    std::string NodeName;
};

struct ParsedOptions {
    ServerOptions Options;
    bool ShowHelp = false;
    bool ShowVersion = false;
    // The configuration file that was read; empty when none.
    std::string ConfigFile;
    // Non-empty when the command line or the configuration file is wrong; the text says what
    // is wrong, and where.
    std::string Error;
};

// The configuration file (--config FILE, else `defaultConfig` when it exists) first, then the
// command line over it.
ParsedOptions ParseServerOptions(const std::vector<std::string>& arguments,
                                 const std::string& defaultConfig = kDefaultConfigFile);

enum class OptionResult { Set, UnknownName, BadValue };
// Sets the option `name` (without the leading "--", as in the configuration file).
OptionResult SetServerOption(ServerOptions& options, const std::string& name,
                             const std::string& value);

// The text printed by --help.
std::string ServerUsage();

} // namespace dorvash::server
