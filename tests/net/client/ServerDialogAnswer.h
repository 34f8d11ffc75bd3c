// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Answers for the server dialog when a test runs it through the fake dialog service.

#include "net/frmEnterIP.h"

#include <QLineEdit>
#include <QPushButton>

#include <functional>

namespace dorvash::testing {

// Types `address` into the dialog and presses OK.
inline std::function<int(QDialog&)> AnswerServerDialog(QString address) {
    return [address](QDialog& dialog) {
        auto& enter = static_cast<frmEnterIP&>(dialog);
        enter.txtIP->setText(address);
        enter.cmdOK->click();
        return enter.result();
    };
}

} // namespace dorvash::testing
