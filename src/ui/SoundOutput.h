// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the game window's sounds go. The program's own output loads Qt Multimedia only when
// it is first needed; until an output is set (frmMain::SetSoundOutput) the window is silent.

#include <string>

namespace dorvash {

class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Starts playing the wave file at `path` without waiting for it, cutting off a sound
    // still playing.
    virtual void Play(const std::string& path) = 0;
};

} // namespace dorvash
