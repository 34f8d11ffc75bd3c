// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChildProcess.h"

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

// Starts a child program with posix_spawn, reads its standard output through a pipe and takes its
// memory and processor time from /proc. The constructor sets pid_ and out_, on which the other
// methods work; ReadLine keeps bytes it has read but not yet returned in pending_. Stop and Kill
// both reap the child and set pid_ to -1, after which the measuring methods give 0, so figures
// must be taken before stopping.
extern char** environ;

namespace dorvash::bench {

namespace {

// Looks at the first word of each line and drops the rest: "VmRSS: 5120 kB" gives 5120. A file
// that cannot be opened, or lacks the field, gives 0.
long ResidentOf(const std::string& statusPath, const std::string& field = "VmRSS:") {
    std::ifstream status(statusPath);
    std::string key;
    while (status >> key) {
        if (key == field) {
            long kib = 0;
            status >> kib;
            return kib;
        }
        status.ignore(1 << 16, '\n');
    }
    return 0;
}

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& arguments, bool readOutput,
                           const std::string& errorPath) {
    int out[2];
    if (pipe(out) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (readOutput) {
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorPath.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    // posix_spawn takes pointers to writable characters, so argv points into this copy, which must
    // not change until the call returns.
    std::vector<std::string> copy = arguments;
    std::vector<char*> argv;
    for (std::string& a : copy) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    const int failed = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, read can report end of file once the child's side is
    // closed too.
    close(out[1]);
    if (failed != 0) {
        // The destructor does not run when a constructor throws, so the read end is closed here.
        close(out[0]);
        throw std::runtime_error("cannot start " + arguments[0]);
    }
    out_ = out[0];
}

ChildProcess::~ChildProcess() {
    Stop();
    if (out_ >= 0) {
        close(out_);
    }
}

std::string ChildProcess::ReadLine(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The deadline is fixed once, so output arriving in pieces does not extend the wait. On a
    // timeout, an unfinished line stays in pending_ for the next call.
    while (pending_.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{out_, POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            return {};
        }
        char buffer[512];
        const ssize_t n = read(out_, buffer, sizeof buffer);
        if (n <= 0) {
            return {};
        }
        pending_.append(buffer, static_cast<std::size_t>(n));
    }
    const auto end = pending_.find('\n');
    std::string line = pending_.substr(0, end);
    pending_.erase(0, end + 1);
    return line;
}

long ChildProcess::ResidentKiB() const {
    return ResidentKiBOf(pid_);
}

long ChildProcess::PeakKiB() const {
    return pid_ > 0 ? ResidentOf("/proc/" + std::to_string(pid_) + "/status", "VmHWM:") : 0;
}

double ChildProcess::CpuSeconds() const {
    return CpuSecondsOf(pid_);
}

double CpuSecondsOf(pid_t pid) {
    if (pid <= 0) {
        return 0;
    }
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    // The last ')' is sought because the command name may itself contain parentheses.
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) {
        return 0;
    }
    // The fields after the command name, which is in parentheses: utime and stime are the
    // 12th and 13th of them.
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 1; i <= 13 && rest >> field; ++i) {
        if (i >= 12) {
            ticks += std::stod(field);
        }
    }
    // At 100 ticks a second, utime 250 and stime 50 give 3 seconds.
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void ChildProcess::Stop() {
    if (pid_ <= 0) {
        return;
    }
    kill(pid_, SIGTERM);
    // 500 tries, 10 ms apart, make up the 5 s.
    for (int i = 0; i < 500; ++i) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

void ChildProcess::Kill() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        // Once reaped, the number may go to another process, so it must not be signalled again.
        pid_ = -1;
    }
}

long ResidentKiBOf(pid_t pid) {
    return pid > 0 ? ResidentOf("/proc/" + std::to_string(pid) + "/status") : 0;
}

long OwnResidentKiB() {
    return ResidentOf("/proc/self/status");
}

} // namespace dorvash::bench
