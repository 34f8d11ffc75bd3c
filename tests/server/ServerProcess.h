// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs the real dorvash-server on 127.0.0.1 with a port the system picks.

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace dorvash::server::test {

class ServerProcess {
public:
    // Starts the server with --config /dev/null --bind 127.0.0.1 --port 0 and the extra
    // options (a later --config wins), and waits
    // (at most 5 s) for its "listening on" line.
    // With DORVASH_TEST_CLUSTER set in the environment it is three servers instead, each
    // with the options, clustered over three NATS servers, behind a proxy that hands the
    // connections to them in turn: Port() is the proxy's, Signal, Terminate and Log take
    // all three.
    explicit ServerProcess(const std::vector<std::string>& extraOptions = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    unsigned short Port() const { return port_; }
    pid_t Pid() const;
    const std::string& ListeningLine() const { return listeningLine_; }
    void Signal(int signal) const;
    // Sends SIGTERM and waits at most 5 s; the exit status, or -1 when it did not exit.
    int Terminate();
    // Everything the server wrote to standard error so far.
    std::string Log() const;

private:
    struct Cluster;
    struct Alone {};
    ServerProcess(Alone, const std::vector<std::string>& options);
    void StartAlone(const std::vector<std::string>& options);
    void StartCluster(const std::vector<std::string>& options);

    std::unique_ptr<Cluster> cluster_;
    pid_t pid_ = -1;
    unsigned short port_ = 0;
    std::string listeningLine_;
    std::string logPath_;
};

// Runs the server with these arguments to the end (at most 5 s): exit status and stdout.
struct RunResult {
    int ExitStatus = -1;
    std::string Output;
    std::string Errors;
};
RunResult RunServer(const std::vector<std::string>& arguments);

// Runs the server and, for each step in turn, waits (at most 5 s) for its cue on standard
// error and sends the signal; then waits for the end (at most 5 s). ExitStatus is -1 when a
// cue never came or the server did not exit.
struct SignalStep {
    std::string Cue;
    int Signal;
};
RunResult RunServerWithSignals(const std::vector<std::string>& arguments,
                               const std::vector<SignalStep>& steps);

} // namespace dorvash::server::test
