// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoadRun.h"

#include "ChildProcess.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <fstream>
#include <memory>
#include <signal.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace dorvash::bench {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Waits until `done` holds, or `limit` passes; false on time-out.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    // The condition is tested before the deadline, so it is checked at least once even with a
    // limit of zero. Polling every 20 ms also sets how finely the connect and join times are
    // resolved.
    const auto deadline = SteadyClock::now() + limit;
    while (!done()) {
        if (SteadyClock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Waits until no byte has arrived for a while: the server's broadcasts have drained.
void WaitForQuiet(const LoadShared& shared) {
    std::uint64_t last = shared.bytesIn.load();
    int quietRounds = 0;
    // Quiet means ten rounds of 50 ms in a row without a new byte, about half a second; one byte
    // resets the count. After 3000 rounds, some 150 seconds, it returns even if traffic goes on.
    for (int i = 0; i < 3000 && quietRounds < 10; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const std::uint64_t now = shared.bytesIn.load();
        quietRounds = now == last ? quietRounds + 1 : 0;
        last = now;
    }
}

// One thread's connections, started a few at a time so that the listen queue never
// overflows.
struct Worker {
    // One thread runs each context, so the handlers of its connections never run at the same time
    // and need no locks. The hint of 1 tells asio so.
    asio::io_context io{1};
    std::vector<std::shared_ptr<LoadConnection>> connections;
    std::deque<std::shared_ptr<LoadConnection>> waiting;

    void StartNext() {
        // Called once per free slot at the start, then by each connection as it opens or fails, so
        // the number being opened stays constant until the queue is empty.
        if (!waiting.empty()) {
            auto next = waiting.front();
            waiting.pop_front();
            next->Start();
        }
    }
};

// What one generator process measured.
struct PartResult {
    // Empty means success; the relay figures are filled in only then.
    std::string error;
    // Taken from the ready counter, so it counts connections that got their name, not merely open
    // sockets.
    int connected = 0;
    double connectSeconds = 0;
    double joinSeconds = 0;
    double seconds = 0;
    std::uint64_t received = 0;
    long generatorKiB = 0;
    std::vector<std::int64_t> latencies;
};

// The moments every process of a run reaches together.
struct Phases {
    // Every connection open and nameless, the server quiet.
    std::function<void()> connected;
    // All joined and paired, quiet.
    std::function<void()> idle;
    // The measured window begins, and ends.
    std::function<void()> measuring;
    std::function<void()> measured;
};

// Connections `first` .. `first + count - 1` of the run, on this process's threads.
PartResult RunPart(const LoadSettings& settings, int first, int count, const Phases& phases) {
    PartResult result;
    // The connections keep a reference to this, so it is declared before the workers and outlives
    // them.
    LoadShared shared;
    shared.protocol = settings.protocol;
    shared.window = settings.window;
    shared.joinOnConnect = settings.joinOnConnect;
    shared.keepGames = settings.keepGames;
    shared.chatters = settings.chatters;
    shared.namePrefix = settings.namePrefix;
    shared.sourceAddresses = settings.sourceAddresses;
    const auto loopback = asio::ip::make_address("127.0.0.1");
    const int n = count;

    std::vector<std::unique_ptr<Worker>> workers;
    for (int t = 0; t < settings.threads; ++t) {
        workers.push_back(std::make_unique<Worker>());
    }
    std::vector<std::pair<Worker*, std::shared_ptr<LoadConnection>>> ordered;
    for (int i = first; i < first + n; ++i) {
        // Partners have neighbouring indices, so with four threads connections 6 and 7 land on
        // threads 2 and 3.
        Worker& worker = *workers[static_cast<std::size_t>(i % settings.threads)];
        const asio::ip::tcp::endpoint server(
            loopback, settings.ports[ServerOf(i, settings.ports.size(), settings.pairing)]);
        // The callback's reference to the worker stays valid because each Worker has its own heap
        // allocation, which does not move with the vector.
        auto connection = std::make_shared<LoadConnection>(worker.io, shared, i, server,
                                                           [&worker] { worker.StartNext(); });
        worker.connections.push_back(connection);
        worker.waiting.push_back(connection);
        ordered.emplace_back(&worker, connection);
    }
    const auto started = SteadyClock::now();
    std::vector<std::thread> threads;
    for (auto& worker : workers) {
        // The first batch is posted, not called, so that waiting is used on the worker's own
        // thread from here on.
        asio::post(worker->io, [w = worker.get(), count = settings.connectingAtOnce] {
            for (int i = 0; i < count; ++i) {
                w->StartNext();
            }
        });
        threads.emplace_back([w = worker.get()] {
            // Without the guard, run would return as soon as no handler is pending; with it, the
            // thread lasts until stop.
            auto guard = asio::make_work_guard(w->io);
            w->io.run();
        });
    }
    // Runs `what` for every connection, on its own thread.
    const auto forEach = [&](const std::function<void(LoadConnection&)>& what) {
        // Only posts the work and returns, so the caller cannot assume that it has been done. Each
        // handler keeps its own copy of `what`.
        for (auto& worker : workers) {
            asio::post(worker->io, [w = worker.get(), what] {
                for (auto& c : w->connections) {
                    what(*c);
                }
            });
        }
    };

    // Runs `what` for every `step`th connection from the first, all at once or, at a
    // `rate` above 0, that many a second, as clients arrive in life.
    const auto paced = [&](double rate, std::size_t step, void (*what)(LoadConnection&)) {
        const auto from = SteadyClock::now();
        for (std::size_t next = 0, done = 0; next < ordered.size();) {
            const double elapsed = std::chrono::duration<double>(SteadyClock::now() - from).count();
            // The quota is worked out from the time elapsed, so a late wake-up is made good in the
            // next round. At a rate of 500, 10 ms give 5 + 1 = 6 due, and the first goes out at
            // once. `done` counts calls, not indices: with a step of 2 the rate is in pairs.
            const std::size_t due =
                rate > 0 ? static_cast<std::size_t>(elapsed * rate) + 1 : ordered.size();
            for (; next < ordered.size() && done < due; next += step, ++done) {
                asio::post(ordered[next].first->io, [c = ordered[next].second, what] { what(*c); });
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };

    const auto stopWorkers = [&] {
        for (auto& worker : workers) {
            // stop makes run return even with handlers pending. Both ways out of RunPart need
            // this, since destroying a std::thread that has not been joined ends the program.
            worker->io.stop();
        }
        for (auto& thread : threads) {
            thread.join();
        }
    };
    const auto failure = [&](const char* what) {
        result.error = std::to_string(n - shared.ready.load()) + " of " + std::to_string(n) +
                       " connections failed to " + what + " (" +
                       std::to_string(shared.failed.load()) + " errors)";
    };
    // Failures count towards n as well, so that a refused connection does not hold up the run
    // until the patience is used up.
    const bool opened = WaitUntil(
        [&] { return shared.connected.load() + shared.failed.load() >= n; }, settings.patience);
    result.connectSeconds = std::chrono::duration<double>(SteadyClock::now() - started).count();
    if (!opened || shared.failed.load() > 0) {
        failure("connect");
    } else {
        // joinSeconds starts here and so includes the quiet wait and the connected phase. With
        // joinOnConnect the joins are already under way, and it covers only what is left of them.
        const auto joining = SteadyClock::now();
        if (!settings.joinOnConnect) {
            WaitForQuiet(shared);
            phases.connected();
            paced(settings.joinsPerSecond, 1, [](LoadConnection& c) { c.Join(); });
        }
        const bool joined = WaitUntil(
            [&] { return shared.ready.load() + shared.failed.load() >= n; }, settings.patience);
        result.joinSeconds = std::chrono::duration<double>(SteadyClock::now() - joining).count();
        if (!joined || shared.failed.load() > 0) {
            failure("join");
        }
    }
    result.connected = shared.ready.load();
    if (result.error.empty()) {
        WaitForQuiet(shared);
        // IRC messages go straight to a name and chat has no partners, so neither needs
        // invitations.
        if (settings.protocol == Protocol::Dorvash && settings.chatters == 0) {
            // The first of each pair invites the second.
            paced(settings.pairsPerSecond, 2, [](LoadConnection& c) { c.Invite(); });
            // Both ends of a pair are counted, hence n here and half the count in the message.
            if (!WaitUntil([&] { return shared.paired.load() >= n; }, settings.patience)) {
                result.error = "only " + std::to_string(shared.paired.load() / 2) + " of " +
                               std::to_string(n / 2) + " pairs formed";
            }
            WaitForQuiet(shared);
        }
    }
    if (!result.error.empty()) {
        stopWorkers();
        return result;
    }
    phases.idle();
    // Read before any latency sample is stored, so the growing sample vectors are not part of the
    // figure.
    result.generatorKiB = OwnResidentKiB();
    forEach([](LoadConnection& c) { c.BeginRelay(); });
    std::this_thread::sleep_for(std::chrono::duration<double>(settings.warmupSeconds));
    phases.measuring();
    // Raised after the phase call, which in a run of several processes returns only when all of
    // them have arrived.
    shared.measuring = true;
    const auto from = SteadyClock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(settings.relaySeconds));
    shared.measuring = false;
    // The real length of the window is taken, since a sleep may overrun, and the rate is divided
    // by it.
    result.seconds = std::chrono::duration<double>(SteadyClock::now() - from).count();
    phases.measured();
    // Relaying stops only after the measured phase, so a process that finishes early keeps up its
    // load while the others are still measuring.
    shared.relaying = false;
    forEach([](LoadConnection& c) { c.Close(); });
    // Close was only posted; this gives the workers time to run it before stop leaves pending
    // handlers behind.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stopWorkers();
    // The threads have been joined, so the samples can be read without a lock.
    for (auto& worker : workers) {
        for (auto& c : worker->connections) {
            result.latencies.insert(result.latencies.end(), c->latencies.begin(),
                                    c->latencies.end());
            result.received += c->received;
        }
    }
    return result;
}

// A generator process's end of the phase pipes: it says it is there, then waits for all.
struct ChildPhase {
    int up = -1;
    int down = -1;
    void operator()() const {
        char byte = 'p';
        // Reading 0 bytes means the parent's end is closed. _exit then leaves without a result
        // file being written, which ReadPart reports.
        if (write(up, &byte, 1) != 1 || read(down, &byte, 1) != 1) {
            _exit(1);
        }
    }
};

void WritePart(const std::string& path, const PartResult& r) {
    std::ofstream out(path, std::ios::binary);
    // The length goes ahead of the error because its text contains spaces. Without an error and
    // with 100 connections the file begins "0  100 ", the empty text standing between the two
    // spaces.
    out << r.error.size() << ' ' << r.error << ' ' << r.connected << ' ' << r.connectSeconds << ' '
        << r.joinSeconds << ' ' << r.seconds << ' ' << r.received << ' ' << r.generatorKiB << ' '
        << r.latencies.size() << ' ';
    // The samples follow as raw bytes in the machine's own layout, which is enough for a file read
    // back by the same program.
    out.write(reinterpret_cast<const char*>(r.latencies.data()),
              static_cast<std::streamsize>(r.latencies.size() * sizeof(std::int64_t)));
}

PartResult ReadPart(const std::string& path) {
    PartResult r;
    std::ifstream in(path, std::ios::binary);
    std::size_t errorSize = 0, samples = 0;
    // The file is created empty before the fork, so this fails when the child ended before
    // WritePart.
    if (!(in >> errorSize)) {
        r.error = "a generator process ended without a result";
        return r;
    }
    in.get();
    r.error.resize(errorSize);
    in.read(r.error.data(), static_cast<std::streamsize>(errorSize));
    in >> r.connected >> r.connectSeconds >> r.joinSeconds >> r.seconds >> r.received >>
        r.generatorKiB >> samples;
    // Takes exactly the one space after the count. Skipping whitespace instead could swallow the
    // first bytes of a sample that happen to look like it.
    in.get();
    r.latencies.resize(samples);
    in.read(reinterpret_cast<char*>(r.latencies.data()),
            static_cast<std::streamsize>(samples * sizeof(std::int64_t)));
    return r;
}

// The parts of a run in child processes, each started with fork, in step through pipes:
// at each phase every live child writes a byte up, and goes on once the parent, having
// done what that moment is for, writes one back down.
std::vector<PartResult> RunInProcesses(const LoadSettings& settings, int n, const Phases& phases) {
    struct Child {
        pid_t pid = -1;
        int up = -1;
        int down = -1;
        bool live = true;
        std::string resultPath;
    };
    const int k = settings.processes;
    // Each process takes whole pairs.
    const int share = (n / k) & ~1;
    // Sized once, so the references to its elements stay valid.
    std::vector<Child> children(static_cast<std::size_t>(k));
    // A child that has gone closes its pipe; writing there must not end the run.
    signal(SIGPIPE, SIG_IGN);
    // fork copies unwritten stdio buffers, and a child that flushed its copy would print the text
    // a second time.
    std::fflush(nullptr);
    for (int p = 0; p < k; ++p) {
        Child& child = children[static_cast<std::size_t>(p)];
        char path[] = "/tmp/dorvash-load-part-XXXXXX";
        const int fd = mkstemp(path);
        // Only the name is needed, as the child opens the file again by its path.
        close(fd);
        child.resultPath = path;
        int up[2], down[2];
        if (pipe(up) != 0 || pipe(down) != 0) {
            throw std::runtime_error("pipe failed");
        }
        const int first = p * share;
        // The last process takes the remainder: 1000 connections over 3 processes give shares of
        // 332, 332 and 336, with no pair split.
        const int count = p == k - 1 ? n - first : share;
        // fork copies just the calling thread, which suffices because the child starts its workers
        // later, in RunPart.
        child.pid = fork();
        if (child.pid == 0) {
            close(up[0]);
            close(down[1]);
            const ChildPhase phase{up[1], down[0]};
            PartResult part;
            LoadSettings mine = settings;
            // Divided so that the whole run keeps the rate asked for; 0 stays 0 and still means
            // all at once.
            mine.joinsPerSecond = settings.joinsPerSecond / k;
            mine.pairsPerSecond = settings.pairsPerSecond / k;
            try {
                // The bytes in the pipes do not say which phase they belong to. Only the order
                // counts, so the parent's calls of `together` must match the phase calls in
                // RunPart.
                part = RunPart(mine, first, count, {phase, phase, phase, phase});
            } catch (const std::exception& e) {
                part.error = e.what();
            }
            WritePart(child.resultPath, part);
            // _exit keeps the child from returning into the parent's code and from running its
            // exit handlers.
            _exit(0);
        }
        // The parent must drop its copy of the child's write end, or reading from a child that has
        // died would block instead of returning 0. Doing so before the next fork also keeps later
        // children from inheriting it.
        close(up[1]);
        close(down[0]);
        child.up = up[0];
        child.down = down[1];
    }
    const auto together = [&](const std::function<void()>& what) {
        // The blocking reads make this wait for the slowest child, and nobody is released until
        // `what` has run. A child that is gone is marked not live and skipped from then on.
        for (Child& child : children) {
            char byte = 0;
            child.live = child.live && read(child.up, &byte, 1) == 1;
        }
        what();
        for (Child& child : children) {
            const char byte = 'g';
            child.live = child.live && write(child.down, &byte, 1) == 1;
        }
    };
    // RunPart leaves out this phase with joinOnConnect; waiting for it here would put every later
    // phase one step off.
    if (!settings.joinOnConnect) {
        together(phases.connected);
    }
    together(phases.idle);
    together(phases.measuring);
    together(phases.measured);
    std::vector<PartResult> parts;
    for (Child& child : children) {
        close(child.up);
        close(child.down);
        // The child has to be gone before its file is read, or the result might be only partly
        // written.
        waitpid(child.pid, nullptr, 0);
        parts.push_back(ReadPart(child.resultPath));
        std::remove(child.resultPath.c_str());
    }
    return parts;
}

} // namespace

std::size_t ServerOf(int index, std::size_t servers, Pairing pairing) {
    // With three servers, connections 4 and 5 are pair 2: both use server 2 under SameServer,
    // while AcrossServers sends 5 to (2 + 1) % 3 = 0. With a single server both rules give 0.
    const auto pair = static_cast<std::size_t>(index / 2);
    const auto second = static_cast<std::size_t>(index % 2);
    return (pairing == Pairing::SameServer ? pair : pair + second) % servers;
}

LoadResult RunLoad(const LoadSettings& settings, const std::function<void()>& onConnected,
                   const std::function<void()>& onIdle, const std::function<double()>& cpuSeconds) {
    // Rounded down to an even number, 1001 to 1000, because each index needs its partner at index
    // ^ 1.
    const int n = settings.connections & ~1;
    double cpuFrom = 0, cpuUsed = 0;
    // These run in the calling process even when the load is forked; set in a child, cpuFrom and
    // cpuUsed would change only the child's copy.
    const Phases phases{onConnected, onIdle, [&] { cpuFrom = cpuSeconds(); },
                        [&] { cpuUsed = cpuSeconds() - cpuFrom; }};
    std::vector<PartResult> parts;
    if (settings.processes > 1) {
        parts = RunInProcesses(settings, n, phases);
    } else {
        parts.push_back(RunPart(settings, 0, n, phases));
    }
    LoadResult result;
    std::vector<std::int64_t> latencies;
    std::uint64_t received = 0;
    double perSecond = 0;
    for (PartResult& part : parts) {
        // The first error in the order of the parts is kept, while counts and times are still
        // gathered from all of them.
        if (result.error.empty() && !part.error.empty()) {
            result.error = part.error;
        }
        result.connected += part.connected;
        // The parts run side by side, so the slowest sets the time, while memory and counts add
        // up.
        result.connectSeconds = std::max(result.connectSeconds, part.connectSeconds);
        result.joinSeconds = std::max(result.joinSeconds, part.joinSeconds);
        result.generatorKiB += part.generatorKiB;
        received += part.received;
        if (part.seconds > 0) {
            // Each part is divided by its own window before adding, since the windows differ
            // slightly in length.
            perSecond += static_cast<double>(part.received) / part.seconds;
        }
        latencies.insert(latencies.end(), part.latencies.begin(), part.latencies.end());
    }
    if (!result.error.empty()) {
        return result;
    }
    result.relaysPerSecond = perSecond;
    // For example, 2 seconds of processor time over 400,000 messages make 5 microseconds each.
    result.cpuMicrosPerRelay = received > 0 ? cpuUsed * 1e6 / static_cast<double>(received) : 0;
    if (!latencies.empty()) {
        const auto at = [&](double q) {
            // The rank is cut to a whole index: of 1001 samples, 0.99 picks index 990. nth_element
            // only reorders the vector, so the second call can work on what the first left, and no
            // full sort is needed.
            auto nth = latencies.begin() +
                       static_cast<std::ptrdiff_t>(q * static_cast<double>(latencies.size() - 1));
            std::nth_element(latencies.begin(), nth, latencies.end());
            return static_cast<double>(*nth) / 1000.0;
        };
        result.p50Micros = at(0.50);
        result.p99Micros = at(0.99);
    }
    return result;
}

} // namespace dorvash::bench
