// SPDX-License-Identifier: GPL-3.0-or-later
#include "NatsCluster.h"

#include "ClusterBus.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Runs a group of nats-server processes on the loopback address for tests. The constructor makes a
// temporary folder, picks the route ports, starts each server through Start and then retries
// creating a replicated bucket until the group accepts it. Start writes a server's config, spawns
// it with stderr going to a log file, and learns the client address by reading that log. nodes_
// holds each process id and URL for the accessors, for Kill and for the destructor, which kills
// and reaps what still runs before removing the folder.
extern char** environ;

namespace dorvash::cluster::test {

namespace {

using namespace std::chrono_literals;

constexpr const char* kNatsServer = "/usr/sbin/nats-server";

// A file that cannot be opened gives an empty string rather than an error, so WaitForAddress can
// poll a log that is not there yet.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The "HOST:PORT" after `marker` in the log, once it is there (at most 5 s).
std::string WaitForAddress(const std::string& logPath, const std::string& marker) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string log = ReadFile(logPath);
        const auto at = log.find(marker);
        if (at != std::string::npos) {
            const auto start = at + marker.size();
            const auto end = log.find_first_of(" \n", start);
            if (end != std::string::npos) {
                return log.substr(start, end - start);
            }
        }
        std::this_thread::sleep_for(20ms);
    }
    throw std::runtime_error("nats-server did not say \"" + marker + "\": " + ReadFile(logPath));
}

// A port free at the moment of asking (the route ports must be known before any starts).
unsigned short FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // sin_port is still zero, which makes bind choose an unused port; getsockname then writes that
    // choice back into address.
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("no free port");
    }
    close(fd);
    return ntohs(address.sin_port);
}

} // namespace

bool NatsCluster::Available() {
    return access(kNatsServer, X_OK) == 0;
}

NatsCluster::NatsCluster(int nodes, Discovery discovery) : discovery_(discovery) {
    char path[] = "/tmp/dorvash-nats-XXXXXX";
    if (mkdtemp(path) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    dir_ = path;
    for (int i = 0; i < nodes; ++i) {
        routes_.push_back("127.0.0.1:" + std::to_string(FreePort()));
    }
    for (int i = 0; i < nodes; ++i) {
        // The port -1 leaves the choice to the server; Start finds out which one it took.
        nodes_.push_back(Start(i, "127.0.0.1:-1"));
    }
    // JetStream is ready once a bucket with every replica can be made.
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    // Each attempt uses a new bus and asks for as many replicas as there are servers. Only a
    // ClusterError is retried, and the deadline is checked after a failed attempt, so the last
    // attempt may end later than 15 s.
    for (;;) {
        try {
            ClusterBus bus(BusOptions{Urls(), "readiness", 1000ms, nullptr});
            bus.OpenBucket(BucketConfig{"readiness", 0ms, nodes});
            return;
        } catch (const ClusterError& error) {
            if (std::chrono::steady_clock::now() >= deadline) {
                throw std::runtime_error(std::string("JetStream not ready: ") + error.what());
            }
            std::this_thread::sleep_for(100ms);
        }
    }
}

NatsCluster::~NatsCluster() {
    for (const Node& node : nodes_) {
        // Kill leaves -1 here, and kill(-1, ...) would signal every process this user may signal.
        if (node.Pid > 0) {
            kill(node.Pid, SIGKILL);
            waitpid(node.Pid, nullptr, 0);
        }
    }
    // With an error_code, remove_all reports file errors instead of throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

NatsCluster::Node NatsCluster::Start(int index, const std::string& listen) {
    const std::vector<std::string>& routes = routes_;
    const std::string name = "n" + std::to_string(index);
    const std::string config = dir_ + "/" + name + ".conf";
    const std::string log = dir_ + "/" + name + ".log";
    {
        // The inner scope closes the stream, so the whole config is on disk before the server is
        // spawned to read it.
        std::ofstream out(config);
        out << "server_name: " << name << "\n"
            << "listen: " << listen << "\n"
            << "jetstream { store_dir: \"" << dir_ << "/" << name << "\" }\n";
        // One server alone runs JetStream without a cluster (and so without copies).
        if (routes.size() > 1) {
            out << "cluster {\n  name: dorvash\n  listen: " << routes[index] << "\n  routes: [";
            for (const std::string& route : routes) {
                out << (&route == &routes.front() ? "" : ", ") << "\"nats-route://" << route
                    << "\"";
            }
            out << "]\n";
            if (discovery_ == Discovery::Hidden) {
                out << "  no_advertise: true\n";
            }
            out << "}\n";
        }
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // WaitForAddress reads this file, and O_TRUNC makes sure it never finds an address from an
    // earlier log.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> arguments = {kNatsServer, "-c", config};
    std::vector<char*> argv;
    for (std::string& a : arguments) {
        // argv points into the strings of arguments, which must stay unchanged until posix_spawn
        // has returned.
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    Node node;
    const int failed = posix_spawn(&node.Pid, kNatsServer, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        throw std::runtime_error("cannot start nats-server");
    }
    node.Url = "nats://" + WaitForAddress(log, "Listening for client connections on ");
    return node;
}

std::vector<std::string> NatsCluster::Urls() const {
    std::vector<std::string> urls;
    for (const Node& node : nodes_) {
        urls.push_back(node.Url);
    }
    return urls;
}

std::vector<pid_t> NatsCluster::Pids() const {
    std::vector<pid_t> pids;
    for (const Node& node : nodes_) {
        pids.push_back(node.Pid);
    }
    return pids;
}

std::string NatsCluster::UrlList() const {
    std::string list;
    for (const Node& node : nodes_) {
        list += (list.empty() ? "" : ",") + node.Url;
    }
    return list;
}

// The entry keeps its place and its URL, so the other indices stay valid and Urls still lists the
// dead server. Waiting for the process means it is gone on return.
void NatsCluster::Kill(int node) {
    kill(nodes_[node].Pid, SIGKILL);
    waitpid(nodes_[node].Pid, nullptr, 0);
    nodes_[node].Pid = -1;
}

} // namespace dorvash::cluster::test
