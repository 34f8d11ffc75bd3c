#pragma once
// The command line of dorvash-server.

#include "ServerLimits.h"

#include <cstddef>
#include <string>
#include <vector>

namespace dorvash::server {

struct ServerOptions {
    std::string BindAddress = "0.0.0.0";
    unsigned short Port = 9090;
    std::size_t MaxClients = 10000;
    std::size_t MaxPerAddress = 16;
    ServerLimits Limits;
    // NATS URLs of a cluster to join; empty: the server works alone and connects nowhere.
    std::vector<std::string> ClusterUrls;
    // This node's name in the cluster; empty: the host name and the port.
    std::string NodeName;
};

struct ParsedOptions {
    ServerOptions Options;
    bool ShowHelp = false;
    // Non-empty when the command line is wrong; the text says what is wrong.
    std::string Error;
};

ParsedOptions ParseServerOptions(const std::vector<std::string>& arguments);

// The text printed by --help.
std::string ServerUsage();

} // namespace dorvash::server
