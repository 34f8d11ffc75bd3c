// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShortGame.h"

#include "LobbyNodes.h"
#include "engine/Engine.h"
#include "net/protocol/GameMessages.h"
#include "support/FakeEngineHost.h"

namespace dorvash::server::test {

namespace {

// Slots of the Imperial Board: Blue's first Master, Red's three Masters.
constexpr int16 kBlueMaster = 1;
constexpr int16 kRedMasters[] = {14, 15, 16};

} // namespace

std::string Play(const std::string& to, const std::string& data) {
    return Cmd("play(" + to + "," + data + ")");
}

std::vector<std::string> ShortGameBoard() {
    Game game;
    Settings settings;
    settings.AnimateMoves = 0;
    dorvash::testing::FakeEngineHost host;
    Engine engine(game, settings, host);
    engine.NewGame();
    // With slots 14 and 15 jailed, slot 16 is Red's last Master, so losing it ends the game.
    engine.SendToJail(kRedMasters[0]);
    engine.SendToJail(kRedMasters[1]);
    // These squares must match the last two clicks of kShortGameClicks, M(2, 8) then M(2, 5).
    engine.SetPiecePosition(kBlueMaster, ToFixed(2), ToFixed(8), 2, 8);
    engine.SetPiecePosition(kRedMasters[2], ToFixed(2), ToFixed(5), 2, 5);
    return BoardMessages(game);
}

std::vector<std::string> KeptBoardIn(const std::string& text, const std::string& nick) {
    const std::string head = "{169}play(" + nick + ",";
    std::vector<std::string> board;
    bool started = false;
    bool ended = false;
    for (const std::string& line : TranscriptLines(text)) {
        if (line.rfind(head, 0) != 0) {
            // Other lines between C(board) and C(play) are skipped; after C(play) the first one
            // ends the search.
            if (ended) {
                break;
            }
            continue;
        }
        // Cuts the head and play's own closing parenthesis: for Bob, "{169}play(Bob,M(4, 5))"
        // leaves "M(4, 5)".
        const std::string data = line.substr(head.size(), line.size() - head.size() - 1);
        started = started || data == "C(board)";
        if (started) {
            board.push_back(data);
            // Stays set once C(play) is seen, so directly following commands still join the board.
            // Without C(play), a partial board is returned.
            ended = ended || data == "C(play)";
        }
    }
    return board;
}

} // namespace dorvash::server::test
