// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClusterModule.h"

#include <dlfcn.h>
#include <filesystem>
#include <system_error>

namespace dorvash::server {

namespace {

std::filesystem::path ProgramFolder() {
    std::error_code error;
    // The link names the running program itself, whatever the working directory or the name it was
    // started by.
    return std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
}

std::string ModulePath() {
    const std::filesystem::path folder = ProgramFolder();
    const std::filesystem::path beside = folder / DORVASH_CLUSTER_MODULE;
    std::error_code error;
    if (std::filesystem::exists(beside, error)) {
        return beside.string();
    }
    // If the module folder is an absolute path, joining it replaces the program's folder; a
    // relative one is taken from there. Any ".." is folded away in the text alone, without looking
    // at the disk.
    return (folder / DORVASH_CLUSTER_MODULE_DIR / DORVASH_CLUSTER_MODULE)
        .lexically_normal()
        .string();
}

} // namespace

std::unique_ptr<ClusterMembership> JoinCluster(const ClusterJoin& join, std::string& error) {
    const std::string path = ModulePath();
    // Never unloaded: its threads and callbacks live as long as the server.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (module == nullptr) {
        // Reading dlerror also clears it, so the one result is kept; a second call could give
        // null.
        const char* why = dlerror();
        error = "cluster support is not installed (" + std::string(why ? why : path) + ")";
        return nullptr;
    }
    const auto entry = reinterpret_cast<JoinClusterEntry>(dlsym(module, kJoinClusterSymbol));
    if (entry == nullptr) {
        error = path + " is not the cluster module of this server";
        return nullptr;
    }
    // The entry gives a raw pointer that the caller owns from here on. Null stays null, with
    // `error` left as the entry set it.
    return std::unique_ptr<ClusterMembership>(entry(join, error));
}

} // namespace dorvash::server
