// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The saved-game file: header, name, side to move, the piece table, the jail and the move
// history, one value a line, CR LF line ends.

#include "engine/GameState.h"
#include "storage/AtomicFile.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dorvash {

// What a saved game holds.
struct SavedGame {
    int16 CurPlayer = 0;
    std::array<PieceRec, kPieceSlots + 1> Pieces{};
    std::vector<PieceRec> Jail = std::vector<PieceRec>(1);
    std::vector<std::string> History;
};

// The file's bytes for `game`.
std::string FormatGameFile(const Game& game);
// Reads a file's bytes into `out`; on failure returns a description naming the line, and
// `out` is left unspecified.
std::optional<std::string> ParseGameFile(std::string_view bytes, SavedGame& out);

// Reads the file at `path`; nullopt on success, else a description of the failure.
std::optional<std::string> ReadGameFile(const std::string& path, SavedGame& out);
// Creates or replaces the file at game.GameFilePath; nullopt on success, else the failure.
std::optional<FileError> WriteGameFile(const Game& game);

} // namespace dorvash
