// SPDX-License-Identifier: GPL-3.0-or-later
// Time from starting a program to its first window on the screen, for the game, a minimal Qt
// window and a window with a menu bar and a label, side by side: each run starts all of them,
// each run beginning with a different one, and times the spawn to the window's map and to its
// first paint (the first damage the X server reports on it). Further programs named on the
// command line are timed alongside. Run under a display:
//   xvfb-run -a startup_bench [--runs N] [PROGRAM...]
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <set>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Times {
    double MapMs = 0;
    double PaintMs = 0;
};

double Millis(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

class WindowWatch {
public:
    WindowWatch() : display_(XOpenDisplay(nullptr)) {
        int error = 0;
        if (display_ == nullptr || !XDamageQueryExtension(display_, &damageEvent_, &error)) {
            return;
        }
        XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
        XSync(display_, False);
    }
    ~WindowWatch() {
        if (display_ != nullptr) {
            XCloseDisplay(display_);
        }
    }
    bool Usable() const { return display_ != nullptr && damageEvent_ != 0; }

    // Starts `program`, waits for its first top-level window to be mapped and painted, then
    // kills it; false when that did not happen within 10 s.
    bool Time(const std::string& program, Times& times) {
        Drain();
        std::string copy = program;
        char* argv[] = {copy.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        const Clock::time_point start = Clock::now();
        const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        if (failed != 0) {
            std::fprintf(stderr, "cannot start %s\n", program.c_str());
            return false;
        }
        const bool seen = Watch(start, times);
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return seen;
    }

private:
    // Every window created on the root gets a damage watch before it can be mapped, so
    // its first paint cannot be missed.
    bool Watch(Clock::time_point start, Times& times) {
        std::vector<Damage> damages;
        Window mapped = 0;
        bool painted = false;
        const Clock::time_point deadline = start + std::chrono::seconds(10);
        while (!painted && Clock::now() < deadline) {
            if (XPending(display_) == 0) {
                pollfd p{ConnectionNumber(display_), POLLIN, 0};
                poll(&p, 1, 50);
                continue;
            }
            XEvent event;
            XNextEvent(display_, &event);
            const Clock::time_point now = Clock::now();
            if (event.type == CreateNotify) {
                damages.push_back(
                    XDamageCreate(display_, event.xcreatewindow.window, XDamageReportNonEmpty));
            } else if (event.type == MapNotify && mapped == 0 && !event.xmap.override_redirect) {
                mapped = event.xmap.window;
                times.MapMs = Millis(now - start);
            } else if (event.type == damageEvent_ + XDamageNotify) {
                const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
                XDamageSubtract(display_, damage.damage, None, None);
                if (mapped != 0 && damage.drawable == mapped) {
                    times.PaintMs = Millis(now - start);
                    painted = true;
                }
            }
        }
        // The windows are gone with the process; their damage objects go with them.
        XSync(display_, False);
        Drain();
        return painted;
    }

    void Drain() {
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
        }
    }

    ::Display* display_;
    int damageEvent_ = 0;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[]) {
    int runs = 5;
    std::vector<std::string> programs = {DORVASH_MINIMAL_WINDOW, DORVASH_MENU_WINDOW,
                                         DORVASH_PROGRAM};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else {
            programs.push_back(argv[i]);
        }
    }
    WindowWatch display;
    if (!display.Usable()) {
        std::fprintf(stderr, "needs an X display with the DAMAGE extension\n");
        return 1;
    }
    const std::size_t count = programs.size();
    std::vector<std::vector<double>> map(count), paint(count);
    // One start of each first, untimed: the files are in the page cache for all.
    for (const std::string& program : programs) {
        Times warm;
        display.Time(program, warm);
    }
    for (int run = 0; run < runs; ++run) {
        // Each run starts with a different program, so that drift falls on all of them.
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t which = (run + k) % count;
            Times times;
            if (!display.Time(programs[which], times)) {
                std::fprintf(stderr, "%s showed no window\n", programs[which].c_str());
                return 1;
            }
            map[which].push_back(times.MapMs);
            paint[which].push_back(times.PaintMs);
        }
    }
    std::printf("median of %d runs   mapped       first paint  (ratio to the minimal window)\n",
                runs);
    for (std::size_t which = 0; which < count; ++which) {
        // The three built here by name, the others by their whole path.
        const std::string& name = programs[which];
        const std::string shown = which < 3 ? name.substr(name.rfind('/') + 1) : name;
        std::printf("%7.1f ms %5.2fx  %7.1f ms %5.2fx  %s\n", Median(map[which]),
                    Median(map[which]) / Median(map[0]), Median(paint[which]),
                    Median(paint[which]) / Median(paint[0]), shown.c_str());
    }
    return 0;
}
