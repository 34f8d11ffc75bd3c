// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The storage layer's questions answered with the program's dialog service.

#include "dialogs/DialogService.h"
#include "storage/FileCommandUi.h"
#include "storage/IniErrorSink.h"

// Two adapters through which storage code asks for files and reports errors without knowing the
// dialog service. Each call is passed on to the service together with the parent widget given at
// construction, and the adapters keep no other state.
class QWidget;

namespace dorvash {

class DialogFileCommandUi final : public FileCommandUi {
public:
    DialogFileCommandUi(DialogService& dialogs, QWidget* parent)
        : dialogs_(dialogs), parent_(parent) {}

    std::optional<std::string> AskOpenFile(const FileDialogRequest& request) override;
    std::optional<std::string> AskSaveFile(const FileDialogRequest& request) override;
    bool AskOverwrite(const std::string& text) override;
    void ShowError(const std::string& text) override;

private:
    // Neither the service nor the parent is owned here; both must outlive the adapter's last call.
    DialogService& dialogs_;
    QWidget* parent_;
};

class DialogIniErrorSink final : public IniErrorSink {
public:
    DialogIniErrorSink(DialogService& dialogs, QWidget* parent)
        : dialogs_(dialogs), parent_(parent) {}

    void ShowIniError(const std::string& title, const std::string& text) override;

private:
    DialogService& dialogs_;
    QWidget* parent_;
};

} // namespace dorvash
