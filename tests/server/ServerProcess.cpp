// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerProcess.h"

#ifdef DORVASH_TEST_WITH_CLUSTER
#include "NatsCluster.h"
#include "NodeProxy.h"
#include "TestClient.h"
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves this declaration to the program. Spawn passes it on, so the server runs with the
// test's own environment.
extern char** environ;

namespace dorvash::server::test {

namespace {

using namespace std::chrono_literals;

// Leaves an empty file behind that the caller must remove. As it exists from the start, the log
// can be read before the server has written to it.
std::string TempPath() {
    char path[] = "/tmp/dorvash-server-test-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        throw std::runtime_error("mkstemp failed");
    }
    close(fd);
    return path;
}

// Starts the server with stdout into a pipe (returned) and stderr into `errorPath`.
pid_t Spawn(const std::vector<std::string>& arguments, int& stdoutRead,
            const std::string& errorPath) {
    int out[2];
    if (pipe(out) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // The child has no use for the read end; these actions run in the child, in the order they
    // were added.
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> all = {DORVASH_SERVER_PATH};
    all.insert(all.end(), arguments.begin(), arguments.end());
    // The pointers lead into the strings of all, so that vector must be complete before this and
    // stay unchanged until the spawn.
    std::vector<char*> argv;
    for (std::string& a : all) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int failed =
        posix_spawn(&pid, DORVASH_SERVER_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Closed on success and failure alike: while the parent held a write end, ReadPipe would never
    // see EOF.
    close(out[1]);
    if (failed != 0) {
        close(out[0]);
        throw std::runtime_error("cannot start " DORVASH_SERVER_PATH);
    }
    stdoutRead = out[0];
    return pid;
}

// Reads from `fd` until EOF, or until `stopAt` appears, or the deadline.
std::string ReadPipe(int fd, const std::string& stopAt, std::chrono::milliseconds limit) {
    // An empty stopAt means read to EOF. Timeout, error and EOF all return what came so far, so
    // the caller has to check the text; it may also run on past stopAt.
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (stopAt.empty() || text.find(stopAt) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left <= 0ms) {
            break;
        }
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
        char buffer[4096];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

// Waits at most `limit` for the child; its exit status, or -1.
int WaitForExit(pid_t pid, std::chrono::milliseconds limit) {
    // waitpid has no time limit of its own, so it is asked every 10 ms without blocking. A death
    // by signal is reported as a shell does: SIGKILL, number 9, gives 137. After -1 the child is
    // still there to be waited for.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(10ms);
    }
    return -1;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

// Members are destroyed in reverse order: first the proxy, then the nodes, and last the NATS
// servers that the nodes connect to.
struct ServerProcess::Cluster {
#ifdef DORVASH_TEST_WITH_CLUSTER
    std::unique_ptr<cluster::test::NatsCluster> Nats;
    std::vector<std::unique_ptr<ServerProcess>> Nodes;
    std::unique_ptr<NodeProxy> Proxy;
#endif
};

// The environment variable turns the same tests into cluster tests, if support was compiled in.
ServerProcess::ServerProcess(const std::vector<std::string>& extraOptions) {
#ifdef DORVASH_TEST_WITH_CLUSTER
    if (std::getenv("DORVASH_TEST_CLUSTER") != nullptr) {
        StartCluster(extraOptions);
        return;
    }
#endif
    StartAlone(extraOptions);
}

// Starts one server whatever the environment says; StartCluster makes its nodes this way, as the
// other constructor would start a cluster again for each node.
ServerProcess::ServerProcess(Alone, const std::vector<std::string>& options) {
    StartAlone(options);
}

pid_t ServerProcess::Pid() const {
#ifdef DORVASH_TEST_WITH_CLUSTER
    if (cluster_) {
        return cluster_->Nodes[0]->Pid();
    }
#endif
    return pid_;
}

void ServerProcess::StartCluster(const std::vector<std::string>& options) {
#ifdef DORVASH_TEST_WITH_CLUSTER
    cluster_ = std::make_unique<Cluster>();
    cluster_->Nats = std::make_unique<cluster::test::NatsCluster>(3);
    std::vector<unsigned short> ports;
    for (int i = 0; i < 3; ++i) {
        std::vector<std::string> node = options;
        node.insert(node.end(),
                    {"--cluster", cluster_->Nats->Url(i), "--node", "n" + std::to_string(i)});
        cluster_->Nodes.push_back(std::unique_ptr<ServerProcess>(new ServerProcess(Alone{}, node)));
        ports.push_back(cluster_->Nodes.back()->Port());
    }
    // A node serves once its copy of the lobby reads the log: it greets.
    for (const unsigned short port : ports) {
        // Up to four probes for each node, each on a new connection, before giving up.
        for (int attempt = 0;; ++attempt) {
            TestClient probe(port);
            if (probe.TakeInput(3000ms).find("update(") != std::string::npos) {
                break;
            }
            if (attempt == 3) {
                throw std::runtime_error("a cluster node does not greet");
            }
        }
    }
    cluster_->Proxy = std::make_unique<NodeProxy>(ports);
    port_ = cluster_->Proxy->Port();
    // No process of its own: the nodes hold theirs, and the destructor skips its kill.
    pid_ = -1;
    listeningLine_ = "listening on 127.0.0.1:" + std::to_string(port_);
#else
    (void)options;
#endif
}

void ServerProcess::StartAlone(const std::vector<std::string>& extraOptions) {
    logPath_ = TempPath();
    // An empty configuration: a machine's /etc/dorvash-server.conf must not change the tests.
    std::vector<std::string> arguments = {"--config",  "/dev/null", "--bind",
                                          "127.0.0.1", "--port",    "0"};
    arguments.insert(arguments.end(), extraOptions.begin(), extraOptions.end());
    int out = -1;
    pid_ = Spawn(arguments, out, logPath_);
    // The server prints this line once it listens, so waiting for it also tells when clients may
    // connect; the system has picked the port, as 0 was asked for.
    const std::string line = ReadPipe(out, "\n", 5000ms);
    close(out);
    const std::string prefix = "listening on 127.0.0.1:";
    // The prefix test comes first, so back() is not called on an empty string.
    if (line.rfind(prefix, 0) != 0 || line.back() != '\n') {
        WaitForExit(pid_, 1000ms);
        throw std::runtime_error("no listening line, got: " + line + "\nlog:\n" +
                                 ReadFile(logPath_));
    }
    listeningLine_ = line.substr(0, line.size() - 1);
    port_ = static_cast<unsigned short>(std::stoi(listeningLine_.substr(prefix.size())));
}

ServerProcess::~ServerProcess() {
    // Runs this same destructor for each node of a cluster.
    cluster_.reset();
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        WaitForExit(pid_, 5000ms);
    }
    if (!logPath_.empty()) {
        std::remove(logPath_.c_str());
    }
}

int ServerProcess::Terminate() {
#ifdef DORVASH_TEST_WITH_CLUSTER
    if (cluster_) {
        int worst = 0;
        for (const auto& node : cluster_->Nodes) {
            const int status = node->Terminate();
            // A node that did not exit in time makes the result -1 for good: statuses 0, -1, 3
            // give -1, while 0, 2, 0 give 2.
            worst = status < 0 ? -1 : worst < 0 ? worst : std::max(worst, status);
        }
        return worst;
    }
#endif
    kill(pid_, SIGTERM);
    const int status = WaitForExit(pid_, 5000ms);
    // Once reaped, the number may be given to another process, so it is forgotten. After a timeout
    // it is kept, and the destructor kills the server.
    if (status >= 0) {
        pid_ = -1;
    }
    return status;
}

void ServerProcess::Signal(int signal) const {
#ifdef DORVASH_TEST_WITH_CLUSTER
    if (cluster_) {
        for (const auto& node : cluster_->Nodes) {
            node->Signal(signal);
        }
        return;
    }
#endif
    kill(pid_, signal);
}

// Reads the file anew on each call, so it works while the server runs. A cluster's logs follow one
// another by node, not by time.
std::string ServerProcess::Log() const {
#ifdef DORVASH_TEST_WITH_CLUSTER
    if (cluster_) {
        std::string all;
        for (const auto& node : cluster_->Nodes) {
            all += node->Log();
        }
        return all;
    }
#endif
    return ReadFile(logPath_);
}

RunResult RunServerWithSignals(const std::vector<std::string>& arguments,
                               const std::vector<SignalStep>& steps) {
    const std::string errorPath = TempPath();
    int out = -1;
    RunResult result;
    const pid_t pid = Spawn(arguments, out, errorPath);
    bool cued = true;
    // A cue is looked for in everything written to stderr so far, so a cue that an earlier step
    // met is met at once. The signal goes out even when the cue never came, but the run then
    // counts as failed with -1.
    for (const SignalStep& step : steps) {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (ReadFile(errorPath).find(step.Cue) == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(20ms);
        }
        cued = cued && ReadFile(errorPath).find(step.Cue) != std::string::npos;
        kill(pid, step.Signal);
    }
    // Read to the end before waiting: a server blocked on a full pipe could not exit.
    result.Output = ReadPipe(out, "", 5000ms);
    close(out);
    result.ExitStatus = WaitForExit(pid, 5000ms);
    if (result.ExitStatus < 0) {
        kill(pid, SIGKILL);
        WaitForExit(pid, 5000ms);
    }
    if (!cued) {
        result.ExitStatus = -1;
    }
    result.Errors = ReadFile(errorPath);
    std::remove(errorPath.c_str());
    return result;
}

RunResult RunServer(const std::vector<std::string>& arguments) {
    return RunServerWithSignals(arguments, {});
}

} // namespace dorvash::server::test
