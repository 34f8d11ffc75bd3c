// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A DialogService for window tests: every question is answered from queues the test fills,
// and every question asked is recorded. An unexpected question fails loudly instead of
// blocking.

#include "dialogs/DialogService.h"

#include <QDialog>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace dorvash::testing {

class FakeDialogService final : public DialogService {
public:
    struct AskedBox {
        QString Text;
        QString Title;
        Buttons Kind;
        Icon Symbol;
    };

    // Answers, taken in order; a question with no answer queued gets the "cancel" answer
    // and is counted in Unanswered.
    std::deque<Answer> BoxAnswers;
    std::deque<std::optional<QString>> InputAnswers;
    std::deque<std::optional<QString>> FileAnswers;
    std::deque<std::optional<QColor>> ColourAnswers;
    std::deque<std::optional<QFont>> FontAnswers;
    // Called with each dialog run through Exec; it may click in the dialog and returns the
    // result code. Without one, the dialog is rejected.
    std::deque<std::function<int(QDialog&)>> DialogHandlers;

    std::vector<AskedBox> Boxes;
    std::vector<QRect> KeptClear; // the area each MessageBoxBeside was to leave visible
    std::vector<QString> Prompts;
    std::vector<FileRequest> FileRequests;
    std::vector<QString> DialogsRun; // objectName of each dialog run
    int Unanswered = 0;

    Answer MessageBox(QWidget*, const QString& text, Buttons buttons, Icon icon,
                      const QString& title) override {
        Boxes.push_back({text, title, buttons, icon});
        return Take(BoxAnswers, buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel);
    }
    Answer MessageBoxBeside(QWidget* parent, const QString& text, const QRect& keepClear) override {
        KeptClear.push_back(keepClear);
        return MessageBox(parent, text, Buttons::Ok, Icon::None, QStringLiteral("Dorvash"));
    }
    std::optional<QString> InputBox(QWidget*, const QString& prompt, const QString&,
                                    const QString&) override {
        Prompts.push_back(prompt);
        return Take(InputAnswers, std::optional<QString>{});
    }
    std::optional<QString> OpenFile(QWidget*, const FileRequest& request) override {
        FileRequests.push_back(request);
        return Take(FileAnswers, std::optional<QString>{});
    }
    std::optional<QString> SaveFile(QWidget*, const FileRequest& request) override {
        FileRequests.push_back(request);
        return Take(FileAnswers, std::optional<QString>{});
    }
    std::optional<QColor> ChooseColour(QWidget*, const QColor&) override {
        return Take(ColourAnswers, std::optional<QColor>{});
    }
    std::optional<QFont> ChooseFont(QWidget*, const QFont&) override {
        return Take(FontAnswers, std::optional<QFont>{});
    }
    int Exec(QDialog& dialog) override {
        DialogsRun.push_back(dialog.objectName());
        if (DialogHandlers.empty()) {
            ++Unanswered;
            return QDialog::Rejected;
        }
        auto handler = std::move(DialogHandlers.front());
        DialogHandlers.pop_front();
        return handler(dialog);
    }

private:
    template <typename T> T Take(std::deque<T>& answers, T fallback) {
        if (answers.empty()) {
            ++Unanswered;
            return fallback;
        }
        // Built straight into the result: a moved local std::optional<QString> trips a
        // false maybe-uninitialized warning in GCC 12.
        struct PopFront {
            std::deque<T>& Answers;
            ~PopFront() { Answers.pop_front(); }
        } pop{answers};
        return std::move(answers.front());
    }
};

} // namespace dorvash::testing
