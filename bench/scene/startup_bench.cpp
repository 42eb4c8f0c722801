// The real game under Xvfb with the build's pictures and models: how long from
// its start until its window is up and until the first picture shows through
// the fade-in, and its resident memory after 10 s of play with a key pressed
// every 200 ms. A small timing program; run by bench/run.sh.
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "tests/e2e/x_session.h"

namespace {

using namespace e2e;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The game's resident memory in kB, from /proc/<pid>/status.
long residentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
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
    const auto start = Clock::now();
    GameProcess game(QUILLMERE_GAME, folder.path(), server.name());
    const auto window = server.findWindow("Quillmere", 20s);
    const double windowMs = msSince(start);
    if (!window) {
        std::fprintf(stderr, "the game opened no window:\n%s", game.errors().c_str());
        return 1;
    }
    const double litMs = server.waitUntilLit(*window, 10s) ? msSince(start) : -1;

    const char* keys[] = {"Left", "Up", "Right", "Down"};
    const auto playStart = Clock::now();
    for (int n = 0; msSince(playStart) < 10000.0; ++n) {
        runTool({"xdotool", "keydown", keys[n % 4]}, server.name());
        std::this_thread::sleep_for(60ms);
        runTool({"xdotool", "keyup", keys[n % 4]}, server.name());
        std::this_thread::sleep_for(140ms);
    }
    const long rss = residentKb(game.pid());
    server.requestClose(*window);
    const auto ended = game.waitForExit(5s);

    std::printf("the game under Xvfb 1024x768 with the build's pictures and models\n");
    std::printf("  start to window shown               %.0f ms\n", windowMs);
    std::printf("  start to first lit frame            %.0f ms (the fade-in begins black)\n",
                litMs);
    std::printf("  resident memory after 10 s of play  %.1f MB\n", rss / 1024.0);
    std::printf("  ended with exit code                %d\n", ended.value_or(-99));
    return ended == 0 && litMs >= 0 ? 0 : 1;
}
