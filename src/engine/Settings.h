// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's settings, one member per key of the settings file, with their defaults.
// Plain data shared by every layer: storage reads and writes it, the engine and the
// windows read it, the options dialog edits a copy.

#include <array>
#include <cstdint>
#include <string>

namespace dorvash {

struct Settings {
    // [Options]
    std::int16_t GameBoard = 1;
    std::int16_t ZOCRight = -1;
    std::int16_t GridLabels = 0;
    std::int16_t AnimateMoves = -1;
    std::int16_t History = 0;
    std::int16_t AutoSaveLog = 0;
    std::string Nickname = "Bubba";
    // New Game, Load Game, an accepted invitation and Exit offer to save unsaved moves first.
    std::int16_t AskToSaveGame = -1;
    // A finished game ends with a dialog offering a new game or saving this one.
    std::int16_t GameEndDialog = -1;
    // The last move's squares (and a return's square) carry an outline.
    std::int16_t LastMoveOutline = -1;
    // Zones show as a see-through tint with a pattern per kind instead of solid squares.
    std::int16_t SeeThroughZones = 0;
    // The squares a picked piece may go to carry a mark.
    std::int16_t ShowTargets = 0;
    // [Sounds]
    std::int16_t UseNewUserSound = 0;
    std::string NewUserSound;
    std::int16_t NewUserSoundDelay = 1;
    std::string SoundVictor;
    std::string SoundLoser;
    // [Pictures]; slots 1..3 are the piece kinds, slot 0 is unused.
    std::string PictureScheme = "[none]";
    std::array<std::string, 4> BluePics{"", "[none]", "[none]", "[none]"};
    std::array<std::string, 4> RedPics{"", "[none]", "[none]", "[none]"};
    // [BoardBlack], [BoardWhite]
    std::int16_t BoardBlackR = 0;
    std::int16_t BoardBlackG = 0;
    std::int16_t BoardBlackB = 0;
    std::int16_t BoardWhiteR = 255;
    std::int16_t BoardWhiteG = 255;
    std::int16_t BoardWhiteB = 255;
    // [ClientOptions]; colours are R + 256 * G + 65536 * B.
    std::string TranscriptFontName = "MS Sans Serif";
    std::int16_t TranscriptFontSize = 8;
    std::int32_t TranscriptMyColor = 32768;
    std::int32_t TranscriptOppColor = 0;
    std::int32_t TranscriptSysColor = 8388736;
    std::int32_t TranscriptColor = 0;
    std::string UserListFontName = "MS Sans Serif";
    std::int16_t UserListFontSize = 8;
    std::string ChatTextFontName = "MS Sans Serif";
    std::int16_t ChatTextFontSize = 8;
    // [Computer]: the computer opponent's level, 1 Easy, 2 Medium, 3 Hard.
    std::int16_t Level = 2;
};

// Flags are on for any non-zero value.
constexpr bool IsOn(std::int16_t flag) {
    return flag != 0;
}

} // namespace dorvash
