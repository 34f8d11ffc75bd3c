#include "app/StartUp.h"

#include "app/MainLoop.h"
#include "display/Resources.h"
#include "storage/AppDir.h"
#include "storage/IniFile.h"
#include "storage/SettingsFile.h"
#include "ui/options/OptionsCommand.h"

#include <QApplication>
#include <QIcon>

namespace dorvash {

Program::Program(DialogService& dialogs, const std::string& executableDir)
    : dialogs_(dialogs), appDir_(AppDir(executableDir)), iniErrors_(dialogs, nullptr) {
    SeedAppDir(appDir_, executableDir);
}

void Program::StartUp() {
    InitResources();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/dorvash.png")));

    // The help pages are built in; the square size starts at the built-in pictures' 32.
    settings_ = Settings{};
    IniFile ini(iniErrors_);
    LoadOptions(ini, appDir_, settings_);
    LoadClientOptions(ini, appDir_, settings_);

    window_ = std::make_unique<frmMain>(game_, settings_, dialogs_, appDir_);
    frmMain* window = window_.get();
    internet_ = std::make_unique<InternetPlay>(
        game_, settings_, window->GameEngine(), dialogs_, appDir_, &iniErrors_,
        [window](Colour colour) { window->SetPlayerIsColour(colour); });
    window->SetNetworkLink(internet_.get());
    internet_->SetMayReplaceGame([window] { return window->OfferToSaveGame(); });
    InstallOptionsCommand(*window, dialogs_, [this] { internet_->ApplyClientFonts(); });
    WindowGeometry geometry = window_->GeometryTwips();
    LoadPosition(ini, appDir_, geometry);
    window_->ApplyGeometryTwips(geometry);
    window_->setWindowTitle(QStringLiteral("Dorvash"));
    window_->show();
    window_->ShowGridLabels();
    window_->LoadPiecePictures();

    game_.LocalIsBlue = true;
    game_.Connected = false;
    game_.InGame = false;
    game_.FromNet = false;
    window_->GameEngine().NewGame();
}

void Program::Run() {
    RunMainLoop(window_->GameEngine(), *window_);
}

} // namespace dorvash
