// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/options/OptionsCommand.h"

#include "ui/MainWindow.h"
#include "ui/options/ApplyOptions.h"

#include <utility>

namespace dorvash {

// Gathers the window's redraw steps into one set of callbacks and registers a command that hands
// them to the options dialog.
void InstallOptionsCommand(frmMain& window, DialogService& dialogs,
                           std::function<void()> applyClientFonts) {
    OptionsRefresh refresh;
    refresh.LayoutHistory = [&window] { window.LayoutHistory(); };
    refresh.ShowGridLabels = [&window] { window.ShowGridLabels(); };
    refresh.Connected = [&window] { return window.State().Connected; };
    refresh.ApplyClientFonts = std::move(applyClientFonts);
    refresh.LoadPiecePictures = [&window] { window.LoadPiecePictures(); };
    refresh.DrawBoard = [&window] { window.DrawBoard(); };
    // The window and dialog service are held by reference and must outlive the command, while
    // refresh is copied. Settings and program directory are fetched on each run.
    window.SetOptionsCommand([&window, &dialogs, refresh] {
        mnuSetColors_Click(window.CurrentSettings(), dialogs, refresh, window.AppDirectory(),
                           &window);
    });
}

} // namespace dorvash
