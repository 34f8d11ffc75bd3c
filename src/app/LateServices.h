// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the first window does without: the sound output and Internet play. The program's own
// services (ModuleServices) load them from the play module once the window is on the screen;
// tests and benchmarks link them in (LinkedServices).

#include "dialogs/DialogService.h"
#include "engine/Engine.h"
#include "storage/IniFile.h"
#include "ui/NetworkLink.h"
#include "ui/SoundOutput.h"

#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace dorvash {

// What Internet play works with; it lives as long as the program.
struct InternetPlayContext {
    Game& State;
    Settings& Options;
    Engine& GameEngine;
    DialogService& Dialogs;
    std::string AppDir;
    IniErrorSink* IniErrors = nullptr;
    // Colours the main window's "Player is..." label.
    std::function<void(Colour)> SideLabelColour;
    // Folder of the settings file, when it is not AppDir (an installed copy).
    std::string SettingsDir = {};
    // Asked before an accepted invitation replaces the game on the board; none lets it.
    std::function<bool()> MayReplaceGame = {};
};

class LateServices {
public:
    virtual ~LateServices() = default;
    // The first window has been shown: a good time to get ready in the background.
    virtual void WindowShown(QWidget& window) = 0;
    // The sound output, made at the first call; null when there is none to be had.
    virtual SoundOutput* Sound() = 0;
    // Internet play for the program; null when it cannot be had, and `failure` says why.
    virtual std::unique_ptr<NetworkLink> NewInternetPlay(const InternetPlayContext& context,
                                                         std::string& failure) = 0;
};

} // namespace dorvash
