// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/DialogAdapters.h"

#include "ui/Text.h"

namespace dorvash {

namespace {

// Sits between the storage layer, which speaks std::string, and the dialog service, which speaks
// QString. A file question goes in through ToRequest and its answer comes back through ToPath.
// Paths have their own pair of conversions, PathQs and PathBytes, while titles, filters and
// messages use Qs; keep the two apart when adding a field.
DialogService::FileRequest ToRequest(const FileDialogRequest& request) {
    return {Qs(request.Title), Qs(request.Filter), PathQs(request.Directory),
            PathQs(request.FileName)};
}

// No choice stays an empty optional, so callers can tell it from a path.
std::optional<std::string> ToPath(const std::optional<QString>& chosen) {
    if (!chosen) {
        return std::nullopt;
    }
    return PathBytes(*chosen);
}

} // namespace

std::optional<std::string> DialogFileCommandUi::AskOpenFile(const FileDialogRequest& request) {
    return ToPath(dialogs_.OpenFile(parent_, ToRequest(request)));
}

std::optional<std::string> DialogFileCommandUi::AskSaveFile(const FileDialogRequest& request) {
    return ToPath(dialogs_.SaveFile(parent_, ToRequest(request)));
}

// Three buttons are offered, but No and Cancel both come back as false.
bool DialogFileCommandUi::AskOverwrite(const std::string& text) {
    return dialogs_.MessageBox(parent_, Qs(text), DialogService::Buttons::YesNoCancel,
                               DialogService::Icon::Exclamation) == DialogService::Answer::Yes;
}

void DialogFileCommandUi::ShowError(const std::string& text) {
    dialogs_.MessageBox(parent_, Qs(text), DialogService::Buttons::Ok,
                        DialogService::Icon::Critical);
}

void DialogIniErrorSink::ShowIniError(const std::string& title, const std::string& text) {
    dialogs_.MessageBox(parent_, Qs(text), DialogService::Buttons::Ok,
                        DialogService::Icon::Critical, Qs(title));
}

} // namespace dorvash
