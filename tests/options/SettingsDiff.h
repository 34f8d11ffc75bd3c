// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Names of the settings that differ between two copies, for readable failures.

#include "engine/Settings.h"

#include <QStringList>

namespace dorvash::testing {

// Compares two settings copies field by field and returns the names of the fields that differ, in
// the order of the checks below. An empty list means that no listed field differs, so a test
// compares the result with QStringList() and a failure prints names instead of a bare false. Only
// the fields listed here are compared: a new setting needs its own line, or a change to it passes
// unnoticed.
inline QStringList SettingsDiff(const Settings& a, const Settings& b) {
    QStringList differ;
    const auto check = [&](bool same, const char* name) {
        if (!same) {
            differ << QString::fromLatin1(name);
        }
    };
// One argument supplies both the member compared and the text reported, so the two cannot drift
// apart.
#define DORVASH_CHECK_SETTING(name) check(a.name == b.name, #name)
    DORVASH_CHECK_SETTING(GameBoard);
    DORVASH_CHECK_SETTING(ZOCRight);
    DORVASH_CHECK_SETTING(GridLabels);
    DORVASH_CHECK_SETTING(AnimateMoves);
    DORVASH_CHECK_SETTING(History);
    DORVASH_CHECK_SETTING(AutoSaveLog);
    DORVASH_CHECK_SETTING(Nickname);
    DORVASH_CHECK_SETTING(UseNewUserSound);
    DORVASH_CHECK_SETTING(NewUserSound);
    DORVASH_CHECK_SETTING(NewUserSoundDelay);
    DORVASH_CHECK_SETTING(SoundVictor);
    DORVASH_CHECK_SETTING(SoundLoser);
    DORVASH_CHECK_SETTING(PictureScheme);
    DORVASH_CHECK_SETTING(BluePics);
    DORVASH_CHECK_SETTING(RedPics);
    DORVASH_CHECK_SETTING(BoardBlackR);
    DORVASH_CHECK_SETTING(BoardBlackG);
    DORVASH_CHECK_SETTING(BoardBlackB);
    DORVASH_CHECK_SETTING(BoardWhiteR);
    DORVASH_CHECK_SETTING(BoardWhiteG);
    DORVASH_CHECK_SETTING(BoardWhiteB);
    DORVASH_CHECK_SETTING(TranscriptFontName);
    DORVASH_CHECK_SETTING(TranscriptFontSize);
    DORVASH_CHECK_SETTING(TranscriptMyColor);
    DORVASH_CHECK_SETTING(TranscriptOppColor);
    DORVASH_CHECK_SETTING(TranscriptSysColor);
    DORVASH_CHECK_SETTING(TranscriptColor);
    DORVASH_CHECK_SETTING(UserListFontName);
    DORVASH_CHECK_SETTING(UserListFontSize);
    DORVASH_CHECK_SETTING(ChatTextFontName);
    DORVASH_CHECK_SETTING(ChatTextFontSize);
#undef DORVASH_CHECK_SETTING
    return differ;
}

} // namespace dorvash::testing
