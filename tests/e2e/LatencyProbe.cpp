// SPDX-License-Identifier: GPL-3.0-or-later
// Measures how long a click on one board takes to be applied on the other board through the
// lobby server on 127.0.0.1: Blue picks and drops a piece again and again, and each click is
// timed from its mouse release to the moment the opponent's engine has taken it. Moves are
// not animated. Not part of the test suite: run it by hand, e2e_latency [clicks].

#include "LobbyServerProcess.h"
#include "Player.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace dorvash;
using namespace dorvash::testing;

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const int clicks = argc > 1 ? std::max(10, std::atoi(argv[1])) : 400;

    // The server's rate limits are for people; here they would only measure the limiter.
    LobbyServerProcess server({"--command-burst", "100000", "--command-rate", "100000"});
    if (server.Port() == 0) {
        std::fprintf(stderr, "the lobby server did not start\n");
        return 1;
    }
    Player ann("Ann", server.Port());
    Player bob("Bob", server.Port());
    if (!ConnectAndAgreeGame(ann, bob, [&] {
            return bob.game.GameState == kStatePickPiece && bob.game.NetClickX.empty();
        })) {
        return 1;
    }

    std::vector<double> millis;
    const QPoint square = ann.Centre(4, 5);
    for (int i = 0; i < clicks; ++i) {
        const int16 expected = i % 2 == 0 ? kStatePlacePiece : kStatePickPiece;
        QTest::mousePress(ann.window->picDisplay, Qt::LeftButton, {}, square);
        QElapsedTimer clock;
        clock.start();
        QTest::mouseRelease(ann.window->picDisplay, Qt::LeftButton, {}, square);
        if (!RunUntil({&ann, &bob}, [&] { return bob.game.GameState == expected; })) {
            std::fprintf(stderr, "click %d was not applied\n", i + 1);
            return 1;
        }
        millis.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(millis.begin(), millis.end());
    const auto at = [&](double q) {
        return millis[std::min(millis.size() - 1, static_cast<std::size_t>(q * millis.size()))];
    };
    std::printf("clicks %zu  median %.3f ms  p99 %.3f ms  max %.3f ms\n", millis.size(), at(0.5),
                at(0.99), millis.back());
    return 0;
}
