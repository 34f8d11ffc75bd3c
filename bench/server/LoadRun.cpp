#include "LoadRun.h"

#include "ChildProcess.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <thread>

namespace dorvash::bench {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Waits until `done` holds, or `limit` passes; false on time-out.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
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
    asio::io_context io{1};
    std::vector<std::shared_ptr<LoadConnection>> connections;
    std::deque<std::shared_ptr<LoadConnection>> waiting;

    void StartNext() {
        if (!waiting.empty()) {
            auto next = waiting.front();
            waiting.pop_front();
            next->Start();
        }
    }
};

} // namespace

std::size_t ServerOf(int index, std::size_t servers, Pairing pairing) {
    const auto pair = static_cast<std::size_t>(index / 2);
    const auto second = static_cast<std::size_t>(index % 2);
    return (pairing == Pairing::SameServer ? pair : pair + second) % servers;
}

LoadResult RunLoad(const LoadSettings& settings, const std::function<void()>& onConnected,
                   const std::function<void()>& onIdle, const std::function<double()>& cpuSeconds) {
    LoadResult result;
    LoadShared shared;
    shared.protocol = settings.protocol;
    shared.window = settings.window;
    shared.joinOnConnect = settings.joinOnConnect;
    shared.keepGames = settings.keepGames;
    shared.chatters = settings.chatters;
    shared.namePrefix = settings.namePrefix;
    shared.sourceAddresses = settings.sourceAddresses;
    const auto loopback = asio::ip::make_address("127.0.0.1");
    const int n = settings.connections & ~1;

    std::vector<std::unique_ptr<Worker>> workers;
    for (int t = 0; t < settings.threads; ++t) {
        workers.push_back(std::make_unique<Worker>());
    }
    for (int i = 0; i < n; ++i) {
        Worker& worker = *workers[static_cast<std::size_t>(i % settings.threads)];
        const asio::ip::tcp::endpoint server(
            loopback, settings.ports[ServerOf(i, settings.ports.size(), settings.pairing)]);
        auto connection = std::make_shared<LoadConnection>(worker.io, shared, i, server,
                                                           [&worker] { worker.StartNext(); });
        worker.connections.push_back(connection);
        worker.waiting.push_back(connection);
    }
    const auto started = SteadyClock::now();
    std::vector<std::thread> threads;
    for (auto& worker : workers) {
        asio::post(worker->io, [w = worker.get(), count = settings.connectingAtOnce] {
            for (int i = 0; i < count; ++i) {
                w->StartNext();
            }
        });
        threads.emplace_back([w = worker.get()] {
            auto guard = asio::make_work_guard(w->io);
            w->io.run();
        });
    }
    // Runs `what` for every connection, on its own thread.
    const auto forEach = [&](const std::function<void(LoadConnection&)>& what) {
        for (auto& worker : workers) {
            asio::post(worker->io, [w = worker.get(), what] {
                for (auto& c : w->connections) {
                    what(*c);
                }
            });
        }
    };

    const auto stopWorkers = [&] {
        for (auto& worker : workers) {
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
    const bool opened = WaitUntil(
        [&] { return shared.connected.load() + shared.failed.load() >= n; }, settings.patience);
    result.connectSeconds = std::chrono::duration<double>(SteadyClock::now() - started).count();
    if (!opened || shared.failed.load() > 0) {
        failure("connect");
    } else {
        const auto joining = SteadyClock::now();
        if (!settings.joinOnConnect) {
            WaitForQuiet(shared);
            onConnected();
            forEach([](LoadConnection& c) { c.Join(); });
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
        if (settings.protocol == Protocol::Dorvash && settings.chatters == 0) {
            forEach([](LoadConnection& c) {
                if (c.Index() % 2 == 0) {
                    c.Invite();
                }
            });
            if (!WaitUntil([&] { return shared.paired.load() >= n; }, settings.patience)) {
                result.error = "only " + std::to_string(shared.paired.load() / 2) + " of " +
                               std::to_string(n / 2) + " pairs formed";
            }
            WaitForQuiet(shared);
        }
    }
    if (result.error.empty()) {
        onIdle();
        result.generatorKiB = OwnResidentKiB();
        forEach([](LoadConnection& c) { c.BeginRelay(); });
        std::this_thread::sleep_for(std::chrono::duration<double>(settings.warmupSeconds));
        shared.measuring = true;
        const auto from = SteadyClock::now();
        const double cpuFrom = cpuSeconds();
        std::this_thread::sleep_for(std::chrono::duration<double>(settings.relaySeconds));
        shared.measuring = false;
        const double cpuUsed = cpuSeconds() - cpuFrom;
        const double seconds = std::chrono::duration<double>(SteadyClock::now() - from).count();
        shared.relaying = false;
        forEach([](LoadConnection& c) { c.Close(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stopWorkers();
        std::vector<std::int64_t> latencies;
        std::uint64_t received = 0;
        for (auto& worker : workers) {
            for (auto& c : worker->connections) {
                latencies.insert(latencies.end(), c->latencies.begin(), c->latencies.end());
                received += c->received;
            }
        }
        result.relaysPerSecond = static_cast<double>(received) / seconds;
        result.cpuMicrosPerRelay = received > 0 ? cpuUsed * 1e6 / static_cast<double>(received) : 0;
        if (!latencies.empty()) {
            const auto at = [&](double q) {
                auto nth = latencies.begin() + static_cast<std::ptrdiff_t>(
                                                   q * static_cast<double>(latencies.size() - 1));
                std::nth_element(latencies.begin(), nth, latencies.end());
                return static_cast<double>(*nth) / 1000.0;
            };
            result.p50Micros = at(0.50);
            result.p99Micros = at(0.99);
        }
        return result;
    }
    stopWorkers();
    return result;
}

} // namespace dorvash::bench
