// SPDX-License-Identifier: GPL-3.0-or-later
// server_load: relays game messages between pairs of connections through dorvash-server,
// and the same load through ngircd (PRIVMSG between the same pairs) in the same run.
#include "ChildProcess.h"
#include "LoadRun.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace dorvash::bench;

// Measures each chosen server in turn and prints one table row per run, followed by ratios between
// the runs that succeeded. One Options, filled from the command line, is handed read-only to the
// measuring functions, which copy its load settings and adapt the copy to their server. Each of
// them starts a child process, waits until it listens on loopback, and passes callbacks to RunLoad
// that sample the child's memory and processor time. Failures travel as text in the result's load
// error, so one server that fails to start does not stop the others. The descriptor limit has to
// be raised before any child or connection exists.
struct Options {
    std::string server = DORVASH_SERVER_PATH;
    std::string ngircd = "/usr/sbin/ngircd";
    // A second dorvash-server measured in the same run, such as an older build.
    std::string baseline;
    // ngircd first, then the baseline, then ours: alternate runs so that drift falls on all.
    bool reverse = false;
    LoadSettings load;
    bool smoke = false;
    // Remembers that --joining was given, so that MeasureNgircd replaces the number of connections
    // opening at once only when the user did not choose it.
    bool connectingSet = false;
    // Also run the dorvash load with kept games announced, side by side.
    bool kept = false;
};

// Result of one run. An empty name means that the run never took place, which Print and the ratios
// in main rely on to skip it. The sizes stay 0 until a callback samples them.
struct ServerFigures {
    std::string name;
    LoadResult load;
    long baseKiB = 0;
    long connectedKiB = 0;
    long idleKiB = 0;
    long peakKiB = 0;
};

void Usage() {
    std::cout << "Usage: server_load [--connections N] [--seconds S] [--window W] [--threads T]\n"
                 "                   [--joining J] [--kept]\n"
                 "                   [--server PATH] [--ngircd PATH|none] [--baseline PATH]\n"
                 "                   [--reverse] [--smoke]\n";
}

// Options apply from left to right: "--smoke --connections 100" runs 100 connections, while the
// reverse order ends with 20. A value option that comes last without its value fails its hasValue
// test and ends in the usage branch, like an unknown name.
bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        const bool hasValue = i + 1 < argc;
        if (name == "--smoke") {
            o.smoke = true;
            o.load.connections = 20;
            o.load.relaySeconds = 0.5;
            o.load.warmupSeconds = 0.2;
            o.ngircd = "none";
        } else if (name == "--kept") {
            o.kept = true;
        } else if (name == "--connections" && hasValue) {
            o.load.connections = std::atoi(argv[++i]);
        } else if (name == "--seconds" && hasValue) {
            o.load.relaySeconds = std::atof(argv[++i]);
        } else if (name == "--window" && hasValue) {
            o.load.window = std::atoi(argv[++i]);
        } else if (name == "--joining" && hasValue) {
            o.load.connectingAtOnce = std::atoi(argv[++i]);
            o.connectingSet = true;
        } else if (name == "--threads" && hasValue) {
            o.load.threads = std::atoi(argv[++i]);
        } else if (name == "--server" && hasValue) {
            o.server = argv[++i];
        } else if (name == "--ngircd" && hasValue) {
            o.ngircd = argv[++i];
        } else if (name == "--baseline" && hasValue) {
            o.baseline = argv[++i];
        } else if (name == "--reverse") {
            o.reverse = true;
        } else {
            Usage();
            return false;
        }
    }
    // A pair takes two connections. Since atoi gives 0 for text that is not a number, this also
    // rejects such text for these three counts.
    return o.load.connections >= 2 && o.load.threads >= 1 && o.load.window >= 1;
}

// One descriptor per connection in the generator, and one in the server, which raises its
// own limit the same way. False when the hard limit is too low for the run.
bool RaiseDescriptorLimit(int connections) {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    // A process may raise its soft limit up to the hard limit without privileges, so this needs no
    // root.
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    // The 64 leaves room for descriptors other than the load's sockets: 1000 connections ask for
    // 1064.
    const rlim_t needed = static_cast<rlim_t>(connections) + 64;
    if (limit.rlim_cur < needed) {
        std::fprintf(stderr,
                     "server_load: %d connections need %lu descriptors, the limit is %lu "
                     "(raise it with ulimit -Hn)\n",
                     connections, static_cast<unsigned long>(needed),
                     static_cast<unsigned long>(limit.rlim_cur));
        return false;
    }
    return true;
}

// Binding to port 0 lets the system pick an unused port, needed because ngircd's configuration
// must name a number before it starts. The acceptor closes on return, which releases the port for
// ngircd to bind.
unsigned short FreeLoopbackPort() {
    asio::io_context io;
    asio::ip::tcp::acceptor probe(io, {asio::ip::make_address("127.0.0.1"), 0});
    return probe.local_endpoint().port();
}

bool WaitForListener(unsigned short port) {
    // 250 tries with 20 ms between them give the server about 5 s. Each try takes a new socket, as
    // one whose connect failed is not reliably usable again. The connection that succeeds is
    // closed on return, before the load begins.
    for (int i = 0; i < 250; ++i) {
        asio::io_context io;
        asio::ip::tcp::socket socket(io);
        asio::error_code error;
        socket.connect({asio::ip::make_address("127.0.0.1"), port}, error);
        if (!error) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

ServerFigures MeasureDorvash(const Options& o, const std::string& path, const char* name,
                             bool kept) {
    ServerFigures figures{name, {}, 0, 0, 0, 0};
    // The same number serves as total and per-address limit, because the whole load comes from
    // this machine. 1000 connections give 1100, so the limits are not reached by the load itself.
    const std::string most = std::to_string(o.load.connections + 100);
    // Flood control is for people; the generator relays as fast as the server lets it.
    ChildProcess server({path, "--bind", "127.0.0.1", "--port", "0", "--max-clients", most,
                         "--max-per-address", most, "--command-burst", "1000000", "--command-rate",
                         "1000000"},
                        true);
    const std::string line = server.ReadLine(std::chrono::seconds(5));
    const auto colon = line.rfind(':');
    if (line.rfind("listening on ", 0) != 0 || colon == std::string::npos) {
        figures.load.error = "dorvash-server did not start";
        return figures;
    }
    LoadSettings load = o.load;
    load.protocol = Protocol::Dorvash;
    load.keepGames = kept;
    load.ports = {static_cast<unsigned short>(std::stoi(line.substr(colon + 1)))};
    // Taken once the server listens but before the load connects, since the per-connection figures
    // subtract this size.
    figures.baseKiB = server.ResidentKiB();
    // The callbacks write to other members of figures while RunLoad is still working; its result
    // then fills only the load member, so the samples survive. Both figures and server must
    // outlive this call, as the lambdas hold them by reference.
    figures.load = RunLoad(
        load, [&] { figures.connectedKiB = server.ResidentKiB(); },
        [&] {
            figures.idleKiB = server.ResidentKiB();
            figures.peakKiB = server.PeakKiB();
        },
        [&] { return server.CpuSeconds(); });
    return figures;
}

ServerFigures MeasureNgircd(const Options& o) {
    ServerFigures figures{"ngircd", {}, 0, 0, 0, 0};
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/dorvash-load-XXXXXX";
    if (mkdtemp(dir) == nullptr) {
        figures.load.error = "no temporary folder";
        return figures;
    }
    // ngircd drops root for "nobody", who must be able to write its pid file here.
    chmod(dir, 0777);
    const unsigned short port = FreeLoopbackPort();
    const std::string config = std::string(dir) + "/ngircd.conf";
    // The temporary stream is flushed and closed at the end of this statement, so the
    // configuration is complete before ngircd reads it.
    std::ofstream(config) << "[Global]\n"
                             "Name = load.localhost\n"
                             "Info = load generator target\n"
                             "Listen = 127.0.0.1\n"
                             "Ports = "
                          << port
                          << "\n"
                             "MotdPhrase = load\n"
                             "PidFile = "
                          << dir
                          << "/ngircd.pid\n"
                             "[Limits]\n"
                             "MaxConnections = 0\n"
                             "MaxConnectionsIP = 0\n"
                             "MaxPenaltyTime = 0\n"
                             "PingTimeout = 600\n"
                             "PongTimeout = 600\n"
                             "[Options]\n"
                             "DNS = no\n"
                             "Ident = no\n"
                             "PAM = no\n";
    {
        // With -n ngircd stays in the foreground, so the process measured is the one started here.
        // The enclosing block destroys the child object before the files below are removed.
        ChildProcess server({o.ngircd, "-n", "-f", config}, false);
        if (!WaitForListener(port)) {
            figures.load.error = "ngircd did not start";
        } else {
            LoadSettings load = o.load;
            load.protocol = Protocol::Irc;
            load.ports = {port};
            load.joinOnConnect = true;
            if (!o.connectingSet) {
                load.connectingAtOnce = 8;
            }
            figures.baseKiB = server.ResidentKiB();
            figures.load = RunLoad(
                load, [&] { figures.connectedKiB = server.ResidentKiB(); },
                [&] {
                    figures.idleKiB = server.ResidentKiB();
                    figures.peakKiB = server.PeakKiB();
                },
                [&] { return server.CpuSeconds(); });
        }
    }
    std::remove(config.c_str());
    // rmdir removes only an empty folder, so both files go first. The results are ignored, as the
    // pid file need not exist after a failed start.
    std::remove((std::string(dir) + "/ngircd.pid").c_str());
    rmdir(dir);
    return figures;
}

void Print(const ServerFigures& f) {
    if (f.name.empty()) {
        return;
    }
    if (!f.load.error.empty()) {
        std::printf("%-8s error: %s\n", f.name.c_str(), f.load.error.c_str());
        return;
    }
    // Growth over the starting size in bytes, shared among the connections: from 5000 to 25000 KiB
    // with 1000 connections is 20000 * 1024 / 1000 = 20480.
    const auto perConnection = [&](long kib) {
        return (static_cast<double>(kib - f.baseKiB) * 1024.0) / f.load.connected;
    };
    // A size of 0 means no sample was taken, and a dash avoids printing a negative growth.
    const std::string open = f.connectedKiB == 0
                                 ? "-"
                                 : std::to_string(static_cast<long>(perConnection(f.connectedKiB)));
    // The column widths match the header row in main, so the two formats have to change together.
    std::printf("%-8s %6d %6.2f %6.2f %9.0f %8.1f %8.1f %6.2f %8ld %8ld %8ld %8ld %7s %7.0f %9ld\n",
                f.name.c_str(), f.load.connected, f.load.connectSeconds, f.load.joinSeconds,
                f.load.relaysPerSecond, f.load.p50Micros, f.load.p99Micros,
                f.load.cpuMicrosPerRelay, f.baseKiB, f.connectedKiB, f.idleKiB, f.peakKiB,
                open.c_str(), perConnection(f.idleKiB), f.load.generatorKiB);
}

} // namespace

// Exits with 2 for unusable options or too few descriptors and 1 when the dorvash run failed.
// Errors of ngircd, the baseline or the kept run appear in the output but leave the exit code
// alone.
int main(int argc, char** argv) {
    Options o;
    if (!ParseOptions(argc, argv, o)) {
        return 2;
    }
    if (!RaiseDescriptorLimit(o.load.connections)) {
        return 2;
    }
    // Clearing the lowest bit rounds an odd count down to whole pairs: 21 is shown as 20
    // connections in 10 pairs.
    std::printf("%d connections (%d pairs), %d message(s) in flight per connection, %.1f s "
                "of relay, %d generator threads\n",
                o.load.connections & ~1, o.load.connections / 2, o.load.window, o.load.relaySeconds,
                o.load.threads);
    // cpu_us: the server's processor time per relayed message.
    // Memory: the server's resident size at start, with every connection open and nameless,
    // with all of them named and paired, and the most it has been resident until then (the
    // join and pairing storms); bytes per connection for the open and idle sizes.
    std::printf("%-8s %6s %6s %6s %9s %8s %8s %6s %8s %8s %8s %8s %7s %7s %9s\n", "server", "conns",
                "open_s", "join_s", "relays/s", "p50_us", "p99_us", "cpu_us", "base_KiB",
                "open_KiB", "idle_KiB", "peak_KiB", "B/open", "B/idle", "gen_KiB");
    // Tests smoke as well, so an --ngircd after --smoke does not bring ngircd back.
    const bool withNgircd = o.ngircd != "none" && !o.smoke;
    ServerFigures ours, kept, before, irc;
    const auto measure = [&](int which) {
        if (which == 0 && o.server != "none") {
            ours = MeasureDorvash(o, o.server, "dorvash", false);
            Print(ours);
            if (o.kept) {
                kept = MeasureDorvash(o, o.server, "kept", true);
                Print(kept);
            }
        } else if (which == 1 && !o.baseline.empty()) {
            before = MeasureDorvash(o, o.baseline, "baseline", false);
            Print(before);
        } else if (which == 2 && withNgircd) {
            irc = MeasureNgircd(o);
            Print(irc);
        }
    };
    for (int i = 0; i < 3; ++i) {
        // Steps 0, 1, 2 become 2, 1, 0 with --reverse. The kept run belongs to step 0 and follows
        // ours directly either way.
        measure(o.reverse ? 2 - i : i);
    }
    // Divides the first run by the second, and prints only if both took place without error. 2000
    // against 1000 relays/s shows 2.00; above 1 is better for relays, below 1 for the latencies.
    const auto ratio = [](const char* what, const ServerFigures& a, const ServerFigures& b) {
        if (!a.name.empty() && !b.name.empty() && a.load.error.empty() && b.load.error.empty()) {
            std::printf("%s/%s: relays/s %.2f, p50 %.2f, p99 %.2f\n", what, b.name.c_str(),
                        a.load.relaysPerSecond / b.load.relaysPerSecond,
                        a.load.p50Micros / b.load.p50Micros, a.load.p99Micros / b.load.p99Micros);
        }
    };
    ratio("dorvash", ours, irc);
    ratio("baseline", before, irc);
    ratio("dorvash", ours, before);
    if (!kept.name.empty() && ours.load.error.empty() && kept.load.error.empty()) {
        // Left in KiB, since the factor to bytes cancels out in the ratio.
        const auto idle = [](const ServerFigures& f) {
            return static_cast<double>(f.idleKiB - f.baseKiB) / f.load.connected;
        };
        std::printf("kept/dorvash: relays/s %.2f, p50 %.2f, p99 %.2f, B/idle %.2f\n",
                    kept.load.relaysPerSecond / ours.load.relaysPerSecond,
                    kept.load.p50Micros / ours.load.p50Micros,
                    kept.load.p99Micros / ours.load.p99Micros, idle(kept) / idle(ours));
    }
    // A smoke run must also have relayed something, so a server that starts but passes no messages
    // fails it.
    if (o.smoke) {
        return ours.load.error.empty() && ours.load.relaysPerSecond > 0 ? 0 : 1;
    }
    return ours.load.error.empty() ? 0 : 1;
}
