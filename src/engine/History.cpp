// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Engine.h"

namespace dorvash {

namespace {

// Builds the move-history lines and hands them to both the game record and the host's list. The
// text functions only read the game; the Record methods join their results and pass them to
// AddHistoryLine. A move must be carried out before it is recorded, since PrevX/PrevY give the
// square left and X/Y the square reached.
char SideLetter(int16 side) {
    return side == kBlue ? 'B' : 'R';
}

char KindLetter(int16 kind) {
    return kind == kMaster ? 'M' : kind == kOfficer ? 'O' : 'P';
}

} // namespace

std::string SquareName(int x, int y) {
    // Row 1 becomes 'A' and row 8 'H', so (4, 8) is "4H".
    return std::to_string(x) + static_cast<char>(64 + y);
}

std::string MoveText(const Game& game, int16 slot) {
    if (!IsPieceSlot(slot)) {
        return {};
    }
    const PieceRec& p = game.Pieces[slot];
    // The first letter is the player, the second the piece's owner: Blue moving a Red Pawn from
    // (3, 4) to (3, 5) gives "B:RP 3D-3E".
    return std::string{SideLetter(game.CurPlayer), ':', SideLetter(p.Side), KindLetter(p.Kind),
                       ' '} +
           SquareName(p.PrevX, p.PrevY) + "-" +
           SquareName(static_cast<int>(FixedToWhole(p.X)), static_cast<int>(FixedToWhole(p.Y)));
}

std::string VictimText(const Game& game, int16 slot) {
    if (!IsPieceSlot(slot)) {
        return {};
    }
    const PieceRec& p = game.Pieces[slot];
    return std::string{'c', SideLetter(p.Side), KindLetter(p.Kind)};
}

void Engine::AddHistoryLine(const std::string& line) {
    game_.History.push_back(line);
    host_.HistoryAdded(line);
}

void Engine::RecordMove(int16 slot) {
    if (IsPieceSlot(slot)) {
        AddHistoryLine(MoveText(game_, slot));
    }
}

void Engine::RecordCapture(int16 mover, int16 victim) {
    if (IsPieceSlot(mover) && IsPieceSlot(victim)) {
        AddHistoryLine(MoveText(game_, mover) + " " + VictimText(game_, victim));
    }
}

void Engine::RecordReturn(int16 x, int16 y) {
    // substr on an empty name would leave the line without a piece letter, hence the "?".
    const std::string name = game_.ReturnName.empty() ? "?" : game_.ReturnName.substr(0, 1);
    AddHistoryLine(std::string("  ") + SideLetter(game_.CurPlayer) + name + " r" +
                   SquareName(x, y));
}

} // namespace dorvash
