// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers shared by the storage tests: a scratch folder, whole-file reads and writes done
// without the code under test, and scripted answers to the file commands' questions.

#include "storage/FileCommandUi.h"
#include "storage/IniErrorSink.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace dorvash::testing {

// A fresh folder, removed with everything in it at the end of the test.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "dorvash-storage-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "cannot make a scratch folder";
        }
        path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // The folder as AppDir would give it: ending in "/".
    std::string Dir() const { return path_ + "/"; }
    std::string File(const std::string& name) const { return Dir() + name; }
    // Names of the files in the folder.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

private:
    std::string path_;
};

inline std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void Spit(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline bool Exists(const std::string& path) {
    return std::filesystem::exists(path);
}

// A fixture file of the storage tests.
inline std::string Fixture(const std::string& name) {
    return Slurp(std::string(DORVASH_STORAGE_FIXTURES) + "/" + name);
}

// Lines of CR LF text, without their ends.
inline std::vector<std::string> CrLfLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2) {
        lines.push_back(text.substr(start, at - start));
    }
    EXPECT_EQ(start, text.size()) << "text does not end with CR LF";
    return lines;
}

class RecordingIniErrors : public IniErrorSink {
public:
    struct Shown {
        std::string Title, Text;
    };
    std::vector<Shown> Boxes;
    void ShowIniError(const std::string& title, const std::string& text) override {
        Boxes.push_back({title, text});
    }
};

// Answers the file commands' questions from queues and records every question. A question
// with nothing queued is answered by cancelling.
class ScriptedFileUi : public FileCommandUi {
public:
    std::deque<std::optional<std::string>> FileAnswers;
    std::deque<bool> OverwriteAnswers;

    std::vector<FileDialogRequest> OpenRequests;
    std::vector<FileDialogRequest> SaveRequests;
    std::vector<std::string> OverwriteQuestions;
    std::vector<std::string> Errors;

    std::optional<std::string> AskOpenFile(const FileDialogRequest& request) override {
        OpenRequests.push_back(request);
        return NextFile();
    }
    std::optional<std::string> AskSaveFile(const FileDialogRequest& request) override {
        SaveRequests.push_back(request);
        return NextFile();
    }
    bool AskOverwrite(const std::string& text) override {
        OverwriteQuestions.push_back(text);
        if (OverwriteAnswers.empty()) {
            return false;
        }
        const bool yes = OverwriteAnswers.front();
        OverwriteAnswers.pop_front();
        return yes;
    }
    void ShowError(const std::string& text) override { Errors.push_back(text); }

private:
    std::optional<std::string> NextFile() {
        if (FileAnswers.empty()) {
            return std::nullopt;
        }
        auto answer = FileAnswers.front();
        FileAnswers.pop_front();
        return answer;
    }
};

} // namespace dorvash::testing
