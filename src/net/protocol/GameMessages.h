// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers of the in-game messages: taking messages off the front of a text,
// reading and writing the numbers they carry, and writing the piece records.

#include "engine/GameState.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dorvash {

// `data` starts with a two-character head ("M(", ...): returns the text between the head and
// its matching ")", and leaves in `data` only what follows that ")". Without a matching ")"
// the message is unfinished: nullopt, and `data` becomes empty.
std::optional<std::string> PopGameArgs(std::string_view& data);

// Leading spaces skipped, then the longest leading decimal number ("-12", "3.25"); a text
// without one reads as 0. Kept to four decimals; beyond the range of Fixed it saturates.
Fixed ReadFixed(std::string_view text);
// The same number rounded to an integer (ties to even) and held within 16 bits.
int16 ReadInt16(std::string_view text);
// Rounded to an integer and held within 32 bits.
std::int32_t ReadInt32(std::string_view text);

// A fixed-point value in decimal: whole numbers without a point, else up to four decimals.
std::string FixedText(Fixed value);

// "P(" or "J(" with the eleven record items: slot, Side, Kind, X, Y, PrevX, PrevY, MaxMove,
// MaxDiag, CtlMaxMove, CtlMaxDiag.
std::string PieceRecordMessage(char head, int slot, const PieceRec& rec);

// The board transfer of a position, one message for each play command: C(board), P( for
// every piece slot, J( for every jail slot from 0, T( with the side to move, C(play).
std::vector<std::string> BoardMessages(const Game& game);

} // namespace dorvash
