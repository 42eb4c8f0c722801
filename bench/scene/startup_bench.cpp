// The game's start and idle cost side by side with the floor of any SDL2 +
// OpenGL program: startup_reference, which opens its window the game's way
// and presents one lit frame. With --before=PATH a second build of the game
// (an earlier one, say) runs in the same rounds. Xvfb at 1024 x 768 without a
// window manager, or with the one --window-manager=COMMAND starts (openbox,
// say); each round starts every program once, in a shuffled order
// (--repetitions=N rounds, 10 by default). Medians and spread of:
//  - start to window shown, and to the first lit frame (anything but black),
//    the window's pixels looked at every 2 ms;
//  - resident memory 10 s after the start;
//  - without a window manager, CPU per 10 s, from /proc/<pid>/task/*/schedstat
//    over 4 s: in front, minimised (unmapped, as a window manager does) and
//    fully covered by another window that takes the keyboard;
//  - and how soon the game shows again once mapped again or uncovered.
// Exits 0 when the goals below are met and every start ended with exit code 0.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/repetitions.h"
#include "tests/e2e/x_session.h"

namespace {

using namespace e2e;
using Clock = std::chrono::steady_clock;

// The goals: the first lit frame within 1.2 times the floor's, resident
// memory within 12 MB of it, and while nobody sees the game at most 0.05 s
// of CPU per 10 s in its own threads (SDL's audio thread, which the open
// sound device keeps busy whatever the game does, is shown beside them); in
// front, and shown again, no worse than the earlier build, within 10 % for
// the noise of a shared machine.
constexpr double kLitRatioGoal = 1.2;
constexpr double kResidentMarginGoalMb = 12.0;
constexpr double kUnseenCpuGoal = 0.05;
constexpr double kNoiseRatio = 1.10;
// The sliding puzzle of a well-known puzzle collection, measured once on the
// same kind of display with a window manager (window mapped after 154 ms);
// not run here.
constexpr double kPeerWindowMs = 154.0;

constexpr auto kResidentAt = 10s;
constexpr auto kCpuWindow = 4s;
constexpr auto kSettle = 1s;
constexpr unsigned long kCoverColour = 0x00ff00;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double residentMb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6)) / 1024.0;
    }
    return -1;
}

// Run time in seconds, to the nanosecond: the game's own threads, and SDL's
// audio thread (named SDLAudio...), which mixes every 12 ms while the sound
// device is open, seen or not.
struct RunTime {
    double own = 0, audio = 0;
};

RunTime runTime(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    RunTime time;
    DIR* folder = opendir(tasks.c_str());
    if (folder == nullptr) return time;
    while (const dirent* entry = readdir(folder)) {
        if (entry->d_name[0] == '.') continue;
        const std::string task = tasks + "/" + entry->d_name;
        std::ifstream stat(task + "/schedstat");
        std::string name;
        std::getline(std::ifstream(task + "/comm"), name);
        double nanoseconds = 0;
        if (!(stat >> nanoseconds)) continue;
        (name.rfind("SDLAudio", 0) == 0 ? time.audio : time.own) += nanoseconds / 1e9;
    }
    closedir(folder);
    return time;
}

// CPU seconds per 10 s over kCpuWindow.
RunTime cpuPerTenSeconds(pid_t pid) {
    const RunTime before = runTime(pid);
    const auto start = Clock::now();
    std::this_thread::sleep_for(kCpuWindow);
    const double scale = 10.0 / (msSince(start) / 1000.0);
    const RunTime after = runTime(pid);
    return {(after.own - before.own) * scale, (after.audio - before.audio) * scale};
}

// True when a band of rows across the window shows a pixel that is neither
// black nor `other`.
bool bandShows(Display* display, Window window, int width, int top, unsigned long other) {
    constexpr unsigned kBandRows = 4;
    XImage* image = XGetImage(display, window, 0, top, static_cast<unsigned>(width), kBandRows,
                              AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    bool found = false;
    for (int y = 0; y < image->height && !found; ++y) {
        if (image->bits_per_pixel == 32) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(
                image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line);
            for (int x = 0; x < image->width && !found; ++x) {
                const unsigned long pixel = row[x] & 0xffffff;
                found = pixel != 0 && pixel != other;
            }
            continue;
        }
        for (int x = 0; x < image->width && !found; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y) & 0xffffff;
            found = pixel != 0 && pixel != other;
        }
    }
    XDestroyImage(image);
    return found;
}

// True when the window shows something: bands across it at a quarter, half
// and three quarters of its height, where every frame of the game and of the
// floor has lit pixels (a whole window is too slow to fetch every 2 ms).
bool shows(Display* display, Window window, unsigned long other) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0 ||
        attributes.map_state != IsViewable)
        return false;
    for (int quarter = 1; quarter <= 3; ++quarter) {
        if (bandShows(display, window, attributes.width, attributes.height * quarter / 4, other))
            return true;
    }
    return false;
}

// Milliseconds from `start` until the window shows something, or -1.
double waitUntilShown(Display* display, Window window, Clock::time_point start,
                      unsigned long other = 0) {
    while (msSince(start) < 20000) {
        if (shows(display, window, other)) return msSince(start);
        std::this_thread::sleep_for(2ms);
    }
    return -1;
}

std::optional<Window> waitForWindow(const XServer& server, const std::string& title,
                                    Clock::time_point start) {
    while (msSince(start) < 20000) {
        if (auto window = server.findWindow(title, 0ms)) return window;
        std::this_thread::sleep_for(2ms);
    }
    return std::nullopt;
}

// One start of a program: its figures, -1 where not measured.
struct Start {
    double windowMs = -1, litMs = -1, residentMb = -1;
    double cpuFront = -1, cpuMinimised = -1, cpuCovered = -1;
    double audioFront = -1, audioMinimised = -1, audioCovered = -1;
    double shownAfterMinimisedMs = -1, shownAfterCoveredMs = -1;
    bool ended = false;
};

struct Program {
    std::string name;
    std::filesystem::path path;
    std::string title;
    bool game = true;
    std::vector<Start> starts;
};

void measureUnseen(const XServer& server, Window window, const GameProcess& game, Start& s) {
    Display* display = server.display();
    const auto measure = [&](double& own, double& audio) {
        const RunTime cpu = cpuPerTenSeconds(game.pid());
        own = cpu.own;
        audio = cpu.audio;
    };
    measure(s.cpuFront, s.audioFront);

    server.unmap(window);
    std::this_thread::sleep_for(kSettle);
    measure(s.cpuMinimised, s.audioMinimised);
    const auto mapped = Clock::now();
    server.map(window);
    s.shownAfterMinimisedMs = waitUntilShown(display, window, mapped);
    server.focus(window);

    std::this_thread::sleep_for(kSettle);
    const Window cover = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1024, 768,
                                             0, 0, kCoverColour);
    XMapRaised(display, cover);
    XSync(display, False);
    server.focus(cover);
    std::this_thread::sleep_for(kSettle);
    measure(s.cpuCovered, s.audioCovered);
    const auto uncovered = Clock::now();
    XDestroyWindow(display, cover);
    XSync(display, False);
    server.focus(window);
    s.shownAfterCoveredMs = waitUntilShown(display, window, uncovered, kCoverColour);
}

// Starts `command` on the server's display and waits until it announces
// itself as the window manager (_NET_SUPPORTING_WM_CHECK on the root window).
std::unique_ptr<GameProcess> startWindowManager(const XServer& server, const std::string& command,
                                                const std::filesystem::path& folder) {
    const std::vector<std::string> none;
    auto manager =
        std::make_unique<GameProcess>(command, folder, server.name(), none, none, none, false);
    Display* display = server.display();
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const auto start = Clock::now();
    while (msSince(start) < 10000 && !manager->waitForExit(0ms)) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, left = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, AnyPropertyType,
                           &type, &format, &items, &left, &data);
        if (data != nullptr) XFree(data);
        if (items > 0) return manager;
        std::this_thread::sleep_for(20ms);
    }
    std::fprintf(stderr, "%s did not start as the window manager:\n%s", command.c_str(),
                 manager->errors().c_str());
    return nullptr;
}

Start startOnce(const XServer& server, const Program& program, bool idleFigures) {
    TempFolder folder;
    prepareGameFolder(folder.path(), QUILLMERE_RUN_DATA, settingsFile(1, 2, 1, 3));
    Start s;
    const auto start = Clock::now();
    GameProcess process(program.path, folder.path(), server.name());
    const auto window = waitForWindow(server, program.title, start);
    if (!window) {
        std::fprintf(stderr, "%s opened no window:\n%s", program.name.c_str(),
                     process.errors().c_str());
        return s;
    }
    s.windowMs = msSince(start);
    s.litMs = waitUntilShown(server.display(), *window, start);
    std::this_thread::sleep_until(start + kResidentAt);
    s.residentMb = residentMb(process.pid());
    if (program.game && idleFigures) measureUnseen(server, *window, process, s);
    server.requestClose(*window);
    s.ended = process.waitForExit(5s).value_or(-99) == 0;
    if (!s.ended) std::fprintf(stderr, "%s: %s", program.name.c_str(), process.errors().c_str());
    return s;
}

Spread spreadOf(const std::vector<Start>& starts, double Start::*field) {
    std::vector<double> values;
    for (const Start& start : starts) values.push_back(start.*field);
    return ::spreadOf(values);
}

void printRow(const char* what, const char* unit, const std::vector<Program>& programs,
              double Start::*field, const char* format = "%7.1f") {
    std::printf("  %-34s", what);
    for (const Program& program : programs) {
        const Spread spread = spreadOf(program.starts, field);
        if (spread.median < 0) {
            std::printf("  %23s", "-");
            continue;
        }
        char median[32], least[32], most[32];
        std::snprintf(median, sizeof median, format, spread.median);
        std::snprintf(least, sizeof least, format, spread.least);
        std::snprintf(most, sizeof most, format, spread.most);
        std::printf("  %s (%s..%s)", median, least + std::strspn(least, " "),
                    most + std::strspn(most, " "));
    }
    std::printf("  %s\n", unit);
}

bool judge(const char* goal, double value, double limit) {
    const bool met = value >= 0 && value <= limit;
    std::printf("  %-58s %8.2f <= %8.2f  %s\n", goal, value, limit, met ? "met" : "MISSED");
    return met;
}

}  // namespace

int main(int argc, char** argv) {
    const int repetitions = repetitionsFrom(argc, argv, 10);
    std::string windowManager;
    std::vector<Program> programs = {
        {"floor", QUILLMERE_REFERENCE, "Quillmere reference", false, {}},
        {"game", QUILLMERE_GAME, "Quillmere", true, {}},
    };
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        if (argument.rfind("--before=", 0) == 0)
            programs.push_back({"before", argument.substr(9), "Quillmere", true, {}});
        if (argument.rfind("--window-manager=", 0) == 0) windowManager = argument.substr(17);
    }
    XServer server;
    if (!server.running()) {
        std::fprintf(stderr, "no X server: %s\n", server.failure().c_str());
        return 1;
    }
    // A window manager takes minimise and the keyboard into its own hands:
    // the idle figures are taken without one.
    const bool idleFigures = windowManager.empty();
    TempFolder managerFolder;
    std::unique_ptr<GameProcess> manager;
    if (!idleFigures) {
        manager = startWindowManager(server, windowManager, managerFolder.path());
        if (!manager) return 1;
    }
    std::mt19937 shuffle(std::random_device{}());
    std::vector<std::size_t> order(programs.size());
    for (std::size_t n = 0; n < order.size(); ++n) order[n] = n;
    bool allEnded = true;
    for (int round = 0; round < repetitions; ++round) {
        std::shuffle(order.begin(), order.end(), shuffle);
        for (std::size_t which : order) {
            programs[which].starts.push_back(startOnce(server, programs[which], idleFigures));
            allEnded = allEnded && programs[which].starts.back().ended;
        }
    }

    std::printf("Xvfb 1024x768x24, %s, sound on (SDL's dummy driver), %d rounds\n",
                idleFigures ? "no window manager" : ("window manager " + windowManager).c_str(),
                repetitions);
    std::printf("  %-34s", "median (least..most)");
    for (const Program& program : programs) std::printf("  %23s", program.name.c_str());
    std::printf("\n");
    printRow("start to window shown", "ms", programs, &Start::windowMs);
    printRow("start to first lit frame", "ms", programs, &Start::litMs);
    printRow("resident memory at 10 s", "MB", programs, &Start::residentMb);
    printRow("CPU per 10 s in front", "s", programs, &Start::cpuFront, "%7.3f");
    printRow("CPU per 10 s minimised", "s", programs, &Start::cpuMinimised, "%7.3f");
    printRow("CPU per 10 s fully covered", "s", programs, &Start::cpuCovered, "%7.3f");
    printRow("SDL's audio thread, in front", "s", programs, &Start::audioFront, "%7.3f");
    printRow("SDL's audio thread, minimised", "s", programs, &Start::audioMinimised, "%7.3f");
    printRow("SDL's audio thread, covered", "s", programs, &Start::audioCovered, "%7.3f");
    printRow("shown again after minimised", "ms", programs, &Start::shownAfterMinimisedMs);
    printRow("shown again after covered", "ms", programs, &Start::shownAfterCoveredMs);

    const Spread floorLit = spreadOf(programs[0].starts, &Start::litMs);
    const Spread gameLit = spreadOf(programs[1].starts, &Start::litMs);
    std::printf("goals (medians):\n");
    bool met = true;
    met &= judge("first lit frame / the floor's", gameLit.median / floorLit.median, kLitRatioGoal);
    met &= judge("resident memory - the floor's (MB)",
                 spreadOf(programs[1].starts, &Start::residentMb).median -
                     spreadOf(programs[0].starts, &Start::residentMb).median,
                 kResidentMarginGoalMb);
    if (idleFigures) {
        met &= judge("CPU per 10 s minimised (s)",
                     spreadOf(programs[1].starts, &Start::cpuMinimised).median, kUnseenCpuGoal);
        met &= judge("CPU per 10 s fully covered (s)",
                     spreadOf(programs[1].starts, &Start::cpuCovered).median, kUnseenCpuGoal);
    } else {
        std::printf("  CPU minimised and covered: measured without a window manager\n");
    }
    if (programs.size() > 2 && idleFigures) {
        const auto ratio = [&](double Start::*field) {
            return spreadOf(programs[1].starts, field).median /
                   spreadOf(programs[2].starts, field).median;
        };
        met &= judge("CPU per 10 s in front / the earlier build's", ratio(&Start::cpuFront),
                     kNoiseRatio);
        met &= judge("shown again after minimised / the earlier build's",
                     ratio(&Start::shownAfterMinimisedMs), kNoiseRatio);
        met &= judge("shown again after covered / the earlier build's",
                     ratio(&Start::shownAfterCoveredMs), kNoiseRatio);
    } else if (idleFigures) {
        std::printf(
            "  CPU in front and shown again, against an earlier build: give --before=PATH\n");
    }
    std::printf(
        "  the peer puzzle's window came after %.0f ms on the same kind of display with a\n"
        "  window manager (its own measurement, not run here): the game's first lit frame\n"
        "  is %.2f times that%s\n",
        kPeerWindowMs, gameLit.median / kPeerWindowMs,
        idleFigures ? " (compare with --window-manager)" : "");
    std::printf("  every start ended with exit code 0: %s\n", allEnded ? "yes" : "no");
    return met && allEnded ? 0 : 1;
}
