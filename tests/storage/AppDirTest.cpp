// SPDX-License-Identifier: GPL-3.0-or-later
// Where the program keeps its files: its own folder when run from a build or unpacked folder,
// the per-user folders when installed under a prefix, seeded from the prefix's share/dorvash.

#include "storage/AppDir.h"
#include "StorageTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace dorvash::testing {
namespace {

namespace fs = std::filesystem;

// Sets or clears an environment variable for one test.
class EnvVar {
public:
    EnvVar(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        Apply(value);
    }
    ~EnvVar() { Apply(old_); }
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

private:
    void Apply(const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name_, value->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    const char* name_;
    std::optional<std::string> old_;
};

// A scratch HOME with no XDG folders set, and a prefix whose share/dorvash holds samples.
class ProgramFoldersTest : public ::testing::Test {
protected:
    ProgramFoldersTest() {
        fs::create_directories(dir_.File("home"));
        fs::create_directories(dir_.File("prefix/bin"));
        fs::create_directories(dir_.File("prefix/share/dorvash/schemes"));
        Spit(dir_.File("prefix/share/dorvash/servers.txt"), "127.0.0.1,This machine\r\n");
        Spit(dir_.File("prefix/share/dorvash/schemes/stone.dps"), "[Blue]\r\n");
    }
    ~ProgramFoldersTest() override {
        // A read-only prefix must not keep the scratch folder from going away.
        std::error_code ignored;
        fs::permissions(dir_.File("prefix/bin"), fs::perms::owner_all, ignored);
        fs::permissions(dir_.File("prefix"), fs::perms::owner_all, ignored);
    }

    std::string Home(const std::string& rest) const { return dir_.File("home/" + rest); }

    ScratchDir dir_;
    EnvVar home_{"HOME", dir_.File("home")};
    EnvVar data_{"XDG_DATA_HOME", std::nullopt};
    EnvVar config_{"XDG_CONFIG_HOME", std::nullopt};
};

TEST_F(ProgramFoldersTest, BuildFolderKeepsEverythingInItselfAndTouchesNoUserFolder) {
    fs::create_directories(dir_.File("build/src/app"));
    const ProgramFolders folders = FindProgramFolders(dir_.File("build/src/app"));
    EXPECT_EQ(folders.AppDir, dir_.File("build/src/app/"));
    EXPECT_EQ(folders.SettingsDir, dir_.File("build/src/app/"));
    EXPECT_TRUE(fs::is_empty(dir_.File("home")));
    // Its case is kept, and a trailing slash is not doubled.
    fs::create_directories(dir_.File("Unpacked"));
    EXPECT_EQ(FindProgramFolders(dir_.File("Unpacked/")).AppDir, dir_.File("Unpacked/"));
}

// An installed copy uses the per-user folders whether or not its own folder is writable
// (a prefix in the user's home, or one owned by root).
TEST_F(ProgramFoldersTest, InstalledCopyUsesThePerUserFoldersSeededFromTheShareFolder) {
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only prefix" : "writable prefix");
        if (readOnly) {
            fs::permissions(dir_.File("prefix/bin"), fs::perms::owner_read | fs::perms::owner_exec);
        }
        const ProgramFolders folders = FindProgramFolders(dir_.File("prefix/bin"));
        EXPECT_EQ(folders.AppDir, Home(".local/share/dorvash/"));
        EXPECT_EQ(folders.SettingsDir, Home(".config/dorvash/"));
        EXPECT_TRUE(fs::is_directory(folders.SettingsDir));
        EXPECT_EQ(Slurp(folders.AppDir + "servers.txt"), "127.0.0.1,This machine\r\n");
        EXPECT_EQ(Slurp(folders.AppDir + "schemes/stone.dps"), "[Blue]\r\n");
        EXPECT_TRUE(fs::is_empty(dir_.File("prefix/bin")));
    }
}

TEST_F(ProgramFoldersTest, XdgFoldersAreUsedWhenAbsolute) {
    {
        EnvVar data("XDG_DATA_HOME", dir_.File("xdg-data"));
        EnvVar config("XDG_CONFIG_HOME", dir_.File("xdg-config/"));
        const ProgramFolders folders = FindProgramFolders(dir_.File("prefix/bin"));
        EXPECT_EQ(folders.AppDir, dir_.File("xdg-data/dorvash/"));
        EXPECT_EQ(folders.SettingsDir, dir_.File("xdg-config/dorvash/"));
        EXPECT_TRUE(fs::exists(dir_.File("xdg-data/dorvash/servers.txt")));
    }
    // The base directory rules ignore relative values.
    EnvVar data("XDG_DATA_HOME", std::string("relative/data"));
    EnvVar config("XDG_CONFIG_HOME", std::string("relative/config"));
    const ProgramFolders folders = FindProgramFolders(dir_.File("prefix/bin"));
    EXPECT_EQ(folders.AppDir, Home(".local/share/dorvash/"));
    EXPECT_EQ(folders.SettingsDir, Home(".config/dorvash/"));
}

// A folder that cannot be written and is no install (a missing one here, since the tests may
// run as root): the per-user folders, nothing to seed them from.
TEST_F(ProgramFoldersTest, UnwritableLooseFolderFallsBackToThePerUserFolders) {
    const ProgramFolders folders = FindProgramFolders(dir_.File("gone/bin"));
    EXPECT_EQ(folders.AppDir, Home(".local/share/dorvash/"));
    EXPECT_EQ(folders.SettingsDir, Home(".config/dorvash/"));
    EXPECT_TRUE(fs::is_directory(folders.AppDir));
    EXPECT_FALSE(fs::exists(folders.AppDir + "servers.txt"));
}

TEST_F(ProgramFoldersTest, SettingsFromTheOldPerUserPlaceMoveOnceAndNeverOverwrite) {
    fs::create_directories(Home(".local/share/dorvash"));
    Spit(Home(".local/share/dorvash/dorvash.ini"), "[Options]\r\nNickname=Ann\r\n");
    FindProgramFolders(dir_.File("prefix/bin"));
    EXPECT_EQ(Slurp(Home(".config/dorvash/dorvash.ini")), "[Options]\r\nNickname=Ann\r\n");
    EXPECT_FALSE(fs::exists(Home(".local/share/dorvash/dorvash.ini")));

    // A stray old file later (an older copy run meanwhile) leaves the current one alone.
    Spit(Home(".config/dorvash/dorvash.ini"), "[Options]\r\nNickname=Bob\r\n");
    Spit(Home(".local/share/dorvash/dorvash.ini"), "[Options]\r\nNickname=Old\r\n");
    FindProgramFolders(dir_.File("prefix/bin"));
    EXPECT_EQ(Slurp(Home(".config/dorvash/dorvash.ini")), "[Options]\r\nNickname=Bob\r\n");
}

TEST(SeedAppDirTest, PerUserFolderGetsTheInstalledSamplesItLacks) {
    ScratchDir dir;
    fs::create_directories(dir.File("prefix/bin"));
    fs::create_directories(dir.File("prefix/share/dorvash/schemes/stone"));
    Spit(dir.File("prefix/share/dorvash/servers.txt"), "shipped");
    Spit(dir.File("prefix/share/dorvash/schemes/stone.dps"), "[Blue]");
    Spit(dir.File("prefix/share/dorvash/schemes/stone/blue1.bmp"), "BM");
    fs::create_directories(dir.File("user"));
    Spit(dir.File("user/servers.txt"), "edited by the user");

    SeedAppDir(dir.File("user/"), dir.File("prefix/bin"));

    EXPECT_EQ(Slurp(dir.File("user/servers.txt")), "edited by the user");
    EXPECT_EQ(Slurp(dir.File("user/schemes/stone.dps")), "[Blue]");
    EXPECT_EQ(Slurp(dir.File("user/schemes/stone/blue1.bmp")), "BM");
}

TEST(SeedAppDirTest, ProgramFolderAndMissingSharedFolderAreLeftAlone) {
    ScratchDir dir;
    fs::create_directories(dir.File("prefix/bin"));
    fs::create_directories(dir.File("prefix/share/dorvash"));
    Spit(dir.File("prefix/share/dorvash/servers.txt"), "shipped");
    // The program's own folder is AppDir: nothing is copied into it.
    SeedAppDir(dir.File("prefix/bin/"), dir.File("prefix/bin"));
    EXPECT_FALSE(fs::exists(dir.File("prefix/bin/servers.txt")));
    // No shared folder: nothing happens, nothing fails.
    fs::create_directories(dir.File("user"));
    SeedAppDir(dir.File("user/"), dir.File("elsewhere/bin"));
    EXPECT_TRUE(fs::is_empty(dir.File("user")));
}

} // namespace
} // namespace dorvash::testing
