// SPDX-License-Identifier: GPL-3.0-or-later
// dorvash-server: the Dorvash lobby server.
#include "Log.h"
#include "Metrics.h"
#include "Motd.h"
#include "Server.h"
#include "ServerOptions.h"
#include "ServiceNotify.h"
#include "version/Version.h"

#include "ClusterModule.h"

#include <asio.hpp>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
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

std::filesystem::path ProgramFolder() {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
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
                log.Warn("motd kept: " + motd.Error);
            }
        }
        RereadMotdOnHangup(hangup, path, server, log);
    });
}

// Joins the cluster; while NATS cannot be reached, tries again with a growing wait (1 s
// doubling to 30 s) instead of giving up, so that a node started before NATS comes up
// joins when it does. None, with the exit status, when stopped by SIGINT/SIGTERM meanwhile or
// when waiting mends nothing (the module is missing, the node name is taken).
std::unique_ptr<ClusterMembership> JoinWhenReachable(const ClusterJoin& join, EventLog& log,
                                                     bool journal, int& status) {
    // The waits run on a loop of their own: the lobby's loop would start serving clients. Its
    // signal set also catches a SIGTERM that comes while a join is being tried.
    asio::io_context pause(1);
    asio::signal_set stop(pause, SIGINT, SIGTERM);
    bool stopped = false;
    stop.async_wait([&](const asio::error_code& error, int) {
        stopped = !error;
        pause.stop();
    });
    std::chrono::seconds wait(1);
    for (;;) {
        std::string error;
        std::unique_ptr<ClusterMembership> cluster = JoinCluster(join, error);
        if (cluster) {
            return cluster;
        }
        if (error.find(": cannot connect to ") == std::string::npos) {
            std::cerr << (journal ? "<3>" : "") << "dorvash-server: " << error << "\n";
            status = error.rfind("cannot join", 0) == 0 ? 1 : 2;
            return nullptr;
        }
        log.Warn(error + "; trying again in " + std::to_string(wait.count()) + " s");
        pause.run_for(wait);
        if (stopped) {
            log.Write("stopping");
            status = 0;
            return nullptr;
        }
        wait = std::min(wait * 2, std::chrono::seconds(30));
    }
}

} // namespace

int main(int argc, char** argv) {
    // Before anything slow: a SIGHUP or SIGTERM while the server starts is handled, not fatal.
    asio::io_context io(1);
    asio::signal_set signals(io, SIGINT, SIGTERM);
    asio::signal_set hangup(io, SIGHUP);
    std::signal(SIGPIPE, SIG_IGN);

    const bool journal = UnderSystemd();
    EventLog log(&std::cerr, !journal);
    // Errors before the log's first line: one line, with the journal's priority.
    const auto fail = [&](const std::string& text, int status) {
        std::cerr << (journal ? "<3>" : "") << "dorvash-server: " << text << "\n";
        return status;
    };
    const ParsedOptions parsed = ParseServerOptions(std::vector<std::string>(argv + 1, argv + argc),
                                                    DefaultConfigFor(ProgramFolder()));
    if (parsed.ShowHelp) {
        std::cout << ServerUsage();
        return 0;
    }
    if (parsed.ShowVersion) {
        std::cout << dorvash::VersionLine("dorvash-server") << "\n";
        return 0;
    }
    for (const std::string& warning : parsed.Warnings) {
        log.Warn(warning);
    }
    if (!parsed.Error.empty()) {
        return fail(parsed.Error, 2);
    }
    const ServerOptions& options = parsed.Options;
    MotdText motd;
    if (!options.MotdFile.empty()) {
        motd = ReadMotd(options.MotdFile);
        if (!motd.Error.empty()) {
            return fail(motd.Error, 2);
        }
    }
    if (parsed.CheckOnly) {
        std::cout << "# "
                  << (parsed.ConfigFile.empty() ? "no configuration file" : parsed.ConfigFile)
                  << "\n"
                  << ServerSettingsText(options);
        return 0;
    }
    RaiseFileLimit();

    if (!parsed.ConfigFile.empty()) {
        log.Write("configuration " + parsed.ConfigFile);
    }
    if (rlimit files{}; getrlimit(RLIMIT_NOFILE, &files) == 0 &&
                        files.rlim_cur < options.MaxClients + kSpareDescriptors) {
        log.Warn("descriptor limit " + std::to_string(files.rlim_cur) + " is below max-clients " +
                 std::to_string(options.MaxClients) +
                 ": connections beyond it wait until others leave");
    }
    Server server(io, options, log);
    server.SetGreeting(motd.Commands);
    asio::ip::tcp::endpoint bound;
    try {
        bound = server.Listen();
    } catch (const std::exception& error) {
        return fail("cannot listen on " + options.BindAddress + ":" + std::to_string(options.Port) +
                        ": " + error.what(),
                    1);
    }
    std::optional<MetricsListener> metrics;
    bool ready = false;
    if (!options.MetricsAddress.empty()) {
        const double started =
            std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        metrics.emplace(io, [&server, started] {
            return MetricsText(server.Metrics(), ReadProcessFigures(started));
        });
        metrics->SetReadiness([&ready] { return ready; });
        try {
            const asio::ip::tcp::endpoint at =
                metrics->Listen(options.MetricsAddress, options.MetricsPort);
            log.Write("metrics on " + at.address().to_string() + ":" + std::to_string(at.port()));
        } catch (const std::exception& error) {
            return fail("cannot serve metrics on " + options.MetricsAddress + ":" +
                            std::to_string(options.MetricsPort) + ": " + error.what(),
                        1);
        }
    }
    ServiceNotifier notifier(io);
    std::unique_ptr<ClusterMembership> cluster;
    if (!options.ClusterUrls.empty()) {
        std::string node = options.NodeName;
        if (node.empty()) {
            char host[256] = {};
            gethostname(host, sizeof host - 1);
            node = std::string(host) + ":" + std::to_string(bound.port());
        }
        notifier.Status("joining the cluster");
        int status = 0;
        cluster = JoinWhenReachable({io, server, log, options, node}, log, journal, status);
        if (!cluster) {
            return status;
        }
        log.Write(cluster->JoinedLine());
    }
    signals.async_wait([&](const asio::error_code& error, int) {
        if (!error) {
            log.Write("stopping");
            ready = false;
            notifier.Stopping();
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
    const std::string listening =
        "listening on " + bound.address().to_string() + ":" + std::to_string(bound.port());
    std::cout << listening << std::endl;
    ready = true;
    notifier.Ready(listening);
    notifier.StartWatchdog();
    io.run();
    return 0;
}
