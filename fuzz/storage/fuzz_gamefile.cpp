// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a saved game: the reader refuses or accepts without fault, what it accepts is
// within the rules' tables, and writing it out reads back the same.

#include "storage/GameFile.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// A coordinate pair must lie wholly in one range: 1 to 8 for a piece on the board, -8 to -1 for a
// captured one. A pair such as (3, -2) fits neither and aborts, as does a coordinate that is not a
// whole multiple of kFixedScale.
void RequirePlayable(const dorvash::PieceRec& p) {
    using namespace dorvash;
    Require(p.Kind >= kMaster && p.Kind <= kPawn);
    Require(p.Side == kBlue || p.Side == kRed);
    const bool onBoard =
        p.X >= ToFixed(1) && p.X <= ToFixed(8) && p.Y >= ToFixed(1) && p.Y <= ToFixed(8);
    const bool captured =
        p.X >= ToFixed(-8) && p.X <= ToFixed(-1) && p.Y >= ToFixed(-8) && p.Y <= ToFixed(-1);
    Require((onBoard || captured) && p.X % kFixedScale == 0 && p.Y % kFixedScale == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    dorvash::SavedGame saved;
    // A result that tests true is a refusal, and then nothing is asked of `saved`. Line by line
    // below, only accepted files are judged.
    if (dorvash::ParseGameFile(bytes, saved)) {
        return 0;
    }
    Require(saved.CurPlayer == dorvash::kBlue || saved.CurPlayer == dorvash::kRed);
    // Entry 0 of the jail must exist but is not checked as a piece; the pieces start at 1, so a
    // full jail has kPieceSlots + 1 entries.
    Require(!saved.Jail.empty() && saved.Jail.size() <= dorvash::kPieceSlots + 1);
    for (int slot = 1; slot <= dorvash::kPieceSlots; ++slot) {
        RequirePlayable(saved.Pieces[slot]);
    }
    for (std::size_t slot = 1; slot < saved.Jail.size(); ++slot) {
        RequirePlayable(saved.Jail[slot]);
    }

    // Only the four saved fields are carried over, and the same four are compared after the second
    // reading.
    dorvash::Game game;
    game.CurPlayer = saved.CurPlayer;
    game.Pieces = saved.Pieces;
    game.Jail = saved.Jail;
    game.History = saved.History;
    dorvash::SavedGame again;
    Require(!dorvash::ParseGameFile(dorvash::FormatGameFile(game), again));
    Require(again.CurPlayer == saved.CurPlayer && again.Pieces == saved.Pieces &&
            again.Jail == saved.Jail && again.History == saved.History);
    return 0;
}
