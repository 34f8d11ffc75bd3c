// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/QtSoundOutput.h"

#include "ui/Text.h"

#include <QSoundEffect>
#include <QUrl>

namespace dorvash {

// Plays local sound files; the destructor is defined here because unique_ptr needs the complete
// QSoundEffect, which the header only declares.
QtSoundOutput::QtSoundOutput() = default;
QtSoundOutput::~QtSoundOutput() = default;

void QtSoundOutput::Play(const std::string& path) {
    if (!effect_) {
        effect_ = std::make_unique<QSoundEffect>();
    }
    effect_->setSource(QUrl::fromLocalFile(PathQs(path)));
    effect_->play();
}

} // namespace dorvash
