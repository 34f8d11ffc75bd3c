#include "storage/AppDir.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace dorvash {
namespace {

std::string WithSlash(std::string dir) {
    if (dir.empty() || dir.back() != '/') {
        dir += '/';
    }
    return dir;
}

std::string UserDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // The base directory rules ignore relative values.
    if (xdg != nullptr && xdg[0] == '/') {
        return WithSlash(xdg) + "dorvash/";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') {
        return WithSlash(home) + ".local/share/dorvash/";
    }
    return {};
}

} // namespace

std::string AppDir(const std::string& executableDir) {
    const std::string dir = WithSlash(executableDir);
    if (::access(dir.c_str(), W_OK) == 0) {
        return dir;
    }
    const std::string data = UserDataDir();
    if (data.empty()) {
        return dir;
    }
    std::error_code ignored; // a folder that cannot be made shows up later as unsaved files
    std::filesystem::create_directories(data, ignored);
    return data;
}

void SeedAppDir(const std::string& appDir, const std::string& executableDir) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::equivalent(appDir, WithSlash(executableDir), error)) {
        return;
    }
    const fs::path shared = fs::path(WithSlash(executableDir)) / ".." / "share" / "dorvash";
    if (!fs::is_directory(shared, error)) {
        return;
    }
    // A file that cannot be copied only means that sample is missing; nothing to report.
    fs::copy(shared, appDir, fs::copy_options::recursive | fs::copy_options::skip_existing, error);
}

} // namespace dorvash
