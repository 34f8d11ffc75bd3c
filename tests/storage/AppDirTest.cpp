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
