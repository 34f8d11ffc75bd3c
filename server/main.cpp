// dorvash-server: the Dorvash lobby server.
#include "Log.h"
#include "Metrics.h"
#include "Motd.h"
#include "Server.h"
#include "ServerOptions.h"
#include "version/Version.h"

#include "ClusterModule.h"

#include <asio.hpp>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

// The listening socket, the poller and the log, besides one descriptor per client.
constexpr rlim_t kSpareDescriptors = 16;

namespace {

using namespace dorvash::server;

// Started by systemd, whose journal stamps every line itself.
bool UnderSystemd() {
    return std::getenv("JOURNAL_STREAM") != nullptr || std::getenv("INVOCATION_ID") != nullptr;
}

// One descriptor per client: take what the system allows, not the shell's default.
void RaiseFileLimit() {
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
}

// SIGHUP reads the message of the day again; a file gone bad keeps the old text.
void RereadMotdOnHangup(asio::signal_set& hangup, const std::string& path, Server& server,
                        EventLog& log) {
    hangup.async_wait([&hangup, &path, &server, &log](const asio::error_code& error, int) {
        if (error) {
            return;
        }
        if (!path.empty()) {
            const MotdText motd = ReadMotd(path);
            if (motd.Error.empty()) {
                server.SetGreeting(motd.Commands);
                log.Write("motd read again: " + std::to_string(motd.Lines) + " lines");
            } else {
                log.Write("motd kept: " + motd.Error);
            }
        }
        RereadMotdOnHangup(hangup, path, server, log);
    });
}

} // namespace

int main(int argc, char** argv) {
    const ParsedOptions parsed =
        ParseServerOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (parsed.ShowHelp) {
        std::cout << ServerUsage();
        return 0;
    }
    if (parsed.ShowVersion) {
        std::cout << dorvash::VersionLine("dorvash-server") << "\n";
        return 0;
    }
    if (!parsed.Error.empty()) {
        std::cerr << "dorvash-server: " << parsed.Error << "\n";
        if (parsed.ConfigFile.empty() || parsed.Error.rfind(parsed.ConfigFile, 0) != 0) {
            std::cerr << "\n" << ServerUsage();
        }
        return 2;
    }
    const ServerOptions& options = parsed.Options;
    MotdText motd;
    if (!options.MotdFile.empty()) {
        motd = ReadMotd(options.MotdFile);
        if (!motd.Error.empty()) {
            std::cerr << "dorvash-server: " << motd.Error << "\n";
            return 2;
        }
    }
    std::signal(SIGPIPE, SIG_IGN);
    RaiseFileLimit();

    asio::io_context io(1);
    EventLog log(&std::cerr, !UnderSystemd());
    if (!parsed.ConfigFile.empty()) {
        log.Write("configuration " + parsed.ConfigFile);
    }
    if (rlimit files{}; getrlimit(RLIMIT_NOFILE, &files) == 0 &&
                        files.rlim_cur < options.MaxClients + kSpareDescriptors) {
        log.Write("descriptor limit " + std::to_string(files.rlim_cur) + " is below max-clients " +
                  std::to_string(options.MaxClients) +
                  ": connections beyond it wait until others leave");
    }
    Server server(io, options, log);
    server.SetGreeting(motd.Commands);
    asio::ip::tcp::endpoint bound;
    try {
        bound = server.Listen();
    } catch (const std::exception& error) {
        std::cerr << "dorvash-server: cannot listen on " << options.BindAddress << ":"
                  << options.Port << ": " << error.what() << "\n";
        return 1;
    }
    std::optional<MetricsListener> metrics;
    if (!options.MetricsAddress.empty()) {
        metrics.emplace(io, [&server] { return MetricsText(server.Metrics()); });
        try {
            const asio::ip::tcp::endpoint at =
                metrics->Listen(options.MetricsAddress, options.MetricsPort);
            log.Write("metrics on " + at.address().to_string() + ":" + std::to_string(at.port()));
        } catch (const std::exception& error) {
            std::cerr << "dorvash-server: cannot serve metrics on " << options.MetricsAddress << ":"
                      << options.MetricsPort << ": " << error.what() << "\n";
            return 1;
        }
    }
    std::unique_ptr<ClusterMembership> cluster;
    if (!options.ClusterUrls.empty()) {
        std::string node = options.NodeName;
        if (node.empty()) {
            char host[256] = {};
            gethostname(host, sizeof host - 1);
            node = std::string(host) + ":" + std::to_string(bound.port());
        }
        std::string error;
        cluster = JoinCluster({io, server, log, options, node}, error);
        if (!cluster) {
            std::cerr << "dorvash-server: " << error << "\n";
            return error.rfind("cannot join", 0) == 0 ? 1 : 2;
        }
        log.Write(cluster->JoinedLine());
    }
    asio::signal_set signals(io, SIGINT, SIGTERM);
    asio::signal_set hangup(io, SIGHUP);
    signals.async_wait([&](const asio::error_code& error, int) {
        if (!error) {
            log.Write("stopping");
            server.Stop();
            if (cluster) {
                cluster->Stop();
            }
            if (metrics) {
                metrics->Stop();
            }
            hangup.cancel();
        }
    });
    RereadMotdOnHangup(hangup, options.MotdFile, server, log);
    std::cout << "listening on " << bound.address().to_string() << ":" << bound.port() << std::endl;
    io.run();
    return 0;
}
