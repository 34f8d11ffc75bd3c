// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A server started for a load run: spawned, watched for its memory, stopped.

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace dorvash::bench {

class ChildProcess {
public:
    // Starts `arguments[0]` with its standard error in `errorPath` (thrown away by default:
    // the servers log every connection), and its standard output in a pipe for ReadLine
    // when `readOutput`, else thrown away too: a pipe nobody reads would stall a server that
    // logs there.
    ChildProcess(const std::vector<std::string>& arguments, bool readOutput,
                 const std::string& errorPath = "/dev/null");
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The first line of its standard output, waiting at most `limit`; "" if none came.
    std::string ReadLine(std::chrono::milliseconds limit);
    // Resident memory in KiB, from /proc; 0 once it has gone.
    long ResidentKiB() const;
    // The most it has been resident, in KiB.
    long PeakKiB() const;
    // Processor time used so far, user and system, in seconds.
    double CpuSeconds() const;
    // SIGTERM, then SIGKILL after 5 s.
    void Stop();
    // SIGKILL at once, as a crash.
    void Kill();
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string pending_;
};

// Resident memory of this process in KiB.
long OwnResidentKiB();
// Resident memory and processor time (user and system, seconds) of any process; 0 once
// it has gone.
long ResidentKiBOf(pid_t pid);
double CpuSecondsOf(pid_t pid);

} // namespace dorvash::bench
