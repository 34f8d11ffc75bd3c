// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/options/ApplyOptions.h"

#include "ui/options/frmClientOptions.h"

#include <algorithm>
#include <array>
#include <memory>

namespace dorvash {

namespace {

// Fills the options dialog from the settings and, once it is confirmed, writes the edits back.
// Tables of member pointers tie each dialog slot to a setting, so both directions agree on the
// order. mnuSetColors_Click returns early on a cancelled dialog; otherwise it copies back in three
// groups and runs the refresh steps that follow each group, so a step finds its settings already
// written.
void Run(const std::function<void()>& step) {
    if (step) {
        step();
    }
}

// Which setting each dialog slot edits; both directions of the copy use these tables.
constexpr std::array<std::int16_t Settings::*, 5> kPlayOptions{
    &Settings::AnimateMoves, &Settings::GridLabels, &Settings::ZOCRight, &Settings::History,
    &Settings::AutoSaveLog};
// The position in this table is the slot number, and it has to match the order of the second group
// of check box captions in BuildPlayPage.
constexpr std::array<std::int16_t Settings::*, 5> kMoreOptions{
    &Settings::AskToSaveGame, &Settings::GameEndDialog, &Settings::LastMoveOutline,
    &Settings::SeeThroughZones, &Settings::ShowTargets};
// The red, green and blue parts of the dark and the light squares.
using ColourParts = std::array<std::int16_t Settings::*, 3>;
constexpr std::array<ColourParts, 2> kBoardColours{{
    {&Settings::BoardBlackR, &Settings::BoardBlackG, &Settings::BoardBlackB},
    {&Settings::BoardWhiteR, &Settings::BoardWhiteG, &Settings::BoardWhiteB},
}};
// Slot 0 is the new user's sound, 1 the win and 2 the loss, as in the rows of BuildSoundPage.
constexpr std::array<std::string Settings::*, 3> kSounds{
    &Settings::NewUserSound, &Settings::SoundVictor, &Settings::SoundLoser};
constexpr std::array<std::int32_t Settings::*, 4> kColours{
    &Settings::TranscriptMyColor, &Settings::TranscriptOppColor, &Settings::TranscriptSysColor,
    &Settings::TranscriptColor};
// Name and size travel together, so one slot number reaches both settings of a font.
struct FontSlot {
    std::string Settings::*Name;
    std::int16_t Settings::*Size;
};
constexpr std::array<FontSlot, 3> kFonts{{
    {&Settings::TranscriptFontName, &Settings::TranscriptFontSize},
    {&Settings::UserListFontName, &Settings::UserListFontSize},
    {&Settings::ChatTextFontName, &Settings::ChatTextFontSize},
}};

void CopyIn(const Settings& s, frmClientOptions& dlg) {
    for (int i = 0; i < 5; ++i) {
        dlg.SetPlayOptions(i, s.*kPlayOptions[static_cast<std::size_t>(i)]);
    }
    for (int i = 0; i < int(kMoreOptions.size()); ++i) {
        dlg.SetMoreOptions(i, s.*kMoreOptions[static_cast<std::size_t>(i)]);
    }
    for (int i = 0; i < 2; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        // A hand-edited part outside 0..255 shows as the board draws it.
        const ColourParts& parts = kBoardColours[slot];
        const auto part = [&](int k) { return std::clamp<int>(s.*parts[k], 0, 255); };
        // Red goes into the lowest byte, then green, then blue: parts 255, 128, 0 give 255 + 256 *
        // 128 = 33023.
        dlg.SetBoardColour(i, part(0) + 256 * part(1) + 65536 * part(2));
    }
    dlg.SetPlaySounds(0, s.UseNewUserSound);
    for (int i = 0; i < 3; ++i) {
        dlg.SetSounds(i, s.*kSounds[static_cast<std::size_t>(i)]);
    }
    for (int i = 0; i < 4; ++i) {
        dlg.SetSampleColor(i, s.*kColours[static_cast<std::size_t>(i)]);
    }
    for (int i = 0; i < 3; ++i) {
        const FontSlot& font = kFonts[static_cast<std::size_t>(i)];
        dlg.SetSampleFontName(i, s.*font.Name);
        dlg.SetSampleFontSize(i, s.*font.Size);
    }
    dlg.SetPictureScheme(s.PictureScheme);
    // Picture slots count from 1 to 3; element 0 of the arrays is left alone in both directions.
    for (int i = 1; i <= 3; ++i) {
        dlg.SetBluePics(i, s.BluePics[static_cast<std::size_t>(i)]);
        dlg.SetRedPics(i, s.RedPics[static_cast<std::size_t>(i)]);
    }
}

void CopyBackPlayOptions(const frmClientOptions& dlg, Settings& s) {
    for (int i = 0; i < 5; ++i) {
        s.*kPlayOptions[static_cast<std::size_t>(i)] = dlg.PlayOptions(i);
    }
    for (int i = 0; i < int(kMoreOptions.size()); ++i) {
        s.*kMoreOptions[static_cast<std::size_t>(i)] = dlg.MoreOptions(i);
    }
    for (int i = 0; i < 2; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        const std::int32_t colour = dlg.BoardColour(i);
        const ColourParts& parts = kBoardColours[slot];
        // Parts that did not change keep a hand-edited value the board clamps anyway.
        for (int k = 0; k < 3; ++k) {
            // Undoes the packing of CopyIn: 33023 gives 255 for k = 0, 128 for k = 1 and 0 for k =
            // 2.
            const auto value = static_cast<std::int16_t>((colour >> (8 * k)) & 0xFF);
            // A stored 300 was shown as 255. If 255 comes back, the clamped values agree and 300
            // stays; if 200 comes back, 200 is written.
            if (std::clamp<int>(s.*parts[k], 0, 255) != value) {
                s.*parts[k] = value;
            }
        }
    }
}

void CopyBackClientOptions(const frmClientOptions& dlg, Settings& s) {
    s.UseNewUserSound = dlg.PlaySounds(0);
    for (int i = 0; i < 3; ++i) {
        s.*kSounds[static_cast<std::size_t>(i)] = dlg.Sounds(i);
    }
    for (int i = 0; i < 4; ++i) {
        s.*kColours[static_cast<std::size_t>(i)] = dlg.SampleColor(i);
    }
    for (int i = 0; i < 3; ++i) {
        const FontSlot& font = kFonts[static_cast<std::size_t>(i)];
        s.*font.Name = dlg.SampleFontName(i);
        s.*font.Size = dlg.SampleFontSize(i);
    }
}

void CopyBackPictures(const frmClientOptions& dlg, Settings& s) {
    s.PictureScheme = dlg.PictureScheme();
    for (int i = 1; i <= 3; ++i) {
        s.BluePics[static_cast<std::size_t>(i)] = dlg.BluePics(i);
        s.RedPics[static_cast<std::size_t>(i)] = dlg.RedPics(i);
    }
}

} // namespace

void mnuSetColors_Click(Settings& settings, DialogService& dialogs, const OptionsRefresh& refresh,
                        const std::string& appDir, QWidget* parent) {
    // A fresh dialog each time, released on every way out.
    const auto dlg = std::make_unique<frmClientOptions>(dialogs, appDir, parent);
    CopyIn(settings, *dlg);
    dlg->Form_Load();
    dialogs.Exec(*dlg);
    // The edits live in the dialog's own copy until here, so leaving now needs no undoing.
    if (dlg->Canceled()) {
        return;
    }
    CopyBackPlayOptions(*dlg, settings);
    Run(refresh.LayoutHistory);
    Run(refresh.ShowGridLabels);
    CopyBackClientOptions(*dlg, settings);
    // The font settings are already written at this point; without a connection only putting them
    // on the lobby window is skipped.
    if (refresh.Connected && refresh.Connected()) {
        Run(refresh.ApplyClientFonts);
    }
    CopyBackPictures(*dlg, settings);
    // Pictures are loaded before the board is drawn, and the drawing comes last, after all three
    // groups of settings have been written.
    Run(refresh.LoadPiecePictures);
    Run(refresh.DrawBoard);
}

} // namespace dorvash
