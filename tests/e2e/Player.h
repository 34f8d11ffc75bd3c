// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One program's worth of Internet play: its settings and game, the real game window with its
// engine, the lobby window opened through "Connect to &Internet", and dialogs answered by
// the test. Two of these in one test stand for two people at two machines.

#include "FakeDialogService.h"
#include "app/MainLoop.h"
#include "net/InternetPlay.h"
#include "net/client/ServerDialogAnswer.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

namespace dorvash::testing {

struct Player {
    Player(const std::string& nickname, quint16 serverPort) {
        settings.Nickname = nickname;
        settings.AnimateMoves = 0;
        settings.AskToSaveGame = 0;
        settings.GameEndDialog = 0;
        appDir = QFile::encodeName(folder.path()).toStdString() + "/";
        window = std::make_unique<frmMain>(game, settings, dialogs, appDir);
        play = std::make_unique<InternetPlay>(
            game, settings, window->GameEngine(), dialogs, appDir, nullptr,
            [this](Colour colour) { window->SetPlayerIsColour(colour); });
        play->SetServerPort(serverPort);
        window->SetNetworkLink(play.get());
        window->show();
        window->LoadPiecePictures();
        window->GameEngine().NewGame();
    }

    ~Player() {
        play.reset();
        window.reset();
    }

    Engine& engine() { return window->GameEngine(); }
    frmClient* client() const { return play->Client(); }

    // "Connect to &Internet", answering the server dialog with the loopback address.
    void Connect() {
        dialogs.DialogHandlers.push_back(AnswerServerDialog("127.0.0.1"));
        window->mnuFileInternet->trigger();
    }

    QPoint Centre(int column, int row) const {
        const int size = window->Display().PieceSize();
        return {(column - 1) * size + size / 2, (row - 1) * size + size / 2};
    }

    // A left click on a square of this player's board, as a press and a release.
    void Click(int column, int row) {
        QTest::mousePress(window->picDisplay, Qt::LeftButton, {}, Centre(column, row));
        QTest::mouseRelease(window->picDisplay, Qt::LeftButton, {}, Centre(column, row));
    }

    // Types a line into the lobby window's chat input and presses Enter.
    void Say(const QString& line) {
        client()->txtTX->setText(line);
        QTest::keyClick(client()->txtTX, Qt::Key_Return);
    }

    QStringList Users() const {
        QStringList users;
        for (int i = 0; client() && i < client()->lstUsers->count(); ++i) {
            users << client()->lstUsers->item(i)->text();
        }
        return users;
    }

    void SelectUser(const QString& name) {
        const auto found = client()->lstUsers->findItems(name, Qt::MatchExactly);
        if (!found.isEmpty()) {
            client()->lstUsers->setCurrentItem(found.first());
        }
    }

    QTemporaryDir folder;
    std::string appDir;
    Game game;
    Settings settings;
    FakeDialogService dialogs;
    std::unique_ptr<frmMain> window;
    std::unique_ptr<InternetPlay> play;
};

// Delivers events and runs main-loop passes for every player until `done` holds, at most
// `timeoutMs`; true when it held.
inline bool RunUntil(std::initializer_list<Player*> players, const std::function<bool()>& done,
                     int timeoutMs = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        QApplication::processEvents(QEventLoop::AllEvents);
        for (Player* player : players) {
            RunOnePass(player->engine(), *player->window);
        }
        if (done()) {
            return true;
        }
    }
    return false;
}

// Connects two players, lets the first invite the second and waits until `settled` holds in
// the game they agree; false, with the reason on standard error, when either step times out.
inline bool ConnectAndAgreeGame(Player& inviter, Player& invited,
                                const std::function<bool()>& settled) {
    inviter.Connect();
    invited.Connect();
    if (!RunUntil({&inviter, &invited}, [&] {
            return inviter.Users().contains(
                       QString::fromLatin1(invited.settings.Nickname.c_str())) &&
                   invited.Users().contains(QString::fromLatin1(inviter.settings.Nickname.c_str()));
        })) {
        std::fprintf(stderr, "the players did not meet\n");
        return false;
    }
    invited.dialogs.BoxAnswers.push_back(DialogService::Answer::Yes);
    inviter.SelectUser(QString::fromLatin1(invited.settings.Nickname.c_str()));
    inviter.client()->btnInvite->click();
    if (!RunUntil({&inviter, &invited}, [&] { return inviter.game.InGame && settled(); })) {
        std::fprintf(stderr, "no game was agreed\n");
        return false;
    }
    return true;
}

} // namespace dorvash::testing
