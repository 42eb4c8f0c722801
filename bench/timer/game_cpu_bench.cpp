// The CPU the real game uses under Xvfb: idle in the foreground (drawing
// frames paced to the refresh rate, the tick running) and minimised (no
// frames, the tick still running). Read from /proc/<pid>/stat over a few
// seconds each, as a share of one core.
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/repetitions.h"
#include "tests/e2e/x_session.h"

namespace {

using namespace e2e;

constexpr auto kSettle = 1s;
constexpr auto kMeasure = 4s;

double coreShare(const GameProcess& game) {
    const double before = cpuSeconds(game.pid());
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(kMeasure);
    const double used = cpuSeconds(game.pid()) - before;
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return 100.0 * used / elapsed;
}

// One start: the shares of a core in the foreground and minimised, and the exit code.
struct Start {
    double foreground = -1, minimised = -1;
    int exitCode = -99;
};

Start startOnce(const XServer& server) {
    TempFolder folder;
    Start start;
    prepareGameFolder(folder.path(), QUILLMERE_RUN_DATA, settingsFile(0, 2, 1, 3));
    GameProcess game(QUILLMERE_GAME, folder.path(), server.name());
    const auto window = server.findWindow("Quillmere");
    if (!window) {
        std::fprintf(stderr, "the game opened no window:\n%s", game.errors().c_str());
        return start;
    }
    std::this_thread::sleep_for(kSettle);
    start.foreground = coreShare(game);
    // What a window manager does on minimise.
    server.unmap(*window);
    std::this_thread::sleep_for(kSettle);
    start.minimised = coreShare(game);
    server.map(*window);
    server.requestClose(*window);
    start.exitCode = game.waitForExit(5s).value_or(-99);
    return start;
}

}  // namespace

// Starts the game --repetitions=N times (1 by default) and reports the medians.
int main(int argc, char** argv) {
    const int repetitions = repetitionsFrom(argc, argv, 1);
    XServer server;
    if (!server.running()) {
        std::fprintf(stderr, "no X server: %s\n", server.failure().c_str());
        return 1;
    }
    std::vector<double> foreground, minimised;
    bool allEnded = true;
    for (int n = 0; n < repetitions; ++n) {
        const Start start = startOnce(server);
        foreground.push_back(start.foreground);
        minimised.push_back(start.minimised);
        allEnded = allEnded && start.exitCode == 0;
    }
    const Spread busy = spreadOf(foreground), idle = spreadOf(minimised);
    std::printf(
        "game CPU under Xvfb 1024x768, share of one core over %lld s each, %d starts\n",
        static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(kMeasure).count()),
        repetitions);
    std::printf("  idle in the foreground  median %.1f %% (%.1f to %.1f)\n", busy.median,
                busy.least, busy.most);
    std::printf("  minimised               median %.1f %% (%.1f to %.1f)\n", idle.median,
                idle.least, idle.most);
    std::printf("  every start ended with exit code 0  %s\n", allEnded ? "yes" : "no");
    return allEnded ? 0 : 1;
}
