#include "net/Reconnect.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <algorithm>

namespace dorvash {

ReconnectSchedule::ReconnectSchedule(QObject* parent) : QObject(parent) {
    tick_.setInterval(1000);
    connect(&tick_, &QTimer::timeout, this, &ReconnectSchedule::Tick);
}

int ReconnectSchedule::DelayBefore(int attempt) {
    return attempt >= 4 ? 15 : 1 << std::max(attempt, 0);
}

void ReconnectSchedule::Start(int seconds) {
    active_ = true;
    attempt_ = 0;
    waitMs_ = static_cast<qint64>(std::max(seconds, 0)) * 1000;
    since_.start();
    left_ = DelayBefore(0);
    emit Countdown(left_);
    tick_.start();
}

void ReconnectSchedule::TryFailed() {
    if (!active_) {
        return;
    }
    ++attempt_;
    left_ = DelayBefore(attempt_);
    if (since_.elapsed() + left_ * 1000 > waitMs_) {
        Stop();
        emit GaveUp();
        return;
    }
    emit Countdown(left_);
    tick_.start();
}

void ReconnectSchedule::Stop() {
    active_ = false;
    tick_.stop();
}

void ReconnectSchedule::Tick() {
    if (--left_ > 0) {
        emit Countdown(left_);
        return;
    }
    tick_.stop();
    emit TryNow();
}

ReconnectBar::ReconnectBar(QWidget* parent) : QObject(parent) {
    Bar = new QWidget(parent);
    Bar->setObjectName("fraReconnect");
    lblReconnect = new QLabel(Bar);
    lblReconnect->setObjectName("lblReconnect");
    cmdCancelReconnect = new QPushButton("Cancel", Bar);
    cmdCancelReconnect->setObjectName("cmdCancelReconnect");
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
    return !Bar->isHidden();
}

} // namespace dorvash
