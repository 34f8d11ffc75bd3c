// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainLoop.h"

#include "ui/MainWindow.h"

#include <QCoreApplication>
#include <QEvent>

namespace dorvash {

bool RunOnePass(Engine& engine, frmMain& window) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Objects scheduled for deletion go at the loop's top level, as QEventLoop::exec would.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (window.Closed()) {
        return false;
    }
    engine.RunPass();
    window.AfterPass();
    return !engine.LoopEnded() && !window.Closed();
}

void RunMainLoop(Engine& engine, frmMain& window) {
    while (RunOnePass(engine, window)) {
        if (!engine.HasPendingWork()) {
            // Nothing to do until the user, a timer or the network says something: sleep.
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
}

} // namespace dorvash
