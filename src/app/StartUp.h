// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program from start to end: settings read, window shown, first game set up, main loop.

#include "app/DeferredPlay.h"
#include "app/LateServices.h"
#include "dialogs/DialogService.h"
#include "engine/GameState.h"
#include "engine/Settings.h"
#include "storage/AppDir.h"
#include "ui/DialogAdapters.h"
#include "ui/MainWindow.h"

#include <QStringList>

#include <memory>
#include <string>

namespace dorvash {

// What the window system must be told before the application object exists.
void PrepareWindowSystem();

class Program {
public:
    // `executableDir` is the folder of the running program, which decides where the settings
    // and the data files are kept (FindProgramFolders); `services` give the sounds and
    // Internet play, and outlive the program.
    Program(DialogService& dialogs, const std::string& executableDir, LateServices& services);

    // Everything up to the main loop: the settings, the window, the pictures, the first game.
    // `arguments` are the command line's (the program's name first): a saved game named
    // there is loaded in place of the new game.
    void StartUp(const QStringList& arguments = {});
    // The main loop; returns when the window has closed.
    void Run();

    frmMain& Window() { return *window_; }
    const std::string& AppDirectory() const { return folders_.AppDir; }
    const std::string& SettingsDirectory() const { return folders_.SettingsDir; }

private:
    // Where the settings file put the window, or most of the screen when it says nothing.
    void PlaceFirstWindow(IniFile& ini);

    DialogService& dialogs_;
    LateServices& services_;
    ProgramFolders folders_;
    Settings settings_;
    Game game_;
    DialogIniErrorSink iniErrors_;
    std::unique_ptr<frmMain> window_;
    // Internet play and the sounds; gone before the window they serve.
    std::unique_ptr<DeferredInternetPlay> internet_;
    std::unique_ptr<DeferredSound> sound_;
};

} // namespace dorvash
