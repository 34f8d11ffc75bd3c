// dorvash-server: the Dorvash lobby server.
#include "Log.h"
#include "Server.h"
#include "ServerOptions.h"

#ifdef DORVASH_WITH_CLUSTER
#include "ClusterNode.h"
#endif

#include <asio.hpp>

#include <csignal>
#include <iostream>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
    using namespace dorvash::server;
    const ParsedOptions parsed =
        ParseServerOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (parsed.ShowHelp) {
        std::cout << ServerUsage();
        return 0;
    }
    if (!parsed.Error.empty()) {
        std::cerr << "dorvash-server: " << parsed.Error << "\n\n" << ServerUsage();
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    // One descriptor per client: take what the system allows, not the shell's default.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }

    asio::io_context io(1);
    EventLog log(&std::cerr);
    Server server(io, parsed.Options, log);
    asio::ip::tcp::endpoint bound;
    try {
        bound = server.Listen();
    } catch (const std::exception& error) {
        std::cerr << "dorvash-server: cannot listen on " << parsed.Options.BindAddress << ":"
                  << parsed.Options.Port << ": " << error.what() << "\n";
        return 1;
    }
#ifdef DORVASH_WITH_CLUSTER
    std::unique_ptr<dorvash::cluster::ClusterNode> cluster;
    if (!parsed.Options.ClusterUrls.empty()) {
        dorvash::cluster::ClusterSettings settings;
        settings.Urls = parsed.Options.ClusterUrls;
        settings.NodeName = parsed.Options.NodeName;
        if (settings.NodeName.empty()) {
            char host[256] = {};
            gethostname(host, sizeof host - 1);
            settings.NodeName = std::string(host) + ":" + std::to_string(bound.port());
        }
        try {
            // Cluster events come on NATS threads; the log is written on the server's own.
            cluster = std::make_unique<dorvash::cluster::ClusterNode>(
                settings, [&io, &log](const std::string& line) {
                    asio::post(io, [&log, line] { log.Write(line); });
                });
        } catch (const dorvash::cluster::ClusterError& error) {
            std::cerr << "dorvash-server: cannot join the cluster: " << error.what() << "\n";
            return 1;
        }
        log.Write(cluster->JoinedLine());
    }
#else
    if (!parsed.Options.ClusterUrls.empty()) {
        std::cerr << "dorvash-server: built without cluster support (libnats-dev)\n";
        return 2;
    }
#endif
    asio::signal_set signals(io, SIGINT, SIGTERM);
    signals.async_wait([&](const asio::error_code& error, int) {
        if (!error) {
            log.Write("stopping");
            server.Stop();
        }
    });
    std::cout << "listening on " << bound.address().to_string() << ":" << bound.port() << std::endl;
    io.run();
    return 0;
}
