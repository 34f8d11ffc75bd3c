// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's sound output and Internet play, from the play module: loading it brings in
// Qt Multimedia (and with it the sound server's libraries) and Qt Network, which the first
// window does not need. The module is loaded on a thread of its own once the window has been
// painted, so that neither the first sound nor the first connection waits for it; a use
// before then waits for the load, or makes it.

#include "app/LateServices.h"

#include <QLibrary>

#include <memory>
#include <mutex>
#include <thread>

namespace dorvash {

class ModuleServices final : public LateServices {
public:
    // Looks for the module beside the program, then where an installed copy keeps it.
    explicit ModuleServices(const std::string& executableDir);
    ~ModuleServices() override;

    void WindowShown(QWidget& window) override;
    SoundOutput* Sound() override;
    std::unique_ptr<NetworkLink> NewInternetPlay(const InternetPlayContext& context,
                                                 std::string& failure) override;

    // The module's services once it has loaded; null when it cannot be loaded.
    LateServices* Loaded();
    // Why the module could not be loaded; "" while it has not failed.
    std::string Failure() const { return failure_; }

private:
    void StartLoading();

    QLibrary library_;
    std::once_flag started_;
    std::thread loader_;
    bool loaded_ = false;
    bool resolved_ = false;
    std::string failure_;
    std::unique_ptr<LateServices> services_;
};

} // namespace dorvash
