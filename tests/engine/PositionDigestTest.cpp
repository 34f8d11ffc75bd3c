// SPDX-License-Identifier: GPL-3.0-or-later
// The position digest: what it covers and what it leaves out.
#include "engine/PositionDigest.h"
#include "engine/Engine.h"
#include "support/FakeEngineHost.h"

#include <gtest/gtest.h>

#include <functional>

namespace dorvash {
namespace {

// Applies one change to the second of two freshly started games and checks whether their digests
// then differ. Piece positions, jail records and the side to move must alter the digest;
// selection, game state, history and a piece's previous square must not. Each case builds its own
// games, so no change carries over to the next.
TEST(PositionDigest, CoversPiecesJailAndSideToMoveOnly) {
    const struct {
        const char* change;
        std::function<void(Game&, Engine&)> apply;
        bool differs;
    } cases[] = {
        {"nothing", [](Game&, Engine&) {}, false},
        {"a piece moves",
         [](Game&, Engine& e) { e.SetPiecePosition(12, ToFixed(4), ToFixed(4), 4, 5); }, true},
        {"a piece is jailed", [](Game&, Engine& e) { e.SendToJail(12); }, true},
        {"the side to move", [](Game& g, Engine&) { g.CurPlayer = kRed; }, true},
        {"a jail record's kind",
         [](Game& g, Engine& e) {
             // Jails a Pawn, then an Officer, and swaps the records: the same prisoners in another
             // order must give another digest.
             e.SendToJail(12);
             e.SendToJail(4);
             std::swap(g.Jail[1], g.Jail[2]);
         },
         true},
        {"selection and state",
         [](Game& g, Engine&) {
             g.SelPiece = 3;
             g.GameState = kStatePlacePiece;
         },
         false},
        {"history", [](Game& g, Engine&) { g.History.push_back("B P 4E-4D"); }, false},
        {"previous square", [](Game& g, Engine&) { g.Pieces[12].PrevX = 1; }, false},
    };
    for (const auto& c : cases) {
        Settings settings;
        testing::FakeEngineHost host;
        Game before, after;
        Engine first(before, settings, host), second(after, settings, host);
        first.NewGame();
        second.NewGame();
        // The first game gets the same two prisoners unswapped, so the swap is the only difference
        // left to detect.
        if (std::string(c.change) == "a jail record's kind") {
            first.SendToJail(12);
            first.SendToJail(4);
        }
        c.apply(after, second);
        EXPECT_EQ(PositionDigest(before) != PositionDigest(after), c.differs) << c.change;
    }
    // The text has a fixed width of 16 characters, even for a game that was never started.
    Game game;
    EXPECT_EQ(PositionDigestText(game).size(), 16u);
}

} // namespace
} // namespace dorvash
