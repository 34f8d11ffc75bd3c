// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Coming back after a dropped connection: tries again after about 1, 2, 4, 8, then every 15
// seconds, for as long as the server keeps the seat, and counts down to each try. Each wait
// is drawn between half and one and a half times its step, so that the many programs a
// server restart drops do not all come back in the same instant. The lobby window shows the
// countdown in a bar with a Cancel button (no modal box: the user can go on reading, save
// the game or cancel).

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

class QLabel;
class QPushButton;
class QWidget;

namespace dorvash {

class ReconnectSchedule : public QObject {
    Q_OBJECT
public:
    // `random` gives numbers in [0, 1) for the jitter; the system's generator when empty.
    explicit ReconnectSchedule(QObject* parent = nullptr, std::function<double()> random = {});

    // The step before try `attempt` (0, 1, ...), in seconds: 1, 2, 4, 8, 15, 15, ...
    static int DelayBefore(int attempt);
    // The wait before try `attempt` for a `random` number in [0, 1), in milliseconds.
    static qint64 WaitBefore(int attempt, double random);

    // The connection has dropped; the seat waits `seconds`.
    void Start(int seconds);
    // The try under way has failed: wait for the next, or give up when the seat is gone.
    void TryFailed();
    // Connected again, or the user cancelled: no more tries.
    void Stop();
    bool Active() const { return active_; }

signals:
    // Seconds until the next try, once a second.
    void Countdown(int seconds);
    void TryNow();
    // The seat's wait is over.
    void GaveUp();

private:
    // Counts down to the try `attempt_`.
    void Wait();
    void Tick();

    std::function<double()> random_;
    // Fires on each whole second left, and at the try.
    QTimer tick_;
    QElapsedTimer since_;
    qint64 waitMs_ = 0;
    // When the next try is due, on the since_ clock.
    qint64 tryAtMs_ = 0;
    int attempt_ = 0;
    bool active_ = false;
};

// The line "Connection lost. Reconnecting in N s..." and its Cancel button.
class ReconnectBar : public QObject {
    Q_OBJECT
public:
    // Builds the bar's label and button inside `parent` (hidden).
    explicit ReconnectBar(QWidget* parent);

    void Show(int seconds);
    void Hide();
    bool IsShown() const;

    QWidget* Bar;
    QLabel* lblReconnect;
    QPushButton* cmdCancelReconnect;

signals:
    void Cancelled();
};

} // namespace dorvash
