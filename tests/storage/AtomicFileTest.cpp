// SPDX-License-Identifier: GPL-3.0-or-later
// Crash-safe replacement of files.

#include "storage/AtomicFile.h"
#include "StorageTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace dorvash::testing {
namespace {

// Runs ReplaceFile as an ordinary user would: root may write any file, so as root the call runs
// in a child process that has given up its rights. Returns the errno of the failure, 0 on
// success.
int ReplaceAsUser(const std::string& path, const std::string& bytes) {
    if (::geteuid() != 0) {
        const auto failure = ReplaceFile(path, bytes);
        return failure ? failure->Code : 0;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
            ::_exit(255);
        }
        const auto failure = ReplaceFile(path, bytes);
        ::_exit(failure ? failure->Code & 0x7f : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(AtomicFileTest, ReadOnlyFileIsRefusedAndKept) {
    ScratchDir dir;
    ::chmod(dir.Dir().c_str(), 0777); // the folder itself stays writable for anyone
    const std::string game = dir.File("kept.dsg");
    Spit(game, "old game");
    ::chmod(game.c_str(), 0444);

    EXPECT_EQ(ReplaceAsUser(game, "new game"), EACCES);
    EXPECT_EQ(Slurp(game), "old game");
    EXPECT_EQ(dir.Names().size(), 1u) << "no temporary file is left behind";

    // A writable file in the same folder is replaced.
    const std::string other = dir.File("other.dsg");
    Spit(other, "old");
    ::chmod(other.c_str(), 0666);
    EXPECT_EQ(ReplaceAsUser(other, "new"), 0);
    EXPECT_EQ(Slurp(other), "new");
}

} // namespace
} // namespace dorvash::testing
