// Frames per second of the scene at every board size, 3 x 3 to 6 x 6, at
// 1024 x 768 on one llvmpipe thread (Mesa's software renderer through SDL's
// offscreen driver, LP_NUM_THREADS=1, the process held to one core). The
// tray sways and the board is in play (a shuffled board, no sign, no text),
// as the player sees it most of the time. The sizes take turns: each round
// draws every size for a stretch, in a shuffled order, so that a busy moment
// of the machine weighs on all of them alike; --repetitions=N rounds (15
// unless given). Each size's frames per second, and the processor time of
// a frame, are the median of the rounds, with the least and most. The goal:
// 6 x 6 within 5 % of 4 x 4, judged on the medians of the frames per second;
// exits 1 when it is missed. --short makes a few brief rounds and judges
// nothing (a quick check that the benchmark works).
#include <GL/gl.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>
#include <vector>

#include "bench/repetitions.h"
#include "bench/scene/bench_scene.h"
#include "bench/scene/offscreen_bench.h"
#include "game/display.h"
#include "play/extras.h"
#include "play/screen_overlay.h"
#include "puzzle/assets.h"
#include "puzzle/game_state.h"
#include "puzzle/scene.h"
#include "puzzle/shared_state.h"
#include "puzzle/tick.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kSizeCostGoalPercent = 5.0;  // 6 x 6 at most this much slower than 4 x 4
constexpr std::array<int, 4> kSizes = {3, 4, 5, 6};

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Each size's own puzzle, kept so that the turns only swap boards: a change
// of size in the game also reads tiles and pictures, which is not a frame's cost.
struct SizedBoard {
    BoardGrid board, solvedBoard;
    std::int16_t blankX = 0, blankY = 0;
};

void keepBoard(SizedBoard& kept) {
    std::lock_guard lock(gameMutex);
    kept = {gameState.board, gameState.solvedBoard, gameState.blankX, gameState.blankY};
}

void useBoard(const SizedBoard& kept) {
    std::lock_guard lock(gameMutex);
    gameState.board = kept.board;
    gameState.solvedBoard = kept.solvedBoard;
    gameState.blankX = kept.blankX;
    gameState.blankY = kept.blankY;
}

double processorSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// One size's turn: frames drawn and finished (not presented: presenting
// waits for the refresh rate) per second over `seconds`, the tray swaying on
// from `frame`; and the processor time of the whole process per frame
// (llvmpipe's thread included), which other programs on the machine disturb less.
struct Turn {
    double framesPerSecond = 0, processorMsPerFrame = 0;
};

Turn drawFor(double seconds, long& frame) {
    int frames = 0;
    const double processorStart = processorSeconds();
    const auto start = Clock::now();
    while (secondsSince(start) < seconds) {
        {
            std::lock_guard lock(gameMutex);
            gameState.swayAngleX = 5.0f * static_cast<float>(std::sin(frame * 0.01));
            gameState.swayAngleY = 5.0f * static_cast<float>(std::cos(frame * 0.011));
        }
        renderScene();
        glFinish();
        ++frames;
        ++frame;
    }
    return {frames / secondsSince(start), (processorSeconds() - processorStart) * 1000.0 / frames};
}

}  // namespace

int main(int argc, char** argv) {
    bool brief = false;
    for (int index = 1; index < argc; ++index)
        brief = brief || std::strcmp(argv[index], "--short") == 0;
    const int rounds = repetitionsFrom(argc, argv, brief ? 2 : 15);
    const double turnSeconds = brief ? 0.05 : 0.4;
    // llvmpipe draws on as many threads as it finds cores: one, before the context exists.
    setenv("LP_NUM_THREADS", "1", 1);
    const bool pinned = pinToOneCore();
    const fs::path folder = offscreenBenchFolder("sizes-bench");
    if (folder.empty() || !openBenchScene(folder)) return 1;
    loadGameTextures();
    setScreenOverlayShown(false);

    // A puzzle of each size, its tiles read on first use as in the game; the
    // 4 x 4 one last, so that every size's tiles carry the same picture.
    std::array<SizedBoard, kSizes.size()> boards;
    std::array<double, kSizes.size()> firstPuzzleMs{};
    for (std::size_t which : {0u, 2u, 3u, 1u}) {
        {
            std::lock_guard lock(gameMutex);
            setBoardSize(gameState, kSizes[which]);
        }
        const auto start = Clock::now();
        startNewPuzzle();
        firstPuzzleMs[which] = secondsSince(start) * 1000.0;
        keepBoard(boards[which]);
    }
    for (std::size_t which = 0; which < kSizes.size(); ++which) {
        if (tileModelsOf(gameModels(), kSizes[which]) == nullptr) {
            std::fprintf(stderr, "no tiles for %d x %d\n", kSizes[which], kSizes[which]);
            return 1;
        }
    }
    {
        std::lock_guard lock(gameMutex);
        gameState.tickStep = kTickMs;
        gameState.fadeAlpha = 0.0f;
        gameState.solved = 0;
    }

    // Every round: each size in a shuffled order, after one untimed frame.
    std::array<std::vector<double>, kSizes.size()> rates, processorMs;
    std::vector<double> sixAgainstFour;
    std::mt19937 shuffle(2026);
    std::array<std::size_t, kSizes.size()> order = {0, 1, 2, 3};
    long frame = 0;
    for (int round = 0; round < rounds; ++round) {
        std::shuffle(order.begin(), order.end(), shuffle);
        std::array<double, kSizes.size()> thisRound{};
        for (std::size_t which : order) {
            useBoard(boards[which]);
            renderScene();
            glFinish();
            const Turn turn = drawFor(turnSeconds, frame);
            thisRound[which] = turn.framesPerSecond;
            rates[which].push_back(turn.framesPerSecond);
            processorMs[which].push_back(turn.processorMsPerFrame);
        }
        sixAgainstFour.push_back(thisRound[3] / thisRound[1]);
    }
    closeDisplay();
    fs::current_path("/");
    fs::remove_all(folder);

    std::printf(
        "board sizes at 1024x768, llvmpipe on 1 thread%s, in play (no sign, no text), "
        "%d rounds of %.2f s a size, sizes interleaved\n",
        pinned ? ", held to one core" : "", rounds, turnSeconds);
    std::printf("  %-7s %-34s %s\n", "board", "frames per second (least to most)",
                "processor ms a frame (least to most)");
    std::array<Spread, kSizes.size()> spreads;
    for (std::size_t which = 0; which < kSizes.size(); ++which) {
        spreads[which] = spreadOf(rates[which]);
        const Spread processor = spreadOf(processorMs[which]);
        char rate[40];
        std::snprintf(rate, sizeof rate, "%.0f (%.0f to %.0f)", spreads[which].median,
                      spreads[which].least, spreads[which].most);
        std::printf("  %d x %d   %-34s %.2f (%.2f to %.2f)\n", kSizes[which], kSizes[which], rate,
                    processor.median, processor.least, processor.most);
    }
    const double medianCost = (1.0 - spreads[3].median / spreads[1].median) * 100.0;
    const Spread roundRatios = spreadOf(sixAgainstFour);
    std::printf(
        "  6 x 6 against 4 x 4: %+.1f %% by the medians; %+.1f %% the median of the rounds' "
        "ratios (%+.1f to %+.1f)\n",
        -medianCost, (roundRatios.median - 1.0) * 100.0, (roundRatios.least - 1.0) * 100.0,
        (roundRatios.most - 1.0) * 100.0);
    std::printf("  the first puzzle of each size (3, 5, 6: its tiles read then):");
    for (std::size_t which = 0; which < kSizes.size(); ++which)
        std::printf("  %dx%d %.1f ms", kSizes[which], kSizes[which], firstPuzzleMs[which]);
    std::printf("\n");
    const bool met = medianCost <= kSizeCostGoalPercent;
    std::printf("  goal: 6 x 6 within %.0f %% of 4 x 4 (medians)   %s\n", kSizeCostGoalPercent,
                brief ? "not judged (--short)"
                : met ? "met"
                      : "MISSED");
    return brief || met ? 0 : 1;
}
