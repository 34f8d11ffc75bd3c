// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Options menu command: the options dialog on a copy of the settings, and what OK applies.

#include "dialogs/DialogService.h"
#include "engine/Settings.h"

#include <functional>
#include <string>

class QWidget;

namespace dorvash {

// The steps by which the rest of the program shows confirmed options. A step left empty is
// skipped; Connected left empty counts as not connected.
struct OptionsRefresh {
    std::function<void()> LayoutHistory;
    std::function<void()> ShowGridLabels;
    std::function<bool()> Connected;
    // Puts the three lobby-window fonts from the settings on the lobby window.
    std::function<void()> ApplyClientFonts;
    std::function<void()> LoadPiecePictures;
    std::function<void()> DrawBoard;
};

// Shows a fresh options dialog filled from `settings`; on OK copies the edits back and runs
// the refresh steps. On Cancel or the close box nothing changes. The dialog is released
// before this returns.
void mnuSetColors_Click(Settings& settings, DialogService& dialogs, const OptionsRefresh& refresh,
                        const std::string& appDir, QWidget* parent);

} // namespace dorvash
