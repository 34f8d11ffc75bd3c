// SPDX-License-Identifier: GPL-3.0-or-later
// A settings file of 16 MiB: the program's own keys first, then a quarter of a million keys
// of another section. The start's reading and the Exit's writing as the program does them
// (one batch each), beside the same keys read one call at a time, each call reading the file.
#include "storage/SettingsFile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace dorvash {
namespace {

struct NoErrors : IniErrorSink {
    void ShowIniError(const std::string&, const std::string&) override {}
};

struct LargeFile {
    LargeFile() {
        dir = (std::filesystem::temp_directory_path() /
               ("dorvash-settings-bench-" + std::to_string(::getpid())))
                  .string() +
              "/";
        std::filesystem::create_directories(dir);
        NoErrors errors;
        IniFile ini(errors);
        SaveSettings(ini, dir, Settings{}, {1200, 900, 9600, 7200});
        std::ofstream out(SettingsFilePath(dir), std::ios::binary | std::ios::app);
        out << "[Other]\r\n";
        std::size_t written = std::filesystem::file_size(SettingsFilePath(dir));
        for (int i = 0; written < 16u * 1024 * 1024 - 64; ++i) {
            const std::string line = "Key" + std::to_string(i) + "=some value of a key\r\n";
            out << line;
            written += line.size();
        }
    }
    ~LargeFile() { std::filesystem::remove_all(dir); }
    std::string dir;
};

const LargeFile& File() {
    static const LargeFile file;
    return file;
}

void BM_StartReadsTheSettings(benchmark::State& state) {
    const std::string& dir = File().dir;
    for (auto _ : state) {
        NoErrors errors;
        IniFile ini(errors);
        const IniFile::Batch batch(ini);
        Settings s;
        WindowGeometry main{};
        LoadOptions(ini, dir, s);
        LoadClientOptions(ini, dir, s);
        LoadComputerOptions(ini, dir, s);
        LoadPosition(ini, dir, main);
        benchmark::DoNotOptimize(s.GameBoard);
    }
}
BENCHMARK(BM_StartReadsTheSettings)->Unit(benchmark::kMillisecond);

// The 11 keys of [Options], one reading of the file each, as every key was read before.
void BM_KeysReadOneByOne(benchmark::State& state) {
    const std::string& dir = File().dir;
    const char* keys[] = {"GameBoard",     "ZOCRight",        "GridLabels",     "AnimateMoves",
                          "History",       "AutoSaveLog",     "Nickname",       "AskToSaveGame",
                          "GameEndDialog", "LastMoveOutline", "SeeThroughZones"};
    for (auto _ : state) {
        NoErrors errors;
        IniFile ini(errors);
        ini.IniRegister("Options", SettingsFilePath(dir));
        for (const char* key : keys) {
            benchmark::DoNotOptimize(ini.IniGetString(key, ""));
        }
    }
    state.counters["keys"] = double(std::size(keys));
}
BENCHMARK(BM_KeysReadOneByOne)->Unit(benchmark::kMillisecond);

void BM_ExitWritesTheSettings(benchmark::State& state) {
    const std::string& dir = File().dir;
    int round = 0;
    for (auto _ : state) {
        NoErrors errors;
        IniFile ini(errors);
        const IniFile::Batch batch(ini);
        Settings s;
        s.GameBoard = static_cast<std::int16_t>(1 + round++ % 2); // a change to write
        SaveSettings(ini, dir, s, {1200, 900, 9600, 7200});
        SaveComputerOptions(ini, dir, s);
    }
}
BENCHMARK(BM_ExitWritesTheSettings)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace dorvash
