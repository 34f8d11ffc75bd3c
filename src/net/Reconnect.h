#pragma once
// Coming back after a dropped connection: tries again after 1, 2, 4, 8, then every 15
// seconds, for as long as the server keeps the seat, and counts down to each try. The
// lobby window shows the countdown in a bar with a Cancel button (no modal box: the
// user can go on reading, save the game or cancel).

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QLabel;
class QPushButton;
class QWidget;

namespace dorvash {

class ReconnectSchedule : public QObject {
    Q_OBJECT
public:
    explicit ReconnectSchedule(QObject* parent = nullptr);

    // Seconds to wait before try `attempt` (0, 1, ...): 1, 2, 4, 8, 15, 15, ...
    static int DelayBefore(int attempt);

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
    void Tick();

    QTimer tick_;
    QElapsedTimer since_;
    qint64 waitMs_ = 0;
    int attempt_ = 0;
    int left_ = 0;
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
