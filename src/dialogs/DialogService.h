// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every modal question of the program: message boxes, the input box, the file, colour and
// font dialogs, and running one of our own dialogs modally. Windows receive it in their
// constructor, so that tests answer the questions without a person.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include <optional>

class QDialog;
class QWidget;

namespace dorvash {

class DialogService {
public:
    // SaveDiscardCancel answers Yes for Save and No for Discard.
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, SaveDiscardCancel };
    enum class Icon { None, Information, Question, Exclamation, Critical };
    enum class Answer { Ok, Cancel, Yes, No };

    // What a file dialog shows: its title, filter ("Games (*.dsg *.DSG)"), starting folder
    // and preset file name. An open dialog that lets a name of no existing file through
    // leaves it to the caller to decide what such a name means.
    struct FileRequest {
        QString Title;
        QString Filter;
        QString Directory;
        QString FileName;
        bool FileMustExist = true;
    };

    virtual ~DialogService() = default;

    // Title "Dorvash" unless one is given.
    virtual Answer MessageBox(QWidget* parent, const QString& text, Buttons buttons, Icon icon,
                              const QString& title = QStringLiteral("Dorvash")) = 0;
    // An OK message box about something drawn on the screen, placed so that it leaves
    // `keepClear` (global coordinates) visible where the screen has room.
    virtual Answer MessageBoxBeside(QWidget* parent, const QString& text, const QRect& keepClear) {
        (void)keepClear;
        return MessageBox(parent, text, Buttons::Ok, Icon::None);
    }
    // The one-line input box; nullopt when cancelled.
    virtual std::optional<QString> InputBox(QWidget* parent, const QString& prompt,
                                            const QString& title, const QString& text) = 0;
    // Full path of the chosen file; nullopt when cancelled. SaveFile asks no overwrite
    // question: callers ask it themselves.
    virtual std::optional<QString> OpenFile(QWidget* parent, const FileRequest& request) = 0;
    virtual std::optional<QString> SaveFile(QWidget* parent, const FileRequest& request) = 0;
    virtual std::optional<QColor> ChooseColour(QWidget* parent, const QColor& initial) = 0;
    virtual std::optional<QFont> ChooseFont(QWidget* parent, const QFont& initial) = 0;
    // Runs one of our own dialogs modally and returns its result code.
    virtual int Exec(QDialog& dialog) = 0;
};

// The real dialogs of Qt.
class QtDialogService final : public DialogService {
public:
    Answer MessageBox(QWidget* parent, const QString& text, Buttons buttons, Icon icon,
                      const QString& title) override;
    Answer MessageBoxBeside(QWidget* parent, const QString& text, const QRect& keepClear) override;
    std::optional<QString> InputBox(QWidget* parent, const QString& prompt, const QString& title,
                                    const QString& text) override;
    std::optional<QString> OpenFile(QWidget* parent, const FileRequest& request) override;
    std::optional<QString> SaveFile(QWidget* parent, const FileRequest& request) override;
    std::optional<QColor> ChooseColour(QWidget* parent, const QColor& initial) override;
    std::optional<QFont> ChooseFont(QWidget* parent, const QFont& initial) override;
    int Exec(QDialog& dialog) override;
};

} // namespace dorvash
