// dorvash-server: the Dorvash lobby server.
#include "Log.h"
#include "Server.h"
#include "ServerOptions.h"

#include <asio.hpp>

#include <csignal>
#include <iostream>
#include <string>
#include <sys/resource.h>
#include <vector>

// The listening socket, the poller and the log, besides one descriptor per client.
constexpr rlim_t kSpareDescriptors = 16;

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
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 &&
        files.rlim_cur < parsed.Options.MaxClients + kSpareDescriptors) {
        log.Write("descriptor limit " + std::to_string(files.rlim_cur) +
                  " is below --max-clients " + std::to_string(parsed.Options.MaxClients) +
                  ": connections beyond it wait until others leave");
    }
    Server server(io, parsed.Options, log);
    asio::ip::tcp::endpoint bound;
    try {
        bound = server.Listen();
    } catch (const std::exception& error) {
        std::cerr << "dorvash-server: cannot listen on " << parsed.Options.BindAddress << ":"
                  << parsed.Options.Port << ": " << error.what() << "\n";
        return 1;
    }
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
