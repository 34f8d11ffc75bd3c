// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/LinkedServices.h"

#include "net/InternetPlay.h"
#include "sound/QtSoundOutput.h"

namespace dorvash {

// Makes the sound output and Internet play from classes linked into the same binary, keeping the
// one sound output for itself and handing each new Internet play over to its caller.
LinkedServices::LinkedServices() = default;
LinkedServices::~LinkedServices() = default;

SoundOutput* LinkedServices::Sound() {
    if (!sound_) {
        sound_ = std::make_unique<QtSoundOutput>();
    }
    // The pointer is borrowed and ends with this object.
    return sound_.get();
}

std::unique_ptr<NetworkLink> LinkedServices::NewInternetPlay(const InternetPlayContext& context,
                                                             std::string&) {
    // An empty SettingsDir means the settings live in AppDir, so both folders are then the same.
    const ProgramFolders folders(context.AppDir, context.SettingsDir.empty() ? context.AppDir
                                                                             : context.SettingsDir);
    auto play = std::make_unique<InternetPlay>(context.State, context.Options, context.GameEngine,
                                               context.Dialogs, folders, context.IniErrors,
                                               context.SideLabelColour);
    play->SetMayReplaceGame(context.MayReplaceGame);
    return play;
}

} // namespace dorvash
