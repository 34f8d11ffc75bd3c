// The program's folder, and the per-user folder used when it cannot be written.

#include "storage/AppDir.h"
#include "StorageTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace dorvash::testing {
namespace {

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

TEST(AppDirTest, WritableFolderKeepsItsCaseAndEndsInSlash) {
    ScratchDir dir;
    std::filesystem::create_directory(dir.File("MixedCase"));
    EXPECT_EQ(AppDir(dir.File("MixedCase")), dir.File("MixedCase/"));
    EXPECT_EQ(AppDir(dir.File("MixedCase/")), dir.File("MixedCase/"));
}

TEST(AppDirTest, UnwritableFolderFallsBackToTheUserDataFolder) {
    ScratchDir dir;
    const std::string missing = dir.File("not-there/bin");
    {
        EnvVar xdg("XDG_DATA_HOME", dir.File("xdg"));
        EXPECT_EQ(AppDir(missing), dir.File("xdg/dorvash/"));
        EXPECT_TRUE(std::filesystem::is_directory(dir.File("xdg/dorvash")));
    }
    for (const std::optional<std::string>& xdgValue :
         {std::optional<std::string>{}, std::optional<std::string>{"relative/dir"}}) {
        EnvVar xdg("XDG_DATA_HOME", xdgValue);
        EnvVar home("HOME", dir.File("home"));
        EXPECT_EQ(AppDir(missing), dir.File("home/.local/share/dorvash/"));
        EXPECT_TRUE(std::filesystem::is_directory(dir.File("home/.local/share/dorvash")));
    }
}

} // namespace
} // namespace dorvash::testing

namespace dorvash::testing {
namespace {

TEST(AppDirTest, PerUserFolderGetsTheInstalledSamplesItLacks) {
    ScratchDir dir;
    namespace fs = std::filesystem;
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

TEST(AppDirTest, ProgramFolderAndMissingSharedFolderAreLeftAlone) {
    ScratchDir dir;
    namespace fs = std::filesystem;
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
