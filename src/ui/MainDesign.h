// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's design in twips: what the window holds at its first start, with squares
// of the picture size, and what the board's size does not change.

namespace dorvash::design {

// The status column is wider than its original 1275 twips: the fonts on hand are wider
// than the ones it was drawn for, and the start-of-game message must fit.
inline constexpr int kStatusWidth = 1800;
inline constexpr int kInnerWidth = 5700 - 1275 + kStatusWidth;
inline constexpr int kInnerHeight = 5805;
// The board and the jail at 32-pixel squares on a 15-twips-per-pixel screen.
inline constexpr int kBoardSide = 3840;
inline constexpr int kJailHeight = 1440;
// Room the board and the jail leave to everything else, across and down.
inline constexpr int kAroundBoardWidth = kInnerWidth - kBoardSide;
inline constexpr int kAroundBoardHeight = kInnerHeight - kBoardSide - kJailHeight;
// Between the board and the status column, and between the column and the history list.
inline constexpr int kGap = 160;

} // namespace dorvash::design
