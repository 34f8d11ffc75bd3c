// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Announcer.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QTimer>

namespace dorvash {

namespace {

QAccessibleInterface* AnnouncerFactory(const QString&, QObject* object) {
    if (auto* announcer = qobject_cast<Announcer*>(object)) {
        return new QAccessibleWidget(announcer, QAccessible::Notification);
    }
    return nullptr;
}

} // namespace

Announcer::Announcer(QWidget* parent) : QWidget(parent) {
    static const bool installed = (QAccessible::installFactory(AnnouncerFactory), true);
    (void)installed;
    setObjectName(QStringLiteral("announcer"));
    // Seen by assistive technology only: one transparent pixel that takes no input.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    resize(1, 1);
    hide();
}

void Announcer::Announce(const QString& text) {
    if (text.isEmpty() || pending_.contains(text)) {
        return;
    }
    if (pending_.isEmpty()) {
        QTimer::singleShot(0, this, &Announcer::Flush);
    }
    pending_.append(text);
}

void Announcer::Flush() {
    if (pending_.isEmpty()) {
        return;
    }
    // Shown anew, a notification is read out by screen readers.
    hide();
    setAccessibleName(pending_.join(QLatin1Char(' ')));
    pending_.clear();
    show();
}

} // namespace dorvash
