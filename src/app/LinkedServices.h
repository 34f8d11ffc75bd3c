// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sound output and Internet play linked into the program that uses them: the play
// module's own services, and the ones tests and benchmarks start the program with.

#include "app/LateServices.h"

namespace dorvash {

class LinkedServices final : public LateServices {
public:
    LinkedServices();
    ~LinkedServices() override;

    void WindowShown(QWidget&) override {}
    SoundOutput* Sound() override;
    std::unique_ptr<NetworkLink> NewInternetPlay(const InternetPlayContext& context,
                                                 std::string& failure) override;

private:
    std::unique_ptr<SoundOutput> sound_;
};

} // namespace dorvash
