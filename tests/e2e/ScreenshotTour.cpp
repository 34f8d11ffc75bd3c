// SPDX-License-Identifier: GPL-3.0-or-later
// Takes pictures of Internet play as a player sees it: the server dialog, the lobby windows
// with a conversation and a users list, and both boards in the middle of a game. Run by hand
// under a display (for example xvfb-run): e2e_screenshots FOLDER.

#include "LobbyServerProcess.h"
#include "Player.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

using namespace dorvash;
using namespace dorvash::testing;

namespace {

// Pictures are taken by letting Qt settle and then grabbing the widget into a PNG. The condition
// never holds, so RunUntil always spends its full 200 ms handling events, which lets a newly shown
// or resized window lay out and paint. The player list is empty, so no engine pass runs and the
// boards stand still meanwhile. main stages the lobby and the game first, then calls this for each
// window.
void Save(QWidget& widget, const QString& folder, const QString& name) {
    RunUntil(
        {}, [] { return false; }, 200);
    widget.grab().save(QDir(folder).filePath(name));
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);

    LobbyServerProcess server;
    if (server.Port() == 0) {
        std::fprintf(stderr, "the lobby server did not start\n");
        return 1;
    }
    Player ann("Ann", server.Port());
    Player bob("Bob", server.Port());
    Player carl("Carl", server.Port());

    QFile list(QString::fromStdString(ann.appDir + "servers.txt"));
    list.open(QIODevice::WriteOnly);
    list.write(
        "; Lobby servers: address,name\r\n127.0.0.1,This machine\r\nlocalhost,Also here\r\n");
    // Closing flushes the buffered text to disk before the dialog below is given the same path.
    list.close();
    {
        frmEnterIP dialog(ann.appDir + "servers.txt");
        dialog.show();
        Save(dialog, folder, "server-dialog.png");
    }

    for (Player* player : {&ann, &bob, &carl}) {
        player->settings.GridLabels = -1;
        player->window->ShowGridLabels();
        player->Connect();
    }
    RunUntil({&ann, &bob, &carl}, [&] { return ann.Users().size() == 3; });
    ann.Say("hello everyone");
    // A condition that never holds makes this a fixed 300 ms pause with all three programs
    // running, so each line can reach every transcript before the next is typed.
    RunUntil(
        {&ann, &bob, &carl}, [] { return false; }, 300);
    bob.Say("hi Ann, fancy a game?");
    RunUntil(
        {&ann, &bob, &carl}, [] { return false; }, 300);
    carl.Say("I'll watch");
    RunUntil(
        {&ann, &bob, &carl}, [] { return false; }, 300);

    // Queued before the invitation goes out, so the answer is ready when Bob's question box opens.
    bob.dialogs.BoxAnswers.push_back(DialogService::Answer::Yes);
    ann.SelectUser("Bob");
    ann.client()->btnInvite->click();
    RunUntil({&ann, &bob, &carl}, [&] {
        return ann.game.InGame && bob.game.InGame && bob.game.GameState == kStatePickPiece &&
               bob.game.NetClickX.empty();
    });
    bob.Say("/p good luck!");
    RunUntil(
        {&ann, &bob, &carl}, [] { return false; }, 300);
    ann.Say("/p thanks, you too");
    RunUntil(
        {&ann, &bob, &carl}, [] { return false; }, 300);

    // Each row is {player, column, row}, with 0 for Ann and 1 for Bob. Clicks pair up as pick and
    // place: {0, 4, 5} then {0, 4, 4} steps Ann's Pawn forward. The seventh click has no partner,
    // so the boards are pictured with Bob's piece picked but not placed.
    const int moves[][3] = {{0, 4, 5}, {0, 4, 4}, {1, 3, 4}, {1, 4, 4},
                            {0, 6, 5}, {0, 6, 4}, {1, 5, 4}};
    for (const auto& move : moves) {
        Player& mover = move[0] == 0 ? ann : bob;
        mover.Click(move[1], move[2]);
        RunUntil(
            {&ann, &bob, &carl}, [] { return false; }, 200);
    }

    ann.client()->resize(560, 360);
    Save(*ann.client(), folder, "lobby-ann.png");
    bob.client()->SetPrivateMode(true);
    Save(*bob.client(), folder, "lobby-bob-private.png");
    Save(*carl.client(), folder, "lobby-carl.png");
    Save(*ann.window, folder, "board-ann.png");
    Save(*bob.window, folder, "board-bob.png");
    std::printf("pictures in %s\n", qPrintable(folder));
    return 0;
}
