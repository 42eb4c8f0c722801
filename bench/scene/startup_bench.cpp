// The real game under Xvfb with the build's pictures and models: how long from
// its start until its window is up and until the first picture shows through
// the fade-in, and its resident memory after 10 s of play with a key pressed
// every 200 ms, over several starts (--repetitions=N, 10 by default): medians
// and spread. A small timing program; run by bench/run.sh; exits 1 when the
// median resident memory passes its goal or a start fails.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/repetitions.h"
#include "tests/e2e/x_session.h"

namespace {

using namespace e2e;
using Clock = std::chrono::steady_clock;

constexpr double kResidentGoalMb = 105.0;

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

// One start of the game: its figures, or nothing when it failed.
struct Start {
    double windowMs = -1, litMs = -1;
    double residentMb = -1;
    int exitCode = -99;
};

Start startOnce(const XServer& server) {
    TempFolder folder;
    prepareGameFolder(folder.path(), QUILLMERE_RUN_DATA, settingsFile(0, 2, 1, 3));
    Start figures;
    const auto start = Clock::now();
    GameProcess game(QUILLMERE_GAME, folder.path(), server.name());
    const auto window = server.findWindow("Quillmere", 20s);
    figures.windowMs = msSince(start);
    if (!window) {
        std::fprintf(stderr, "the game opened no window:\n%s", game.errors().c_str());
        return figures;
    }
    figures.litMs = server.waitUntilLit(*window, 10s) ? msSince(start) : -1;

    const char* keys[] = {"Left", "Up", "Right", "Down"};
    const auto playStart = Clock::now();
    for (int n = 0; msSince(playStart) < 10000.0; ++n) {
        runTool({"xdotool", "keydown", keys[n % 4]}, server.name());
        std::this_thread::sleep_for(60ms);
        runTool({"xdotool", "keyup", keys[n % 4]}, server.name());
        std::this_thread::sleep_for(140ms);
    }
    figures.residentMb = residentKb(game.pid()) / 1024.0;
    server.requestClose(*window);
    figures.exitCode = game.waitForExit(5s).value_or(-99);
    return figures;
}

template <typename Field>
Spread spreadOf(const std::vector<Start>& starts, Field field) {
    std::vector<double> values;
    for (const Start& start : starts) values.push_back(start.*field);
    return ::spreadOf(values);
}

}  // namespace

int main(int argc, char** argv) {
    const int repetitions = repetitionsFrom(argc, argv, 10);
    XServer server;
    if (!server.running()) {
        std::fprintf(stderr, "no X server: %s\n", server.failure().c_str());
        return 1;
    }
    std::vector<Start> starts;
    bool allEnded = true;
    for (int n = 0; n < repetitions; ++n) {
        starts.push_back(startOnce(server));
        allEnded = allEnded && starts.back().exitCode == 0 && starts.back().litMs >= 0;
    }
    const Spread window = spreadOf(starts, &Start::windowMs);
    const Spread lit = spreadOf(starts, &Start::litMs);
    const Spread resident = spreadOf(starts, &Start::residentMb);

    std::printf("the game under Xvfb 1024x768 with the build's pictures and models, %d starts\n",
                repetitions);
    std::printf("  start to window shown               median %5.0f ms (%.0f to %.0f)\n",
                window.median, window.least, window.most);
    std::printf(
        "  start to first lit frame            median %5.0f ms (%.0f to %.0f; the fade-in "
        "begins black)\n",
        lit.median, lit.least, lit.most);
    std::printf(
        "  resident memory after 10 s of play  median %5.1f MB (%.1f to %.1f)   goal <= %.0f MB\n",
        resident.median, resident.least, resident.most, kResidentGoalMb);
    std::printf("  every start ended with exit code 0  %s\n", allEnded ? "yes" : "no");
    return allEnded && resident.median <= kResidentGoalMb ? 0 : 1;
}
