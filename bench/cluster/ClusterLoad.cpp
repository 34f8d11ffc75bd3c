// SPDX-License-Identifier: GPL-3.0-or-later
// cluster_load: the lobby as three cluster nodes (over three clustered nats-servers) against
// one plain dorvash-server, side by side in one run, all on 127.0.0.1:
//   relay   game messages between pairs, both of a pair on one node or on two nodes
//   memory  the servers' resident size once every client has joined and is paired
//   chat    a few clients chat, every other client of the lobby listens
//   death   a node is killed under a kept game; time until both players play on elsewhere
#include "LoadRun.h"
#include "LobbyNodes.h"
#include "NodeDeath.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

using namespace dorvash::bench;

constexpr int kClusterNodes = 3;

// Defaults for a full run, changed by ParseOptions. The load settings common to all runs sit in
// load; Measure copies them and fills in what differs from case to case.
struct Options {
    // Clients in the whole lobby, not per node; each size gets its own table of relay cases.
    std::vector<int> sizes = {3000, 30000};
    int listeners = 3000;
    int chatters = 1;
    int kills = 20;
    LoadSettings load;
    // Chat lines leave in batches every 10 ms: a chatter keeps many in flight.
    int chatWindow = 64;
    // Run looks for each letter by itself, so their order does not matter: relay comes first, then
    // chat, then node death.
    std::string parts = "rcd";
    // The cluster first: alternate runs so that drift falls on both.
    bool reverse = false;
    bool smoke = false;
    // Each server's log goes here, when given.
    std::string logDir;
    // Not an option: Run sets it from RaiseDescriptorLimit before anything is measured, and
    // Measure plans with it.
    long descriptorLimit = 0;
};

void Usage() {
    std::printf("Usage: cluster_load [--sizes N,N...] [--seconds S] [--window W] [--threads T]\n"
                "                    [--listeners N] [--chatters C] [--chat-window W]\n"
                "                    [--kills K] [--parts rcd] [--patience S]\n"
                "                    [--join-rate R] [--pair-rate R]\n"
                "                    [--reverse] [--logs DIR] [--smoke]\n"
                "  parts: r relay and memory, c chat fan-out, d node death\n"
                "  patience: seconds each of connecting, joining and pairing may take\n"
                "  join-rate, pair-rate: names taken, pairs formed per second, all clients\n"
                "  together (default: all at once)\n");
}

// Splits at the commas, so "3000,30000" gives two sizes. An item that is not a number becomes 0,
// and empty text gives an empty list; ParseOptions refuses both.
std::vector<int> ParseSizes(const std::string& text) {
    std::vector<int> sizes;
    std::istringstream in(text);
    for (std::string item; std::getline(in, item, ',');) {
        sizes.push_back(std::atoi(item.c_str()));
    }
    return sizes;
}

// Works from left to right, so a later option overrides an earlier one. As --smoke sets several
// values at once, options meant to adjust a smoke run must follow it.
bool ParseOptions(int argc, char** argv, Options& o) {
    o.load.threads = 8;
    o.load.warmupSeconds = 1;
    o.load.relaySeconds = 5;
    o.load.sourceAddresses = 4;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        const bool hasValue = i + 1 < argc;
        if (name == "--smoke") {
            // Besides the small figures set here, this flag makes Fleet keep its servers from one
            // measurement to the next.
            o.smoke = true;
            o.sizes = {12};
            o.listeners = 12;
            o.kills = 1;
            o.load.threads = 2;
            o.load.relaySeconds = 0.3;
            o.load.warmupSeconds = 0.2;
            o.load.patience = std::chrono::seconds(15);
        } else if (name == "--sizes" && hasValue) {
            o.sizes = ParseSizes(argv[++i]);
        } else if (name == "--seconds" && hasValue) {
            o.load.relaySeconds = std::atof(argv[++i]);
        } else if (name == "--window" && hasValue) {
            o.load.window = std::atoi(argv[++i]);
        } else if (name == "--threads" && hasValue) {
            o.load.threads = std::atoi(argv[++i]);
        } else if (name == "--listeners" && hasValue) {
            o.listeners = std::atoi(argv[++i]);
        } else if (name == "--chatters" && hasValue) {
            o.chatters = std::atoi(argv[++i]);
        } else if (name == "--join-rate" && hasValue) {
            o.load.joinsPerSecond = std::atof(argv[++i]);
        } else if (name == "--pair-rate" && hasValue) {
            o.load.pairsPerSecond = std::atof(argv[++i]);
        } else if (name == "--patience" && hasValue) {
            o.load.patience = std::chrono::seconds(std::atoi(argv[++i]));
        } else if (name == "--chat-window" && hasValue) {
            o.chatWindow = std::atoi(argv[++i]);
        } else if (name == "--kills" && hasValue) {
            o.kills = std::atoi(argv[++i]);
        } else if (name == "--parts" && hasValue) {
            o.parts = argv[++i];
        } else if (name == "--logs" && hasValue) {
            o.logDir = argv[++i];
        } else if (name == "--reverse") {
            o.reverse = true;
        } else {
            // Reached by an unknown name and also by an option whose value is missing, since each
            // test above asks for hasValue.
            Usage();
            return false;
        }
    }
    // A size below 2 could not form a single pair. Run also relies on the list not being empty
    // when it takes the largest element. Zero kills are allowed and leave out the death part.
    const bool sizesOk = !o.sizes.empty() &&
                         std::all_of(o.sizes.begin(), o.sizes.end(), [](int n) { return n >= 2; });
    // The machine is shared: the generator keeps to eight threads.
    return sizesOk && o.load.threads >= 1 && o.load.threads <= 8 && o.load.window >= 1 &&
           o.listeners >= 2 && o.chatters >= 1 && o.chatWindow >= 1 && o.chatters < o.listeners &&
           o.kills >= 0;
}

// Raises the descriptor limit as far as it goes: to what the largest run wants, or to
// the hard limit when that cannot be raised (it needs CAP_SYS_RESOURCE). The servers
// inherit it. Returns the limit in force.
long RaiseDescriptorLimit(int clients) {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    // Two descriptors per client and 1024 on top: 30000 clients ask for 61024.
    const rlim_t wanted = static_cast<rlim_t>(clients) * 2 + 1024;
    // Taking the larger value for both limits means the hard limit is never lowered. When it
    // already covers what is wanted, this only lifts the soft limit up to it, which needs no
    // privilege.
    rlimit raised{std::max(wanted, limit.rlim_max), std::max(wanted, limit.rlim_max)};
    if (setrlimit(RLIMIT_NOFILE, &raised) != 0) {
        std::printf("note: the descriptor limit cannot be raised past its hard limit %lu here "
                    "(setrlimit: %s)\n",
                    static_cast<unsigned long>(limit.rlim_max), std::strerror(errno));
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    // Read back from the system, because either call above may have failed.
    getrlimit(RLIMIT_NOFILE, &limit);
    return static_cast<long>(limit.rlim_cur);
}

// Descriptors a process keeps for other things than its clients.
constexpr long kSpareDescriptors = 256;

// The servers of one kind, fresh for each measurement; the smoke run keeps them, and
// takes new names for each run instead.
class Fleet {
public:
    // Keeps a reference to the options, so they must outlive the fleet; Run declares them first.
    Fleet(const Options& o, int largest) : o_(o), largest_(largest) {}

    // Gives the servers of the kind asked for, starting them if needed. The reference holds only
    // until the next Drop, or the next Get of the same kind, except in a smoke run, where the
    // servers stay.
    LobbyNodes& Get(bool clustered) {
        auto& slot = clustered ? cluster_ : single_;
        if (!slot || !o_.smoke) {
            // Stops the old servers before the new ones start. Assignment alone would build the
            // new set while the old one was still running.
            slot.reset();
            slot = std::make_unique<LobbyNodes>(clustered ? kClusterNodes : 0, largest_, 120,
                                                o_.logDir);
        }
        return *slot;
    }
    // Names for the next run on a kept lobby.
    std::string NextPrefix() { return "R" + std::to_string(++runs_) + "x"; }
    // Called after each measurement, so that outside a smoke run the servers of one case do not
    // take memory or processor time from the next.
    void Drop() {
        if (!o_.smoke) {
            single_.reset();
            cluster_.reset();
        }
    }

private:
    const Options& o_;
    int largest_;
    int runs_ = 0;
    std::unique_ptr<LobbyNodes> single_;
    std::unique_ptr<LobbyNodes> cluster_;
};

// One row of a table: which servers to use and how the two clients of a pair are placed on them.
struct Case {
    std::string name;
    bool clustered = false;
    Pairing pairing = Pairing::SameServer;
};

// What one case yields. The three lists have one entry per server, in the same order. When
// load.error is set the other figures may be missing, so the printing code looks at the error
// first.
struct Figures {
    std::string name;
    int clients = 0;
    LoadResult load;
    std::vector<long> baseKiB;
    std::vector<long> idleKiB;
    // Worked out from the pairing before the run, not counted on the servers.
    std::vector<int> localClients;
};

// Runs one case from start to finish: plans the clients per server, checks the descriptors, starts
// the servers, loads them and drops them. Failures are put into load.error rather than thrown, so
// the remaining cases still run.
Figures Measure(Fleet& fleet, const Options& o, const Case& c, int clients, int chatters) {
    Figures f{c.name, clients, {}, {}, {}, {}};
    const std::size_t servers = c.clustered ? kClusterNodes : 1;
    f.localClients.assign(servers, 0);
    // Clearing the lowest bit leaves whole pairs, so 3001 clients are counted as 3000.
    for (int i = 0; i < (clients & ~1); ++i) {
        ++f.localClients[ServerOf(i, servers, c.pairing)];
    }
    const long most = *std::max_element(f.localClients.begin(), f.localClients.end());
    // Checked for the fullest server before any is started. With a limit of 20000, a single server
    // cannot take 30000 clients, but three nodes with 10000 each can.
    if (most + kSpareDescriptors > o.descriptorLimit) {
        f.load.error = "cannot run here: a server would hold " + std::to_string(most) +
                       " clients, a descriptor each, and the descriptor limit is " +
                       std::to_string(o.descriptorLimit);
        return f;
    }
    LoadSettings load = o.load;
    load.pairing = c.pairing;
    load.connections = clients;
    load.chatters = chatters;
    // A new prefix for every run, because a smoke run's servers are kept and would otherwise meet
    // the same names again.
    load.namePrefix = fleet.NextPrefix();
    if (chatters > 0) {
        load.window = o.chatWindow;
    }
    // The generator splits into as many processes as its descriptors need, the threads
    // shared out among them.
    const long perProcess = o.descriptorLimit - kSpareDescriptors;
    // Rounds up: with a limit of 20256 a process can hold 20000 clients, so 30000 clients need 2
    // processes. The check above has made sure that perProcess is at least 1.
    load.processes = static_cast<int>((clients + perProcess - 1) / perProcess);
    // 8 threads over 2 processes give 4 each. With more processes than threads, each process still
    // gets one.
    load.threads = std::max(1, o.load.threads / load.processes);
    try {
        LobbyNodes& nodes = fleet.Get(c.clustered);
        load.ports = nodes.Ports();
        for (std::size_t k = 0; k < nodes.Count(); ++k) {
            // Read before the load starts, so that Print can subtract what a server uses without
            // clients.
            f.baseKiB.push_back(nodes.ResidentKiB(k));
        }
        // The second callback takes the memory readings that are compared with baseKiB. The last
        // one adds the time of the NATS servers to that of the lobby servers, so the cluster's
        // message traffic between nodes is part of its cost.
        f.load = RunLoad(
            load, [] {},
            [&] {
                for (std::size_t k = 0; k < nodes.Count(); ++k) {
                    f.idleKiB.push_back(nodes.ResidentKiB(k));
                }
            },
            [&] { return nodes.ServerCpuSeconds() + nodes.NatsCpuSeconds(); });
    } catch (const std::exception& e) {
        f.load.error = e.what();
    }
    // Reached after a failure too, so a broken case does not leave its servers to the next one.
    fleet.Drop();
    return f;
}

// The column widths match those in Print and must change together with them. The rate column's
// title is passed in because the chat table shows lines instead of relays.
void PrintRelayHeader(const char* what) {
    std::printf("%-16s %6s %9s %8s %8s %7s %6s %9s %8s %8s\n", "case", "conns", what, "p50_us",
                "p99_us", "cpu_us", "join_s", "node_KiB", "B/local", "B/lobby");
}

// Prints one table row, or the error in its place, so a failed case still shows up in the table.
void Print(const Figures& f) {
    if (!f.load.error.empty()) {
        std::printf("%-16s %6d error: %s\n", f.name.c_str(), f.clients, f.load.error.c_str());
        return;
    }
    // Per node: its memory grown since its start, over its own clients and over all.
    double perLocal = 0, perLobby = 0, grownKiB = 0;
    const std::size_t nodes = f.idleKiB.size();
    for (std::size_t k = 0; k < nodes && k < f.baseKiB.size(); ++k) {
        const double grown = static_cast<double>(f.idleKiB[k] - f.baseKiB[k]);
        grownKiB += grown / static_cast<double>(nodes);
        // Both figures are means over the nodes. If three nodes each grow by 30000 KiB with 1000
        // of 3000 clients, B/local is 30720 and B/lobby 10240. The maximum avoids dividing by zero
        // for a node without clients.
        perLocal += grown * 1024.0 / std::max(1, f.localClients[k]) / static_cast<double>(nodes);
        perLobby += grown * 1024.0 / f.load.connected / static_cast<double>(nodes);
    }
    std::printf("%-16s %6d %9.0f %8.1f %8.1f %7.2f %6.2f %9.0f %8.0f %8.0f\n", f.name.c_str(),
                f.load.connected, f.load.relaysPerSecond, f.load.p50Micros, f.load.p99Micros,
                f.load.cpuMicrosPerRelay, f.load.joinSeconds, grownKiB, perLocal, perLobby);
}

// Cluster divided by single server: a rate above 1 means the cluster relays more, a latency above
// 1 that it is slower. Nothing is printed if either case failed or the single server relayed
// nothing.
void Ratio(const Figures& cluster, const Figures& single) {
    if (cluster.load.error.empty() && single.load.error.empty() &&
        single.load.relaysPerSecond > 0) {
        std::printf("  %s/%s: rate %.2f, p50 %.2f, p99 %.2f\n", cluster.name.c_str(),
                    single.name.c_str(), cluster.load.relaysPerSecond / single.load.relaysPerSecond,
                    cluster.load.p50Micros / single.load.p50Micros,
                    cluster.load.p99Micros / single.load.p99Micros);
    }
}

bool Healthy(const Figures& f) {
    return f.load.error.empty() && f.load.relaysPerSecond > 0;
}

// Cases in the order asked; the single server's figures come first in the result.
std::vector<Figures> MeasureAll(Fleet& fleet, const Options& o, std::vector<Case> cases,
                                int clients, int chatters) {
    // Sized in advance so that each result lands at its case's own index, even when the cases run
    // in reverse.
    std::vector<Figures> figures(cases.size());
    std::vector<std::size_t> order(cases.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = o.reverse ? order.size() - 1 - i : i;
    }
    for (std::size_t i : order) {
        figures[i] = Measure(fleet, o, cases[i], clients, chatters);
        Print(figures[i]);
        std::fflush(stdout);
    }
    for (std::size_t i = 1; i < figures.size(); ++i) {
        // Compares every other case with the first, so callers must put the single server at the
        // front of the list.
        Ratio(figures[i], figures[0]);
    }
    return figures;
}

// Sorts its own copy and picks the nearest value without interpolating. The list must not be
// empty. Of 20 values, q = 0.5 picks index 10 and q = 0.99 index 19, which is also the maximum.
double Quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5)];
}

// Kills nodes of a cluster and prints how long the players took to carry on. Rounds completed
// before an error are still reported, but the result is true only if there was no error and every
// kill asked for has its round.
bool MeasureDeath(Fleet& fleet, const Options& o) {
    std::printf("\nnode death: kept game through a proxy (first live node), kill -9 of the node "
                "with both players, %d kills\n",
                o.kills);
    DeathFigures figures;
    try {
        figures = MeasureNodeDeath(fleet.Get(true), o.kills);
    } catch (const std::exception& e) {
        figures.error = e.what();
    }
    fleet.Drop();
    std::vector<double> resumed, playing;
    double attempts = 0;
    for (const DeathRound& r : figures.rounds) {
        resumed.push_back(r.resumed * 1000);
        playing.push_back(r.playing * 1000);
        attempts += r.attempts;
    }
    // Quantile and the mean below both need at least one round.
    if (!figures.rounds.empty()) {
        std::printf("%-24s %8s %8s %8s\n", "kill to", "p50_ms", "p99_ms", "max_ms");
        std::printf("%-24s %8.0f %8.0f %8.0f\n", "both seats back", Quantile(resumed, 0.5),
                    Quantile(resumed, 0.99), Quantile(resumed, 1));
        std::printf("%-24s %8.0f %8.0f %8.0f\n", "next move relayed", Quantile(playing, 0.5),
                    Quantile(playing, 0.99), Quantile(playing, 1));
        std::printf("%zu rounds, %.1f connections per round to get both seats back\n",
                    figures.rounds.size(), attempts / static_cast<double>(figures.rounds.size()));
    }
    if (!figures.error.empty()) {
        std::printf("node death error: %s\n", figures.error.c_str());
    }
    return figures.error.empty() && static_cast<int>(figures.rounds.size()) == o.kills;
}

// Returns 0 when all chosen parts went well, 1 when a measurement failed, 2 for bad options and 77
// when there is no NATS server to run.
int Run(int argc, char** argv) {
    Options o;
    if (!ParseOptions(argc, argv, o)) {
        return 2;
    }
    if (!dorvash::cluster::test::NatsCluster::Available()) {
        std::fprintf(stderr, "cluster_load: needs /usr/sbin/nats-server\n");
        // ctest takes this for a skipped test.
        return 77;
    }
    const int largest = std::max(*std::max_element(o.sizes.begin(), o.sizes.end()), o.listeners);
    // Must come before the fleet starts any server, since a process takes over its limits when it
    // is started.
    o.descriptorLimit = RaiseDescriptorLimit(largest);
    if (!o.logDir.empty()) {
        std::filesystem::create_directories(o.logDir);
    }
    Fleet fleet(o, largest);
    bool ok = true;
    const std::string nodes = std::to_string(kClusterNodes) + " nodes";
    if (o.parts.find('r') != std::string::npos) {
        std::printf("relay: pairs relay game messages, %d in flight per client, %.1f s, %d "
                    "generator threads\n"
                    "  same: both of a pair on one node, the pairs spread evenly over the %s\n"
                    "  across: the two of a pair on two nodes\n"
                    "  cpu_us: processor time of all servers (dorvash and nats) per relay\n"
                    "  node_KiB: resident growth per server once all joined and paired;\n"
                    "  B/local: that over the server's own clients, B/lobby: over all\n",
                    o.load.window, o.load.relaySeconds, o.load.threads, nodes.c_str());
        for (int size : o.sizes) {
            PrintRelayHeader("relays/s");
            const auto figures = MeasureAll(fleet, o,
                                            {{"single", false, Pairing::SameServer},
                                             {"cluster same", true, Pairing::SameServer},
                                             {"cluster across", true, Pairing::AcrossServers}},
                                            size, 0);
            // The cases have all been measured by now; a failure only changes the exit code, and
            // the next sizes and parts still run.
            ok = ok && std::all_of(figures.begin(), figures.end(), Healthy);
        }
    }
    if (o.parts.find('c') != std::string::npos) {
        std::printf("\nchat: %d chatter(s), %d line(s) in flight each, every other client "
                    "listens, spread over the %s; lines/s arrived at the listeners\n",
                    o.chatters, o.chatWindow, nodes.c_str());
        PrintRelayHeader("lines/s");
        const auto figures = MeasureAll(
            fleet, o,
            {{"single", false, Pairing::AcrossServers}, {"cluster", true, Pairing::AcrossServers}},
            o.listeners + o.chatters, o.chatters);
        ok = ok && std::all_of(figures.begin(), figures.end(), Healthy);
    }
    if (o.parts.find('d') != std::string::npos && o.kills > 0) {
        // MeasureDeath stands on the left so that it runs even when an earlier part has already
        // failed.
        ok = MeasureDeath(fleet, o) && ok;
    }
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    // Caught here, so that the servers' owners stop them on the way out.
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cluster_load: %s\n", e.what());
        return 1;
    }
}
