// The scene's costs on this machine's GL (Mesa's llvmpipe, a software
// renderer, through SDL's offscreen driver): frames per second of the full
// scene at 1024 x 768 on one core and on all, the puzzle change (17 texture
// reloads and the shuffle), and the ticks the timer thread gets through while
// puzzles change, and what the text over the scene costs. A small timing
// program; run by bench/run.sh. Exits 1 when a goal is missed: 60 frames a
// second on one core, a puzzle change under 100 ms, no tick missed; with the
// text shown, frames within 5 % of those without it on one core, and no
// texture upload in a frame whose text did not change.
#include <GL/gl.h>
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "bench/repetitions.h"
#include "bench/scene/bench_scene.h"
#include "bench/scene/offscreen_bench.h"
#include "game/display.h"
#include "platform/platform.h"
#include "play/extras.h"
#include "play/play_state.h"
#include "play/screen_overlay.h"
#include "play/screen_tick.h"
#include "play/text_pass.h"
#include "puzzle/assets.h"
#include "puzzle/game_state.h"
#include "puzzle/scene.h"
#include "puzzle/shared_state.h"
#include "puzzle/tick.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kFrameGoal = 60.0;
constexpr double kPuzzleChangeGoalMs = 100.0;
constexpr double kTextCostGoalPercent = 5.0;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Frames drawn and finished (not presented: presenting waits for the refresh
// rate) over `seconds`, the tray swaying and a tile gliding as in play.
double framesPerSecond(double seconds) {
    int frames = 0;
    const auto start = Clock::now();
    while (secondsSince(start) < seconds) {
        {
            std::lock_guard lock(gameMutex);
            GameState& s = gameState;
            s.swayAngleX = 5.0f * static_cast<float>(std::sin(frames * 0.01));
            s.swayAngleY = 5.0f * static_cast<float>(std::cos(frames * 0.011));
        }
        renderScene();
        glFinish();
        ++frames;
    }
    return frames / secondsSince(start);
}

// The frame rate measured `samples` times over half a second each: the
// median, and the slowest and fastest sample.
Spread framesPerSecondSamples(int samples) {
    std::vector<double> rates;
    for (int n = 0; n < samples; ++n) rates.push_back(framesPerSecond(0.5));
    return spreadOf(rates);
}

// What the text over the scene shows: moves and time while the board is
// played (the goal), with this puzzle, the best ones and the prompt while
// solved, and with the help card too.
enum class TextShown { InPlay, Solved, HelpCard };

// Frames per second without the text and with it,
// alternated every few frames over four seconds so that a busy moment of the
// machine falls on both alike; and the text uploads of the frames after the
// first with text, whose text never changes.
struct TextCost {
    double framesWithout = 0;
    double framesWith = 0;
    long uploadsAfterFirstFrame = 0;
};

TextCost textCost(TextShown shown) {
    std::int16_t solvedBefore = 0;
    {
        std::lock_guard lock(gameMutex);
        solvedBefore = gameState.solved;
        playState.moveCount = 123;
        playState.playTicks = 754 * kTicksPerSecond;
        gameState.solved = shown == TextShown::InPlay ? 0 : 1;
        playState.helpShown = shown == TextShown::HelpCard ? 1 : 0;
    }
    setScreenOverlayShown(true);
    renderScene();  // the strings' textures are made here, once
    glFinish();
    const long uploadsBefore = textUploads();
    constexpr int kFramesPerTurn = 10;
    double seconds[2] = {};
    int frames[2] = {};
    const auto start = Clock::now();
    for (int turn = 0; secondsSince(start) < 4.0; ++turn) {
        const int withText = turn % 2;
        setScreenOverlayShown(withText == 1);
        const auto turnStart = Clock::now();
        for (int n = 0; n < kFramesPerTurn; ++n) {
            renderScene();
            glFinish();
        }
        seconds[withText] += secondsSince(turnStart);
        frames[withText] += kFramesPerTurn;
    }
    setScreenOverlayShown(false);
    std::lock_guard lock(gameMutex);
    playState.helpShown = 0;
    gameState.solved = solvedBefore;
    return {frames[0] / seconds[0], frames[1] / seconds[1], textUploads() - uploadsBefore};
}

double medianPuzzleChangeMs() {
    std::vector<double> times;
    for (int n = 0; n < 21; ++n) {
        const auto start = Clock::now();
        startNewPuzzle();
        times.push_back(secondsSince(start) * 1000.0);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Ticks counted on the timer thread over a stretch of puzzle changes, against
// the 4 ms deadlines in that time.
void ticksThroughPuzzleChanges(int& counted, int& expected) {
    std::atomic<int> ticks{0};
    platform::PeriodicTimer timer;
    const auto start = Clock::now();
    timer.start(kTickMs, [&] {
        gameTick();
        ++ticks;
    });
    for (int n = 0; n < 20; ++n) {
        startNewPuzzle();
        renderScene();
        glFinish();
    }
    timer.stop();
    counted = ticks;
    expected = static_cast<int>(secondsSince(start) * 1000.0 / kTickMs);
}

}  // namespace

int main(int argc, char** argv) {
    bool oneCore = false;
    for (int index = 1; index < argc; ++index)
        oneCore = oneCore || std::string(argv[index]) == "--one-core";
    const int samples = repetitionsFrom(argc, argv, 10);
    if (oneCore) {
        // llvmpipe draws on as many threads as it finds cores.
        setenv("LP_NUM_THREADS", "1", 1);
        pinToOneCore();
    }
    const fs::path folder = offscreenBenchFolder("scene-bench");
    if (folder.empty() || !openBenchScene(folder)) return 1;
    const auto texturesStart = Clock::now();
    loadGameTextures();
    const double texturesMs = secondsSince(texturesStart) * 1000.0;
    {
        std::lock_guard lock(gameMutex);
        gameState.tickStep = kTickMs;
        gameState.fadeAlpha = 0.0f;
        gameState.solved = 1;  // the sign too, with its two-pass banner
    }

    setScreenOverlayShown(false);
    const Spread rates = framesPerSecondSamples(samples);
    const double fps = rates.median;
    const TextCost text = textCost(TextShown::InPlay);
    const TextCost solved = textCost(TextShown::Solved);
    const TextCost help = textCost(TextShown::HelpCard);
    setScreenOverlayShown(false);
    const double changeMs = medianPuzzleChangeMs();
    int counted = 0, expected = 0;
    ticksThroughPuzzleChanges(counted, expected);
    closeDisplay();
    fs::current_path("/");
    fs::remove_all(folder);

    std::printf("scene at 1024x768, %s, renderer %s\n", oneCore ? "one core" : "all cores",
                oneCore ? "llvmpipe, 1 thread" : "llvmpipe");
    std::printf(
        "  frames per second (full scene, sign shown)  %.0f median of %d (%.0f to %.0f)"
        "   goal >= %.0f%s\n",
        fps, samples, rates.least, rates.most, kFrameGoal, oneCore ? "" : " (on one core)");
    std::printf("  the first textures of all 18 models          %.1f ms\n", texturesMs);
    std::printf("  puzzle change, median of 21                  %.1f ms   goal < %.0f ms\n",
                changeMs, kPuzzleChangeGoalMs);
    std::printf("  ticks over 20 puzzle changes                 %d of %d expected (%+d)\n", counted,
                expected, counted - expected);
    std::printf(
        "  frames per second in play, without / with text %.0f / %.0f (%+.1f %%)   goal >= -%.0f "
        "%%%s\n",
        text.framesWithout, text.framesWith, (text.framesWith / text.framesWithout - 1.0) * 100.0,
        kTextCostGoalPercent, oneCore ? "" : " (on one core)");
    std::printf("  the same, solved: the records and the prompt %.0f / %.0f (%+.1f %%)\n",
                solved.framesWithout, solved.framesWith,
                (solved.framesWith / solved.framesWithout - 1.0) * 100.0);
    std::printf("  the same, the help card shown                %.0f / %.0f (%+.1f %%)\n",
                help.framesWithout, help.framesWith,
                (help.framesWith / help.framesWithout - 1.0) * 100.0);
    std::printf("  text uploads in frames with unchanged text   %ld   goal 0\n",
                text.uploadsAfterFirstFrame);
    bool met =
        changeMs < kPuzzleChangeGoalMs && counted >= expected - 1 &&
        text.uploadsAfterFirstFrame + solved.uploadsAfterFirstFrame + help.uploadsAfterFirstFrame ==
            0;
    if (oneCore) {
        met = met && fps >= kFrameGoal &&
              text.framesWith >= text.framesWithout * (1.0 - kTextCostGoalPercent / 100.0);
    }
    if (!oneCore) {
        // The figure that counts is the one-core run: run it too.
        const std::string self = "/proc/self/exe";
        std::fflush(stdout);
        met = std::system((fs::read_symlink(self).string() +
                           " --one-core --repetitions=" + std::to_string(samples))
                              .c_str()) == 0 &&
              met;
    }
    return met ? 0 : 1;
}
