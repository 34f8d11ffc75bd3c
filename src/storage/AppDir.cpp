// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/AppDir.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace dorvash {
namespace {

namespace fs = std::filesystem;

std::string WithSlash(std::string dir) {
    if (dir.empty() || dir.back() != '/') {
        dir += '/';
    }
    return dir;
}

// $`xdgName`/dorvash/, else ~/`homeRest`/dorvash/; empty without either.
std::string UserDir(const char* xdgName, const char* homeRest) {
    const char* xdg = std::getenv(xdgName);
    // The base directory rules ignore relative values.
    if (xdg != nullptr && xdg[0] == '/') {
        return WithSlash(xdg) + "dorvash/";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') {
        return WithSlash(home) + homeRest + "dorvash/";
    }
    return {};
}

fs::path SharedDir(const std::string& executableDir) {
    return fs::path(WithSlash(executableDir)) / ".." / "share" / "dorvash";
}

// Older versions kept the settings in the data folder.
void MoveOldSettings(const std::string& dataDir, const std::string& settingsDir) {
    std::error_code error;
    const fs::path old = dataDir + "dorvash.ini";
    const fs::path current = settingsDir + "dorvash.ini";
    if (fs::exists(current, error) || !fs::is_regular_file(old, error)) {
        return;
    }
    fs::rename(old, current, error);
    if (error) {
        // Another file system: copy, and remove the old one only once the copy is whole.
        if (fs::copy_file(old, current, error)) {
            fs::remove(old, error);
        }
    }
}

} // namespace

ProgramFolders FindProgramFolders(const std::string& executableDir) {
    const std::string own = WithSlash(executableDir);
    std::error_code error;
    const bool installed = fs::is_directory(SharedDir(executableDir), error);
    if (!installed && ::access(own.c_str(), W_OK) == 0) {
        return ProgramFolders(own);
    }
    const std::string data = UserDir("XDG_DATA_HOME", ".local/share/");
    const std::string settings = UserDir("XDG_CONFIG_HOME", ".config/");
    if (data.empty() || settings.empty()) {
        return ProgramFolders(own);
    }
    // A folder that cannot be made shows up later as unsaved files.
    fs::create_directories(data, error);
    fs::create_directories(settings, error);
    MoveOldSettings(data, settings);
    SeedAppDir(data, executableDir);
    return ProgramFolders(data, settings);
}

void SeedAppDir(const std::string& appDir, const std::string& executableDir) {
    std::error_code error;
    if (fs::equivalent(appDir, WithSlash(executableDir), error)) {
        return;
    }
    const fs::path shared = SharedDir(executableDir);
    if (!fs::is_directory(shared, error)) {
        return;
    }
    // A file that cannot be copied only means that sample is missing; nothing to report.
    fs::copy(shared, appDir, fs::copy_options::recursive | fs::copy_options::skip_existing, error);
}

} // namespace dorvash
