// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Status messages for assistive technology: what happened in the game, said once, without
// moving the focus.

#include <QStringList>
#include <QWidget>

namespace dorvash {

// An object of the notification role that shows itself with each message. The messages given
// during one pass of the program are said together, each once, when control returns to the
// event loop.
class Announcer : public QWidget {
    Q_OBJECT
public:
    explicit Announcer(QWidget* parent);

    void Announce(const QString& text);
    // What was said last.
    QString Said() const { return accessibleName(); }

private:
    void Flush();

    QStringList pending_;
};

} // namespace dorvash
