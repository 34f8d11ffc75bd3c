// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StartUp.h"

#include "app/MainLoop.h"
#include "display/Resources.h"
#include "storage/AppDir.h"
#include "storage/IniFile.h"
#include "storage/SettingsFile.h"
#include "ui/Text.h"
#include "ui/options/OptionsCommand.h"

#include <QApplication>
#include <QIcon>

namespace dorvash {

void PrepareWindowSystem() {
    // On X11, Qt's shared-memory backing store makes a repaint of an area it has just put on
    // the screen wait for the X server first (a round trip), and an opponent's move repaints
    // the square it has just shown. The board's repaints are small enough to go through the
    // socket. A user's own setting of the variable stands.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) {
        qputenv("QT_XCB_NO_MITSHM", "1");
    }
}

Program::Program(DialogService& dialogs, const std::string& executableDir, LateServices& services)
    : dialogs_(dialogs), services_(services), folders_(FindProgramFolders(executableDir)),
      iniErrors_(dialogs, nullptr) {}

void Program::StartUp(const QStringList& arguments) {
    InitResources();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/dorvash.png")));

    // The help pages are built in; the square size starts at the built-in pictures' 32.
    settings_ = Settings{};
    IniFile ini(iniErrors_);
    // One reading of the file for every key of the start.
    const IniFile::Batch batch(ini);
    LoadOptions(ini, folders_.SettingsDir, settings_);
    LoadClientOptions(ini, folders_.SettingsDir, settings_);
    LoadComputerOptions(ini, folders_.SettingsDir, settings_);
    if (const auto& problem = ini.ReadProblem()) {
        dialogs_.MessageBox(
            nullptr,
            QStringLiteral("The settings file %1 could not be read: %2\n\nThe "
                           "program starts with its default settings and leaves "
                           "the file as it is.")
                .arg(PathQs(SettingsFilePath(folders_.SettingsDir)), Qs(problem->Description)),
            DialogService::Buttons::Ok, DialogService::Icon::Exclamation);
    }

    window_ = std::make_unique<frmMain>(game_, settings_, dialogs_, folders_);
    frmMain* window = window_.get();
    internet_ = std::make_unique<DeferredInternetPlay>(
        services_, InternetPlayContext{
                       game_, settings_, window->GameEngine(), dialogs_, folders_.AppDir,
                       &iniErrors_, [window](Colour colour) { window->SetPlayerIsColour(colour); },
                       folders_.SettingsDir, [window] { return window->OfferToSaveGame(); }});
    window->SetNetworkLink(internet_.get());
    sound_ = std::make_unique<DeferredSound>(services_);
    window->SetSoundOutput(sound_.get());
    InstallOptionsCommand(*window, dialogs_, [this] { internet_->ApplyClientFonts(); });
    PlaceFirstWindow(ini);
    window_->setWindowTitle(QStringLiteral("Dorvash"));
    window_->show();
    window_->ShowGridLabels();
    window_->LoadPiecePictures();

    game_.LocalIsBlue = true;
    game_.Connected = false;
    game_.InGame = false;
    game_.FromNet = false;
    window_->GameEngine().NewGame();
    // Qt has taken its own options out; what is left after the name is a saved game.
    if (arguments.size() == 2 && !arguments[1].startsWith(QLatin1Char('-'))) {
        window_->OpenGame(PathBytes(arguments[1]));
    }
    services_.WindowShown(*window_);
}

void Program::PlaceFirstWindow(IniFile& ini) {
    ini.IniRegister("Position", SettingsFilePath(folders_.SettingsDir));
    if (ini.IniGetString("W", "").empty() && ini.IniGetString("H", "").empty()) {
        window_->FitToScreen();
        return;
    }
    WindowGeometry geometry = window_->GeometryTwips();
    LoadPosition(ini, folders_.SettingsDir, geometry);
    window_->ApplyGeometryTwips(geometry);
}

void Program::Run() {
    RunMainLoop(window_->GameEngine(), *window_);
}

} // namespace dorvash
