// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A real main window on the offscreen platform, its dialogs answered by the test, its files
// in a fresh folder, driven by real mouse events and real main-loop passes.

#include "FakeDialogService.h"
#include "ObservedDialogs.h"
#include "app/MainLoop.h"
#include "ui/MainWindow.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <string>

namespace dorvash::testing {

struct WindowFixture {
    explicit WindowFixture(bool animate = false) {
        settings.AnimateMoves = animate ? -1 : 0;
        // The save question and the game-end dialog have tests of their own; elsewhere the
        // window plays as it did before them.
        settings.AskToSaveGame = 0;
        settings.GameEndDialog = 0;
        appDir = QFile::encodeName(folder.path()).toStdString() + "/";
        window = std::make_unique<frmMain>(game, settings, observed, appDir);
        window->show();
        window->LoadPiecePictures();
        window->GameEngine().NewGame();
    }

    Engine& engine() { return window->GameEngine(); }
    PictureBox& board() { return *window->picDisplay; }

    // Centre of square (column, row) on the visible board.
    QPoint Centre(int column, int row) const {
        const int size = window->Display().SquareSize();
        return {(column - 1) * size + size / 2, (row - 1) * size + size / 2};
    }

    // Main-loop passes until the engine has nothing left to do without a new event.
    void Settle() {
        for (int pass = 0; pass < 50; ++pass) {
            RunOnePass(engine(), *window);
            if (!engine().HasPendingWork()) {
                return;
            }
        }
        QFAIL("the engine kept finding work");
    }

    // A left click on a square, as a press and a release, then the passes that follow.
    void Click(int column, int row) {
        QTest::mousePress(&board(), Qt::LeftButton, {}, Centre(column, row));
        QTest::mouseRelease(&board(), Qt::LeftButton, {}, Centre(column, row));
        Settle();
    }

    QString Message() const { return window->lblMessage->text(); }
    QString Status() const { return window->lblMoveStatus->text(); }

    QTemporaryDir folder;
    std::string appDir;
    Game game;
    Settings settings;
    FakeDialogService dialogs;
    ObservedDialogs observed{dialogs};
    std::unique_ptr<frmMain> window;
};

} // namespace dorvash::testing
