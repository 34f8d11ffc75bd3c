// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A DialogService that passes every question on to a FakeDialogService, first telling the
// test that a message box is about to be shown.

#include "FakeDialogService.h"

#include <functional>

namespace dorvash::testing {

// Passes every question on to the fake, first telling the test that a message box is about
// to be shown, so that it can look at the window while the box would be open.
class ObservedDialogs final : public DialogService {
public:
    explicit ObservedDialogs(FakeDialogService& fake) : fake_(fake) {}

    std::function<void(const QString& text)> BeforeMessageBox;

    Answer MessageBox(QWidget* parent, const QString& text, Buttons buttons, Icon icon,
                      const QString& title) override {
        if (BeforeMessageBox) {
            BeforeMessageBox(text);
        }
        return fake_.MessageBox(parent, text, buttons, icon, title);
    }
    Answer MessageBoxBeside(QWidget* parent, const QString& text, const QRect& keepClear) override {
        if (BeforeMessageBox) {
            BeforeMessageBox(text);
        }
        return fake_.MessageBoxBeside(parent, text, keepClear);
    }
    std::optional<QString> InputBox(QWidget* parent, const QString& prompt, const QString& title,
                                    const QString& text) override {
        return fake_.InputBox(parent, prompt, title, text);
    }
    std::optional<QString> OpenFile(QWidget* parent, const FileRequest& request) override {
        return fake_.OpenFile(parent, request);
    }
    std::optional<QString> SaveFile(QWidget* parent, const FileRequest& request) override {
        return fake_.SaveFile(parent, request);
    }
    std::optional<QColor> ChooseColour(QWidget* parent, const QColor& initial) override {
        return fake_.ChooseColour(parent, initial);
    }
    std::optional<QFont> ChooseFont(QWidget* parent, const QFont& initial) override {
        return fake_.ChooseFont(parent, initial);
    }
    int Exec(QDialog& dialog) override { return fake_.Exec(dialog); }

private:
    FakeDialogService& fake_;
};

} // namespace dorvash::testing
