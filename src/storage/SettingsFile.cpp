// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/SettingsFile.h"

#include "storage/Blanks.h"
#include "storage/NumberText.h"

#include <array>
#include <limits>
#include <variant>
#include <vector>

namespace dorvash {
namespace {

using Int16Field = std::int16_t Settings::*;
using ColourField = std::int32_t Settings::*;
using TextField = std::string Settings::*;
// Names one element of an array setting, which a plain pointer to member cannot do. The tables
// below use slots 1 to 3, so slot 0 is neither read nor written here.
struct PictureField {
    std::array<std::string, 4> Settings::*Pictures;
    int Slot;
};

// Ties one key in the file to one member of Settings. The member's declared type picks the
// alternative in `Field`, and with it how the value is read, checked and written, so changing a
// type in Settings changes the handling without an edit to the tables.
struct SettingKey {
    const char* Key;
    // LeftOut honours the flag below for Int16Field keys only; on the other kinds it has no
    // effect.
    std::variant<Int16Field, ColourField, TextField, PictureField> Field;
    // Keys the first program never wrote go into the file only once they differ from their
    // default or are there already, so a file of untouched settings stays as it always was.
    bool OnlyWhenSet = false;
};

// One table drives both directions: ReadSection and WriteSection walk the same keys, so a setting
// added here is loaded and saved alike.
struct SettingSection {
    const char* Name;
    std::vector<SettingKey> Keys;
};

// Sections and keys in the order the file is read and written.
const SettingSection& ClientOptionsSection() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const SettingSection section{"ClientOptions",
                                        {
                                            {"TranscriptFontName", &Settings::TranscriptFontName},
                                            {"TranscriptFontSize", &Settings::TranscriptFontSize},
                                            {"TranscriptMyColor", &Settings::TranscriptMyColor},
                                            {"TranscriptOppColor", &Settings::TranscriptOppColor},
                                            {"TranscriptSysColor", &Settings::TranscriptSysColor},
                                            {"TranscriptColor", &Settings::TranscriptColor},
                                            {"UserListFontName", &Settings::UserListFontName},
                                            {"UserListFontSize", &Settings::UserListFontSize},
                                            {"ChatTextFontName", &Settings::ChatTextFontName},
                                            {"ChatTextFontSize", &Settings::ChatTextFontSize},
                                        }};
    return section;
}

const SettingSection& ComputerSection() {
    // Kept apart from OptionSections, so LoadOptions and SaveOptions do not touch the level; it
    // has its own load and save routines.
    static const SettingSection section{"Computer", {{"Level", &Settings::Level, true}}};
    return section;
}

const std::vector<SettingSection>& OptionSections() {
    // Keys need to be unique only within their section: BoardBlack and BoardWhite both use R, G
    // and B.
    static const std::vector<SettingSection> sections{
        {"Options",
         {
             {"GameBoard", &Settings::GameBoard},
             {"ZOCRight", &Settings::ZOCRight},
             {"GridLabels", &Settings::GridLabels},
             {"AnimateMoves", &Settings::AnimateMoves},
             {"History", &Settings::History},
             {"AutoSaveLog", &Settings::AutoSaveLog},
             {"Nickname", &Settings::Nickname},
             {"AskToSaveGame", &Settings::AskToSaveGame, true},
             {"GameEndDialog", &Settings::GameEndDialog, true},
             {"LastMoveOutline", &Settings::LastMoveOutline, true},
             {"SeeThroughZones", &Settings::SeeThroughZones, true},
             {"ShowTargets", &Settings::ShowTargets, true},
         }},
        {"Sounds",
         {
             {"UseNewUserSound", &Settings::UseNewUserSound},
             {"NewUserSound", &Settings::NewUserSound},
             {"NewUserSoundDelay", &Settings::NewUserSoundDelay},
             {"SoundVictor", &Settings::SoundVictor},
             {"SoundLoser", &Settings::SoundLoser},
         }},
        {"Pictures",
         {
             {"PictureScheme", &Settings::PictureScheme},
             {"Blue1", PictureField{&Settings::BluePics, 1}},
             {"Blue2", PictureField{&Settings::BluePics, 2}},
             {"Blue3", PictureField{&Settings::BluePics, 3}},
             {"Red1", PictureField{&Settings::RedPics, 1}},
             {"Red2", PictureField{&Settings::RedPics, 2}},
             {"Red3", PictureField{&Settings::RedPics, 3}},
         }},
        {"BoardBlack",
         {
             {"R", &Settings::BoardBlackR},
             {"G", &Settings::BoardBlackG},
             {"B", &Settings::BoardBlackB},
         }},
        {"BoardWhite",
         {
             {"R", &Settings::BoardWhiteR},
             {"G", &Settings::BoardWhiteG},
             {"B", &Settings::BoardWhiteB},
         }},
    };
    return sections;
}

// Joins several lambdas into one object whose call operators overload each other, so std::visit
// runs the one that matches the alternative held. A new kind of field without a lambda of its own
// fails to compile instead of being skipped.
template <class... Ts> struct Overloaded : Ts... { using Ts::operator()...; };
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

// Each value already in `s` is passed as the fallback for its key, so `s` must hold sensible
// values before the call.
void ReadSection(IniFile& ini, const std::string& appDir, const SettingSection& section,
                 Settings& s) {
    const IniFile::Batch batch(ini);
    // The calls below pass only a key, so the section and file have to be registered first.
    ini.IniRegister(section.Name, SettingsFilePath(appDir));
    for (const SettingKey& key : section.Keys) {
        std::visit(Overloaded{
                       [&](Int16Field f) {
                           // Read at 32 bits so the range can be tested before narrowing: 70000
                           // would otherwise be stored as 4464.
                           const std::int32_t v = ini.IniGetInt(key.Key, s.*f);
                           // A value outside 16 bits keeps the default instead of wrapping.
                           if (v >= std::numeric_limits<std::int16_t>::min() &&
                               v <= std::numeric_limits<std::int16_t>::max()) {
                               s.*f = static_cast<std::int16_t>(v);
                           }
                       },
                       [&](ColourField f) { s.*f = ini.IniGetInt(key.Key, s.*f); },
                       [&](TextField f) { s.*f = Trimmed(ini.IniGetString(key.Key, s.*f)); },
                       [&](PictureField f) {
                           // A reference to the array element, so the text serves as the fallback
                           // and then receives the result.
                           std::string& text = (s.*f.Pictures)[f.Slot];
                           text = Trimmed(ini.IniGetString(key.Key, text));
                       },
                   },
                   key.Field);
    }
}

// An optional 16-bit key at its default that the file does not hold yet.
bool LeftOut(IniFile& ini, const SettingKey& key, const Settings& s) {
    // The pointer is null for colours, texts and pictures, which are therefore always written.
    const auto* field = std::get_if<Int16Field>(&key.Field);
    // A freshly made Settings supplies the default, so the defaults are not repeated here.
    if (!key.OnlyWhenSet || field == nullptr || s.**field != Settings{}.**field) {
        return false;
    }
    // IniGetString hands back its fallback when the key is missing, so getting this marker back
    // means the file has no such key. The lookup relies on the section the caller has registered.
    const std::string absent = "\x01";
    return ini.IniGetString(key.Key, absent) == absent;
}

// Must register the section before the loop, since both LeftOut and the writes depend on it.
void WriteSection(IniFile& ini, const std::string& appDir, const SettingSection& section,
                  const Settings& s) {
    const IniFile::Batch batch(ini);
    ini.IniRegister(section.Name, SettingsFilePath(appDir));
    for (const SettingKey& key : section.Keys) {
        // A key already in the file is written even when its value is back at the default.
        // Skipping it would leave the old value there, to be loaded next time.
        if (LeftOut(ini, key, s)) {
            continue;
        }
        std::visit(Overloaded{
                       [&](Int16Field f) { ini.IniPutInt(key.Key, s.*f); },
                       [&](ColourField f) { ini.IniPutInt(key.Key, s.*f); },
                       [&](TextField f) { ini.IniPutString(key.Key, s.*f); },
                       [&](PictureField f) { ini.IniPutString(key.Key, (s.*f.Pictures)[f.Slot]); },
                   },
                   key.Field);
    }
}

// Describes where one window's geometry is stored, so both windows share the same read and write
// routines.
struct GeometryKeys {
    const char* Section;
    std::array<const char*, 4> Keys; // left, top, width, height
};

constexpr GeometryKeys kMainWindow{"Position", {"X", "Y", "W", "H"}};
constexpr GeometryKeys kClientWindow{"ClientPosition", {"L", "T", "W", "H"}};
// Matched by index with GeometryKeys::Keys, so the two orders must stay the same: index 2 is Width
// here and "W" in both key lists.
constexpr std::array<double WindowGeometry::*, 4> kGeometryFields{
    &WindowGeometry::Left, &WindowGeometry::Top, &WindowGeometry::Width, &WindowGeometry::Height};

void ReadGeometry(IniFile& ini, const std::string& appDir, const GeometryKeys& keys,
                  WindowGeometry& g) {
    const IniFile::Batch batch(ini);
    ini.IniRegister(keys.Section, SettingsFilePath(appDir));
    for (std::size_t i = 0; i < kGeometryFields.size(); ++i) {
        double& value = g.*kGeometryFields[i];
        // The current value goes in as text and comes back through the same parser, so a missing
        // key needs no separate branch: 1500.5 is passed as " 1500.5" and read as 1500.5. A key
        // whose text has no number at its start gives 0.
        value = LeadingNumber(ini.IniGetString(keys.Keys[i], GeometryText(value)));
    }
}

void WriteGeometry(IniFile& ini, const std::string& appDir, const GeometryKeys& keys,
                   const WindowGeometry& g) {
    const IniFile::Batch batch(ini);
    ini.IniRegister(keys.Section, SettingsFilePath(appDir));
    for (std::size_t i = 0; i < kGeometryFields.size(); ++i) {
        // Stored as a string because the values may have fractions, which IniPutInt is not used
        // for here.
        ini.IniPutString(keys.Keys[i], GeometryText(g.*kGeometryFields[i]));
    }
}

} // namespace

// The name is appended as it is, so `appDir` must end with a separator: "data/" gives
// "data/dorvash.ini", but "data" gives "datadorvash.ini".
std::string SettingsFilePath(const std::string& appDir) {
    return appDir + "dorvash.ini";
}

void LoadOptions(IniFile& ini, const std::string& appDir, Settings& settings) {
    // Spans all the sections, while ReadSection opens a batch of its own for each, so batches are
    // nested here.
    const IniFile::Batch batch(ini);
    for (const SettingSection& section : OptionSections()) {
        ReadSection(ini, appDir, section, settings);
    }
}

void LoadClientOptions(IniFile& ini, const std::string& appDir, Settings& settings) {
    ReadSection(ini, appDir, ClientOptionsSection(), settings);
}

void LoadComputerOptions(IniFile& ini, const std::string& appDir, Settings& settings) {
    ReadSection(ini, appDir, ComputerSection(), settings);
    // Tests whatever Level holds after the read, whether it came from the file or from the caller.
    // 0 and 4 both fall back to the default.
    if (settings.Level < 1 || settings.Level > 3) {
        settings.Level = Settings{}.Level;
    }
}

void SaveComputerOptions(IniFile& ini, const std::string& appDir, const Settings& settings) {
    WriteSection(ini, appDir, ComputerSection(), settings);
}

void LoadPosition(IniFile& ini, const std::string& appDir, WindowGeometry& geometry) {
    ReadGeometry(ini, appDir, kMainWindow, geometry);
}

void LoadClientPosition(IniFile& ini, const std::string& appDir, WindowGeometry& geometry) {
    ReadGeometry(ini, appDir, kClientWindow, geometry);
}

// Leaves out the computer's level and the client window's position; these are saved through
// SaveComputerOptions and SaveClientPosition.
void SaveSettings(IniFile& ini, const std::string& appDir, const Settings& settings,
                  const WindowGeometry& mainWindow) {
    // Holds one batch around the three saves, each of which opens further batches inside it.
    const IniFile::Batch batch(ini);
    SaveClientOptions(ini, appDir, settings);
    SaveOptions(ini, appDir, settings);
    SavePosition(ini, appDir, mainWindow);
}

void SaveClientOptions(IniFile& ini, const std::string& appDir, const Settings& settings) {
    WriteSection(ini, appDir, ClientOptionsSection(), settings);
}

void SaveOptions(IniFile& ini, const std::string& appDir, const Settings& settings) {
    const IniFile::Batch batch(ini);
    for (const SettingSection& section : OptionSections()) {
        WriteSection(ini, appDir, section, settings);
    }
}

void SavePosition(IniFile& ini, const std::string& appDir, const WindowGeometry& geometry) {
    WriteGeometry(ini, appDir, kMainWindow, geometry);
}

void SaveClientPosition(IniFile& ini, const std::string& appDir, const WindowGeometry& geometry) {
    WriteGeometry(ini, appDir, kClientWindow, geometry);
}

} // namespace dorvash
