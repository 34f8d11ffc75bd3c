// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/DialogService.h"

#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace dorvash {

// Puts the program's modal questions to the user through Qt's dialogs, each call blocking until
// its dialog closes. Message boxes translate the program's button sets and icons to Qt's and
// reduce the pressed button to one of four answers. The input, file, colour and font questions
// turn cancelling into nullopt, so callers need no special value for it. Opening and saving share
// one helper that differs only by mode.
DialogService::Answer QtDialogService::MessageBox(QWidget* parent, const QString& text,
                                                  Buttons buttons, Icon icon,
                                                  const QString& title) {
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    switch (icon) {
    case Icon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case Icon::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    switch (buttons) {
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Buttons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case Buttons::SaveDiscardCancel:
        // button() returns null for a button not yet in the box, so the set is made before the
        // texts are changed.
        box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Save);
        // The platform's texts for these three carry no access keys.
        box.button(QMessageBox::Save)->setText(QStringLiteral("&Save"));
        box.button(QMessageBox::Discard)->setText(QStringLiteral("&Discard"));
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("&Cancel"));
        break;
    }
    // exec() returns the standard code of the pressed button. Escape counts as Cancel where there
    // is such a button, as No in a Yes/No box, and as Ok when that is the only button.
    switch (box.exec()) {
    case QMessageBox::Yes:
    case QMessageBox::Save:
        return Answer::Yes;
    case QMessageBox::No:
    case QMessageBox::Discard:
        return Answer::No;
    case QMessageBox::Ok:
        return Answer::Ok;
    default:
        return Answer::Cancel;
    }
}

namespace {

// The first place beside `keepClear` (right, below, left, above) where a box of `size` fits
// on the screen; nullopt when none does.
std::optional<QPoint> PlaceBeside(const QRect& keepClear, const QSize& size, const QRect& screen) {
    constexpr int kGap = 8;
    // QRect::right() is the last pixel inside, hence the + 1. With keepClear 50 wide from x = 100,
    // right() is 149 and the box starts at 158, leaving pixels 150 to 157 free. A box 200 wide on
    // the left would start at 100 - 8 - 200 = -108, off a screen that begins at 0.
    const QPoint candidates[] = {
        {keepClear.right() + 1 + kGap, keepClear.top()},
        {keepClear.left(), keepClear.bottom() + 1 + kGap},
        {keepClear.left() - kGap - size.width(), keepClear.top()},
        {keepClear.left(), keepClear.top() - kGap - size.height()},
    };
    for (const QPoint& at : candidates) {
        // The whole box has to fit: one pixel over the edge passes the choice to the next place.
        if (screen.contains(QRect(at, size))) {
            return at;
        }
    }
    return std::nullopt;
}

} // namespace

DialogService::Answer QtDialogService::MessageBoxBeside(QWidget* parent, const QString& text,
                                                        const QRect& keepClear) {
    QMessageBox box(parent);
    box.setWindowTitle(QStringLiteral("Dorvash"));
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    // The box has not been shown yet, so its size is settled here for PlaceBeside to work with.
    box.adjustSize();
    const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        // Centred over its parent, the box would hide what it is about.
        if (const auto at = PlaceBeside(keepClear, box.size(), screen->availableGeometry())) {
            // An explicit move keeps Qt from centring the box when it is shown. When no place
            // fits, the move is skipped and Qt positions the box as usual.
            box.move(*at);
        }
    }
    box.exec();
    // Ok is the only button and Escape stands for it too, so the result of exec() tells nothing
    // more.
    return Answer::Ok;
}

std::optional<QString> QtDialogService::InputBox(QWidget* parent, const QString& prompt,
                                                 const QString& title, const QString& text) {
    bool ok = false;
    const QString answer =
        QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, text, &ok);
    // An accepted empty line and a cancelled box both give an empty string; only the flag tells
    // them apart.
    if (!ok) {
        return std::nullopt;
    }
    return answer;
}

namespace {

std::optional<QString> RunFileDialog(QWidget* parent, const DialogService::FileRequest& request,
                                     QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent, request.Title, request.Directory, request.Filter);
    dialog.setAcceptMode(mode);
    // FileMustExist counts for opening only. It is true by default, yet a save still gets AnyFile,
    // since a new file's name has to be accepted.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen && request.FileMustExist
                           ? QFileDialog::ExistingFile
                           : QFileDialog::AnyFile);
    // The caller asks its own overwrite question, with its own words.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!request.FileName.isEmpty()) {
        dialog.selectFile(request.FileName);
    }
    // The check for an empty list guards constFirst(), which requires at least one entry.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst();
}

} // namespace

std::optional<QString> QtDialogService::OpenFile(QWidget* parent, const FileRequest& request) {
    return RunFileDialog(parent, request, QFileDialog::AcceptOpen);
}

std::optional<QString> QtDialogService::SaveFile(QWidget* parent, const FileRequest& request) {
    return RunFileDialog(parent, request, QFileDialog::AcceptSave);
}

std::optional<QColor> QtDialogService::ChooseColour(QWidget* parent, const QColor& initial) {
    const QColor colour = QColorDialog::getColor(initial, parent);
    // getColor() reports cancelling by returning an invalid colour.
    if (!colour.isValid()) {
        return std::nullopt;
    }
    return colour;
}

std::optional<QFont> QtDialogService::ChooseFont(QWidget* parent, const QFont& initial) {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, initial, parent);
    // After a cancel getFont() returns the initial font, which looks like a choice, so the flag
    // decides.
    if (!ok) {
        return std::nullopt;
    }
    return font;
}

int QtDialogService::Exec(QDialog& dialog) {
    return dialog.exec();
}

} // namespace dorvash
