// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Stand-ins the game window is given at start: they pass everything on to the real sound
// output and Internet play, which they get from the late services at their first use.

#include "app/LateServices.h"

#include <memory>
#include <string>

namespace dorvash {

class DeferredSound final : public SoundOutput {
public:
    explicit DeferredSound(LateServices& services) : services_(services) {}
    void Play(const std::string& path) override;

private:
    LateServices& services_;
};

class DeferredInternetPlay final : public NetworkLink {
public:
    DeferredInternetPlay(LateServices& services, InternetPlayContext context)
        : services_(services), context_(std::move(context)) {}

    // Sends go nowhere before the first connection: there is no game to send them to.
    void SendGameData(const std::string& data) override;
    void SendBoard() override;
    void SendRawText(const std::string& text) override;
    std::string LocalNickName() const override;
    // Gets Internet play on the first call, or says why it cannot be had.
    void ConnectToInternet() override;
    void MainWindowClosing() override;
    void ApplyClientFonts() override;
    void MoveCompleted() override;

private:
    LateServices& services_;
    InternetPlayContext context_;
    std::unique_ptr<NetworkLink> play_;
};

} // namespace dorvash
