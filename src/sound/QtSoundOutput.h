// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game window's sounds through one QSoundEffect, made at the first sound.

#include "ui/SoundOutput.h"

#include <memory>

class QSoundEffect;

namespace dorvash {

class QtSoundOutput final : public SoundOutput {
public:
    QtSoundOutput();
    ~QtSoundOutput() override;

    void Play(const std::string& path) override;

private:
    std::unique_ptr<QSoundEffect> effect_;
};

} // namespace dorvash
