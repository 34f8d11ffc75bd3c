// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The questions and messages of the Load Game, Save Game and Save Game As commands. The main
// window answers them with its real dialogs; tests answer them from a script. All texts are
// single-byte (Latin-1) strings.

#include <optional>
#include <string>

namespace dorvash {

// What a file dialog shows.
struct FileDialogRequest {
    std::string Title;     // window title, e.g. "Load Game"
    std::string Filter;    // Qt filter list, e.g. "Dorvash Games (*.dsg *.DSG);;All Files (*)"
    std::string Directory; // starting folder, without a final "/"
    std::string FileName;  // preset name: a full path, or a bare name inside Directory
};

class FileCommandUi {
public:
    virtual ~FileCommandUi() = default;

    // Open dialog for an existing file in an existing folder, read-only box hidden; the chosen
    // full path, or nullopt when cancelled.
    virtual std::optional<std::string> AskOpenFile(const FileDialogRequest& request) = 0;
    // Save dialog for a file in an existing folder, read-only box hidden, asking nothing about
    // existing files; the chosen full path, or nullopt when cancelled.
    virtual std::optional<std::string> AskSaveFile(const FileDialogRequest& request) = 0;
    // Yes/No/Cancel message box with an exclamation icon and the program's title; true only
    // for Yes.
    virtual bool AskOverwrite(const std::string& text) = 0;
    // OK message box with a critical icon and the program's title ("Dorvash").
    virtual void ShowError(const std::string& text) = 0;
};

} // namespace dorvash
