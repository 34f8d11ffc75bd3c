// SPDX-License-Identifier: GPL-3.0-or-later
// One of the two game programs of the click-latency benchmark: the game window and its
// engine, the lobby window opened through "Connect to &Internet" with the questions answered
// here, and the program's own main loop. It meets the other player in the lobby, agrees a
// game (the inviter plays Blue), prints where its board is on the screen and then runs the
// main loop until it is stopped.
//
//   latency_player NAME PORT X Y [INVITEE]

#include "Player.h"
#include "app/StartUp.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

using namespace dorvash;
using namespace dorvash::testing;

int main(int argc, char* argv[]) {
    PrepareWindowSystem();
    QApplication application(argc, argv);
    if (argc < 5) {
        std::fprintf(stderr, "usage: latency_player NAME PORT X Y [INVITEE]\n");
        return 2;
    }
    const QString invitee = argc > 5 ? QString::fromLocal8Bit(argv[5]) : QString();
    Player me(argv[1], static_cast<quint16>(std::atoi(argv[2])));
    me.window->move(std::atoi(argv[3]), std::atoi(argv[4]));
    if (invitee.isEmpty()) {
        me.dialogs.BoxAnswers.push_back(DialogService::Answer::Yes);
    }
    me.Connect();
    // The lobby window goes below the board, where it covers neither program's board.
    const auto clearOfBoards = [&] {
        if (me.client() != nullptr) {
            me.client()->move(me.window->x(), me.window->y() + me.window->frameGeometry().height());
        }
        return me.client() != nullptr;
    };
    if (!RunUntil({&me}, clearOfBoards, 10000)) {
        std::fprintf(stderr, "%s: no lobby window\n", argv[1]);
        return 1;
    }
    if (!invitee.isEmpty()) {
        if (!RunUntil(
                {&me}, [&] { return me.Users().contains(invitee); }, 10000)) {
            std::fprintf(stderr, "%s: %s did not come\n", argv[1], qPrintable(invitee));
            return 1;
        }
        me.SelectUser(invitee);
        me.client()->btnInvite->click();
    }
    const auto inGame = [&] {
        return me.game.InGame && me.game.GameState == kStatePickPiece && me.game.NetClickX.empty();
    };
    if (!RunUntil({&me}, inGame, 10000)) {
        std::fprintf(stderr, "%s: no game was agreed\n", argv[1]);
        return 1;
    }
    // Everything shown has been painted before the board's place is given out.
    RunUntil(
        {&me}, [] { return false; }, 300);
    const QPoint board = me.window->picDisplay->mapToGlobal(QPoint(0, 0));
    std::printf("ready %d %d %d\n", board.x(), board.y(), me.window->Display().PieceSize());
    std::fflush(stdout);
    RunMainLoop(me.engine(), *me.window);
    return 0;
}
