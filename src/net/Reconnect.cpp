// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/Reconnect.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace dorvash {

// Times the tries after a lost connection and provides the bar that shows the countdown. Start and
// TryFailed lead to Wait, which fixes the due time of the next try; Tick then emits Countdown
// until that time and TryNow once it is reached. After TryNow nothing more is scheduled until the
// owner reports back with TryFailed or Stop. The bar and the schedule do not know each other, so
// their owner has to connect them.
ReconnectSchedule::ReconnectSchedule(QObject* parent, std::function<double()> random)
    : QObject(parent), random_(std::move(random)) {
    if (!random_) {
        random_ = [] { return QRandomGenerator::global()->generateDouble(); };
    }
    tick_.setSingleShot(true);
    // A coarse timer may fire a little early and show the last second twice.
    tick_.setTimerType(Qt::PreciseTimer);
    connect(&tick_, &QTimer::timeout, this, &ReconnectSchedule::Tick);
}

int ReconnectSchedule::DelayBefore(int attempt) {
    // Attempt 3 gives 1 << 3 = 8. The cap from 4 on also keeps the shift small however many tries
    // fail, and a negative attempt counts as 0.
    return attempt >= 4 ? 15 : 1 << std::max(attempt, 0);
}

qint64 ReconnectSchedule::WaitBefore(int attempt, double random) {
    // The factor runs from 0.5 to 1.5: attempt 2 with random 0.25 gives 4000 * 0.75 = 3000 ms. The
    // clamp holds a supplied generator to that range.
    return std::llround(DelayBefore(attempt) * 1000 * (0.5 + std::clamp(random, 0.0, 1.0)));
}

void ReconnectSchedule::Start(int seconds) {
    active_ = true;
    attempt_ = 0;
    waitMs_ = static_cast<qint64>(std::max(seconds, 0)) * 1000;
    since_.start();
    Wait();
}

void ReconnectSchedule::TryFailed() {
    if (!active_) {
        return;
    }
    ++attempt_;
    Wait();
}

void ReconnectSchedule::Wait() {
    // since_ runs from Start and is not restarted, so the time spent in failed tries also counts
    // against the seat's wait.
    tryAtMs_ = since_.elapsed() + WaitBefore(attempt_, random_());
    // A try is worth making only while the seat still waits.
    if (attempt_ > 0 && tryAtMs_ > waitMs_) {
        // Attempt 0 is exempt, so even a wait of 0 seconds gets one try. Stopping first lets a
        // GaveUp handler see Active() as false.
        Stop();
        emit GaveUp();
        return;
    }
    Tick();
}

void ReconnectSchedule::Stop() {
    active_ = false;
    tick_.stop();
}

void ReconnectSchedule::Tick() {
    const qint64 left = tryAtMs_ - since_.elapsed();
    if (left <= 0) {
        emit TryNow();
        return;
    }
    const qint64 seconds = (left + 999) / 1000;
    emit Countdown(static_cast<int>(seconds));
    // Sleeps to the next whole second: 2300 ms left shows 3 and waits 300 ms, then 2000 ms left
    // shows 2 and waits 1000 ms.
    tick_.start(static_cast<int>(left - (seconds - 1) * 1000));
}

ReconnectBar::ReconnectBar(QWidget* parent) : QObject(parent) {
    Bar = new QWidget(parent);
    Bar->setObjectName("fraReconnect");
    lblReconnect = new QLabel(Bar);
    lblReconnect->setObjectName("lblReconnect");
    cmdCancelReconnect = new QPushButton("Cancel", Bar);
    cmdCancelReconnect->setObjectName("cmdCancelReconnect");
    // Otherwise Enter could press Cancel when the bar sits in a dialog.
    cmdCancelReconnect->setAutoDefault(false);
    auto* row = new QHBoxLayout(Bar);
    row->setContentsMargins(4, 0, 4, 0);
    row->addWidget(lblReconnect, 1);
    row->addWidget(cmdCancelReconnect);
    connect(cmdCancelReconnect, &QPushButton::clicked, this, &ReconnectBar::Cancelled);
    Hide();
}

void ReconnectBar::Show(int seconds) {
    lblReconnect->setText(QStringLiteral("Connection lost. Reconnecting in %1 s...").arg(seconds));
    cmdCancelReconnect->setEnabled(true);
    Bar->show();
}

void ReconnectBar::Hide() {
    // Out of the keyboard's way while hidden.
    cmdCancelReconnect->setEnabled(false);
    Bar->hide();
}

bool ReconnectBar::IsShown() const {
    // isVisible() would also be false when only the surrounding window is hidden.
    return !Bar->isHidden();
}

} // namespace dorvash
