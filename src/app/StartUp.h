#pragma once
// The program from start to end: settings read, window shown, first game set up, main loop.

#include "dialogs/DialogService.h"
#include "engine/GameState.h"
#include "engine/Settings.h"
#include "net/InternetPlay.h"
#include "storage/AppDir.h"
#include "ui/DialogAdapters.h"
#include "ui/MainWindow.h"

#include <memory>
#include <string>

namespace dorvash {

class Program {
public:
    // `executableDir` is the folder of the running program; it decides where the settings and
    // the data files are kept (FindProgramFolders).
    Program(DialogService& dialogs, const std::string& executableDir);

    // Everything up to the main loop: the settings, the window, the pictures, the first game.
    void StartUp();
    // The main loop; returns when the window has closed.
    void Run();

    frmMain& Window() { return *window_; }
    const std::string& AppDirectory() const { return folders_.AppDir; }
    const std::string& SettingsDirectory() const { return folders_.SettingsDir; }

private:
    DialogService& dialogs_;
    ProgramFolders folders_;
    Settings settings_;
    Game game_;
    DialogIniErrorSink iniErrors_;
    std::unique_ptr<frmMain> window_;
    // Internet play; gone before the window it serves.
    std::unique_ptr<InternetPlay> internet_;
};

} // namespace dorvash
