// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The help window: the program's own help pages, browsed like a small book.

#include <QTextBrowser>
#include <QWidget>

namespace dorvash {

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Shows the contents page.
    void ShowContents();
    QTextBrowser* Browser() { return browser_; }

private:
    QTextBrowser* browser_;
};

} // namespace dorvash
