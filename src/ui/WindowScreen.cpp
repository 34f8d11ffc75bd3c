// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MainWindow.h"

#include <QEvent>
#include <QScreen>

namespace dorvash {

// Sizes and centres the main window on its screen, and adds a checkable full-screen command whose
// tick follows the window's real state.
void frmMain::FitToScreen() {
    const QScreen* shown = screen();
    if (shown == nullptr) {
        return;
    }
    const QRect available = shown->availableGeometry();
    // On a 1920 by 1080 area this gives 1536 by 900. Bounding comes last, so a large minimum size
    // hint cannot push the result past the screen.
    const QSize size = QSize(available.width() * 4 / 5, available.height() * 5 / 6)
                           .expandedTo(minimumSizeHint())
                           .boundedTo(available.size());
    resize(size);
    move(available.center() - QPoint(size.width() / 2, size.height() / 2));
}

void frmMain::CreateFullScreenCommand() {
    mnuOptions->addSeparator()->setObjectName(QStringLiteral("mnuOptionsSpacer2"));
    mnuOptionsFullScreen = mnuOptions->addAction(QStringLiteral("&Full Screen"));
    mnuOptionsFullScreen->setObjectName(QStringLiteral("mnuOptionsFullScreen"));
    mnuOptionsFullScreen->setShortcut(Qt::Key_F11);
    mnuOptionsFullScreen->setCheckable(true);
    // The triggered signal answers the user's choice but not setChecked, so the tick set in
    // changeEvent does not switch the window again.
    connect(mnuOptionsFullScreen, &QAction::triggered, this, [this](bool full) {
        if (full) {
            showFullScreen();
        } else {
            showNormal();
        }
    });
}

// Needs CreateFullScreenCommand to have run before the window state first changes.
void frmMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        // The window manager may leave full screen by itself.
        mnuOptionsFullScreen->setChecked(isFullScreen());
    }
}

} // namespace dorvash
