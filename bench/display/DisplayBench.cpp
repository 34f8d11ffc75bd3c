// SPDX-License-Identifier: GPL-3.0-or-later
// What the window costs: a full board redraw, one animation step, the start-up, and the CPU
// an idle program uses. Runs on the offscreen platform unless a display is chosen.
#include "FakeDialogService.h"
#include "app/LinkedServices.h"
#include "app/StartUp.h"
#include "storage/GameFile.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

using namespace dorvash;

namespace {

struct Window {
    Window() {
        appDir = folder.path().toStdString() + "/";
        window = std::make_unique<frmMain>(game, settings, dialogs, appDir);
        window->show();
        window->LoadPiecePictures();
        window->GameEngine().NewGame();
    }
    QTemporaryDir folder;
    std::string appDir;
    Game game;
    Settings settings;
    testing::FakeDialogService dialogs;
    std::unique_ptr<frmMain> window;
};

// All 26 pieces on the board and 24 in the jail: the most a redraw ever paints. The argument
// is the height of the window's inner area: 0 keeps the window as first started (squares of
// the picture size); 1150 with a width of 1600 gives the largest board a 1600 x 1200 screen
// allows. QT_SCALE_FACTOR=2 in the environment doubles the device pixels.
void BM_DrawBoardFull(benchmark::State& state) {
    Window w;
    if (state.range(0) > 0) {
        w.window->resize(1600, int(state.range(0)) + w.window->menuBar()->height());
        QCoreApplication::processEvents();
    }
    state.counters["square"] = w.window->Display().SquarePixels();
    w.game.Jail.resize(1);
    for (int j = 0; j < 24; ++j) {
        PieceRec captured = w.game.Pieces[1 + j];
        captured.X = -captured.X;
        captured.Y = -captured.Y;
        w.game.Jail.push_back(captured);
    }
    for (auto _ : state) {
        w.window->Display().DrawBoard();
        benchmark::DoNotOptimize(w.window->Display().picBoard().constBits());
    }
}
BENCHMARK(BM_DrawBoardFull)->Arg(0)->Arg(1150)->Unit(benchmark::kMicrosecond);

// The redraw after a move, as the engine asks for it: a Pawn steps forward and back.
void BM_DrawBoardAfterMove(benchmark::State& state) {
    Window w;
    PieceRec& pawn = w.game.Pieces[12];
    const Fixed from = pawn.Y;
    w.window->DrawBoard();
    for (auto _ : state) {
        pawn.Y = pawn.Y == from ? from - ToFixed(1) : from;
        w.window->DrawBoard();
        benchmark::DoNotOptimize(w.window->Display().picBoard().constBits());
    }
}
BENCHMARK(BM_DrawBoardAfterMove)->Unit(benchmark::kMicrosecond);

// One step of a sliding piece: restore, save, draw and show.
void BM_AnimationTick(benchmark::State& state) {
    Window w;
    BoardDisplay& display = w.window->Display();
    MoveAnimation& animation = w.window->Animation();
    PieceRec& pawn = w.game.Pieces[12];
    display.AnimPiece = 12;
    w.window->DrawBoard();
    for (auto _ : state) {
        // Keep the piece between two squares so that no tick ends the slide.
        pawn.X = ToFixed(4);
        pawn.Y = ToFixed(5);
        pawn.DestX = 8;
        pawn.DestY = 1;
        pawn.StepX = kFixedScale / 4;
        pawn.StepY = -kFixedScale / 4;
        animation.AnimationTick();
    }
    display.AnimPiece = 0;
}
BENCHMARK(BM_AnimationTick)->Unit(benchmark::kMicrosecond);

// From nothing to a shown window with the first game drawn: settings read, window built,
// pictures loaded, new game, and the events that show it delivered.
void BM_StartUpToShownWindow(benchmark::State& state) {
    for (auto _ : state) {
        QTemporaryDir folder;
        testing::FakeDialogService dialogs;
        LinkedServices services;
        auto program = std::make_unique<Program>(dialogs, folder.path().toStdString(), services);
        program->StartUp();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(program->Window().isVisible());
        state.PauseTiming();
        program.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartUpToShownWindow)->Unit(benchmark::kMillisecond)->Iterations(20);

// Load Game of a saved game at the readers' limit of 16 MiB: the new game's pieces and as
// many one-byte history lines as fit (5.6 million), through the File menu command.
void BM_LoadLargeSavedGame(benchmark::State& state) {
    Window w;
    const QString path = w.folder.filePath(QStringLiteral("large.dsg"));
    w.game.GameFilePath = path.toStdString();
    if (WriteGameFile(w.game)) {
        state.SkipWithError("cannot write the saved game");
        return;
    }
    {
        std::ifstream in(path.toStdString(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::string bytes = text.str();
        // The history count is the last line; one-byte lines fill the file to 16 MiB.
        bytes.resize(bytes.rfind(" 0 \r\n"));
        const std::size_t lines = (16u * 1024 * 1024 - bytes.size() - 16) / 3;
        bytes += " " + std::to_string(lines) + " \r\n";
        for (std::size_t i = 0; i < lines; ++i) {
            bytes += "x\r\n";
        }
        std::ofstream(path.toStdString(), std::ios::binary) << bytes;
        state.counters["lines"] = double(lines);
    }
    for (auto _ : state) {
        w.dialogs.FileAnswers.push_back(path);
        w.window->mnuFileLoad->trigger();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(w.game.History.size());
        state.PauseTiming();
        w.window->GameEngine().NewGame();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadLargeSavedGame)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// CPU seconds (user + system) a process has used so far, from /proc/<pid>/stat.
double CpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Fields after the command name, which is in parentheses and may hold blanks.
    std::istringstream rest(text.substr(text.rfind(')') + 2));
    std::string field;
    long long utime = 0;
    long long stime = 0;
    for (int index = 3; rest >> field; ++index) {
        if (index == 14) {
            utime = std::stoll(field);
        } else if (index == 15) {
            stime = std::stoll(field);
            break;
        }
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// The real program, started and left alone for 10 seconds after it has settled.
void BM_IdleProgramCpu(benchmark::State& state) {
    for (auto _ : state) {
        QTemporaryDir folder;
        const std::string program = folder.filePath("dorvash").toStdString();
        QFile::copy(QStringLiteral(DORVASH_PROGRAM), QString::fromStdString(program));
        const pid_t pid = fork();
        if (pid == 0) {
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const double before = CpuSeconds(pid);
        std::this_thread::sleep_for(std::chrono::seconds(10));
        const double used = CpuSeconds(pid) - before;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        state.counters["cpu_ms_in_10s"] = used * 1000.0;
        state.counters["cpu_percent"] = used / 10.0 * 100.0;
    }
}
BENCHMARK(BM_IdleProgramCpu)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
