// The CPU the real game uses under Xvfb: idle in the foreground (drawing
// frames paced to the refresh rate, the tick running) and minimised (no
// frames, the tick still running). Read from /proc/<pid>/stat over a few
// seconds each, as a share of one core.
#include <signal.h>

#include <cstdio>
#include <thread>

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

}  // namespace

int main() {
    TempFolder folder;
    XServer server;
    if (!server.running()) {
        std::fprintf(stderr, "no X server: %s\n", server.failure().c_str());
        return 1;
    }
    prepareGameFolder(folder.path(), QUILLMERE_RUN_DATA, settingsFile(0, 2, 1, 3));
    GameProcess game(QUILLMERE_GAME, folder.path(), server.name());
    const auto window = server.findWindow("Quillmere");
    if (!window) {
        std::fprintf(stderr, "the game opened no window:\n%s", game.errors().c_str());
        return 1;
    }

    std::this_thread::sleep_for(kSettle);
    const double foreground = coreShare(game);
    // What a window manager does on minimise.
    server.unmap(*window);
    std::this_thread::sleep_for(kSettle);
    const double minimised = coreShare(game);
    server.map(*window);
    server.requestClose(*window);
    const auto ended = game.waitForExit(5s);

    std::printf(
        "game CPU under Xvfb 1024x768, share of one core over %lld s each\n",
        static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(kMeasure).count()));
    std::printf("  idle in the foreground  %.1f %%\n", foreground);
    std::printf("  minimised               %.1f %%\n", minimised);
    std::printf("  ended with exit code    %d\n", ended.value_or(-99));
    return ended == 0 ? 0 : 1;
}
