// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Plugs the options dialog into the game window's "&Options..." command.

#include "dialogs/DialogService.h"

#include <functional>

namespace dorvash {

class frmMain;

// After this, "&Options..." runs the options dialog on the window's settings and, on OK,
// refreshes the history list, grid labels, piece pictures and board at once.
// `applyClientFonts` re-fonts the open lobby window; it runs only while connected.
void InstallOptionsCommand(frmMain& window, DialogService& dialogs,
                           std::function<void()> applyClientFonts = {});

} // namespace dorvash
