// SPDX-License-Identifier: GPL-3.0-or-later
// Measures what coming back after a cut costs: Ann plays through a proxy that is cut again
// and again, between moves and in the middle of one; each time, the time from the proxy
// letting her program's new connection through to the game being playable again (both
// boards settled and equal, "Ann is back." on both) is taken, and so is the whole time
// from the cut (which includes the first 1 s wait before trying again). Not part of the
// test suite: run it by hand, e2e_resume [cuts].

#include "Boards.h"
#include "CuttableProxy.h"
#include "LobbyServerProcess.h"
#include "Player.h"

#include <QApplication>
#include <QPlainTextEdit>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace dorvash;
using namespace dorvash::testing;

namespace {

void Report(const char* what, std::vector<double> millis) {
    std::sort(millis.begin(), millis.end());
    const auto at = [&](double q) {
        return millis[std::min(millis.size() - 1, static_cast<std::size_t>(q * millis.size()))];
    };
    std::printf("%s: cuts %zu  median %.1f ms  p99 %.1f ms  max %.1f ms\n", what, millis.size(),
                at(0.5), at(0.99), millis.back());
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const int cuts = argc > 1 ? std::max(5, std::atoi(argv[1])) : 100;
    LobbyServerProcess server({"--resume-seconds", "600", "--resume-drops", "0"});
    if (server.Port() == 0) {
        std::fprintf(stderr, "the lobby server did not start\n");
        return 1;
    }
    CuttableProxy proxy(server.Port());
    Player ann("Ann", proxy.Port());
    Player bob("Bob", server.Port());
    if (!ConnectAndAgreeGame(ann, bob, [&] { return Settled(ann, bob); })) {
        return 1;
    }
    std::vector<double> fromAccept, fromCut;
    const auto backs = [](Player& p) {
        return p.client()->txtRX[0]->toPlainText().count("Ann is back.");
    };
    for (int i = 0; i < cuts; ++i) {
        // Picks and puts back the same Pawn: every other cut falls in the middle of a move.
        if (!Play(ann, bob, 4, 5).isEmpty()) {
            std::fprintf(stderr, "cut %d: the click was not applied\n", i);
            return 1;
        }
        const qint64 cutAt = proxy.NowNs();
        proxy.Cut();
        if (!RunUntil(
                {&ann, &bob},
                [&] {
                    return backs(ann) == i + 1 && backs(bob) == i + 1 &&
                           !ann.client()->Reconnecting->IsShown() && Settled(ann, bob);
                },
                20000)) {
            std::fprintf(stderr, "cut %d: not back: %s\n", i,
                         qPrintable(BoardDifference(ann.game, bob.game)));
            return 1;
        }
        const qint64 playable = proxy.NowNs();
        fromAccept.push_back((playable - proxy.LastAcceptNs()) / 1e6);
        fromCut.push_back((playable - cutAt) / 1e6);
    }
    Report("connection let through to playable", fromAccept);
    Report("cut to playable", fromCut);
    return 0;
}
