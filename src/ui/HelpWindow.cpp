// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/HelpWindow.h"

#include "display/Resources.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace dorvash {

namespace {

// Shows help pages from the program's resources in a text browser with Contents, Back and Forward
// buttons. The browser keeps the page history, and its signals switch the two history buttons on
// and off. The constructor ends by loading the contents page, so the window is ready to show once
// built.
const QUrl kContents(QStringLiteral("qrc:/help/index.html"));

} // namespace

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    // Comes before ShowContents below, which already needs the qrc: pages.
    InitResources();
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Dorvash Help"));

    browser_ = new QTextBrowser(this);
    browser_->setOpenExternalLinks(true);
    auto* contents = new QPushButton(QStringLiteral("&Contents"), this);
    auto* back = new QPushButton(QStringLiteral("&Back"), this);
    // Back and Forward start disabled because there is no history yet; the browser's signals
    // enable them later.
    back->setEnabled(false);
    auto* forward = new QPushButton(QStringLiteral("&Forward"), this);
    forward->setEnabled(false);
    connect(contents, &QPushButton::clicked, this, &HelpWindow::ShowContents);
    connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, browser_, &QTextBrowser::forward);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(contents);
    buttons->addWidget(back);
    buttons->addWidget(forward);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(browser_);
    for (const QKeySequence& close :
         {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        auto* shortcut = new QShortcut(close, this);
        // close() only hides the window unless delete-on-close is set, and it is not set here.
        connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    }
    resize(640, 560);
    ShowContents();
}

// Setting the source adds to the browser's history, so Back returns to the page the reader left.
void HelpWindow::ShowContents() {
    browser_->setSource(kContents);
}

} // namespace dorvash
