// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line of dorvash-server, and the configuration file under it.

#include "ServerLimits.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace dorvash::server {

// Read by an installed server when it exists and no --config names another file.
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
    // --check-config: print the settings and stop.
    bool CheckOnly = false;
    // The configuration file that was read; empty when none.
    std::string ConfigFile;
    // Non-empty when the command line or the configuration file is wrong: one line that says
    // what is wrong, and where.
    std::string Error;
    // Lines that are not wrong but likely not meant (a key given twice, an option no longer
    // used), each naming its place.
    std::vector<std::string> Warnings;
};

// The configuration file (--config FILE, else `defaultConfig` when it exists) first, then the
// command line over it.
ParsedOptions ParseServerOptions(const std::vector<std::string>& arguments,
                                 const std::string& defaultConfig = kDefaultConfigFile);

// The default configuration file for a server in `programFolder`: kDefaultConfigFile for an
// installed copy (its documentation lies in ../share/doc/dorvash-server), none for one in a
// build folder, so that an installed package does not change developers' and tests' runs.
std::string DefaultConfigFor(const std::filesystem::path& programFolder);

enum class OptionResult { Set, UnknownName, BadValue };
// Sets the option `name` (without the leading "--", as in the configuration file).
OptionResult SetServerOption(ServerOptions& options, const std::string& name,
                             const std::string& value);
// What a bad value for `name` should have been ("from 1 to 1000000"), or empty.
std::string OptionRange(const std::string& name);

// The warning for an option of older versions that no longer acts, or empty.
std::string FoldedOptionWarning(std::string_view name);

// The effective settings in the configuration file's form, one "key = value" a line.
std::string ServerSettingsText(const ServerOptions& options);

// At most a short piece of `text` in double quotes, control and non-ASCII bytes escaped, for
// messages that quote what a user or a file gave.
std::string Quoted(std::string_view text);

// The text printed by --help.
std::string ServerUsage();

} // namespace dorvash::server
