// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file in /tmp for one test, removed at the end; rewritten at will.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace dorvash::server::test {

class TempFile {
public:
    explicit TempFile(const std::string& text) {
        char path[] = "/tmp/dorvash-server-file-XXXXXX";
        const int fd = mkstemp(path);
        EXPECT_GE(fd, 0) << "cannot make a temporary file";
        close(fd);
        path_ = path;
        Write(text);
    }
    ~TempFile() { std::remove(path_.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    void Write(const std::string& text) const { std::ofstream(path_, std::ios::binary) << text; }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

} // namespace dorvash::server::test
