// The solver's help driven tick by tick with the solver's real answers on its
// real worker threads: H makes one slide of a shortest solution, Shift+H lets
// the tray solve itself until any key stops it, a hint whose board moves on
// is dropped, the screen says the game is thinking while the tables are
// built, and every puzzle learns its fewest possible moves. A helped puzzle
// sets no record.
#include "play/solver_help.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "play/restart.h"
#include "play/screen_overlay.h"
#include "play/screen_tick.h"
#include "solver/background_solver.h"
#include "tests/play/play_fixture.h"

namespace {

namespace fs = std::filesystem;

class SolverHelpTest : public PlayTest {
protected:
    // The tables are made before any test asks, as a player's cache holds them
    // after the first game: the game's patience with the fewest is counted in
    // ticks, which a first build on a loaded machine may outlast.
    static void SetUpTestSuite() {
        solver::TableSource tables(fs::path(QUILLMERE_TEST_SOLVER_CACHE) / "quillmere");
        tables.prepare();
        const std::atomic<bool> never{false};
        ASSERT_TRUE(tables.get(never)) << tables.note();
    }
    void SetUp() override {
        PlayTest::SetUp();
        playState.windowInPlay = 1;
        // Kept between runs of the tests, as the player's cache keeps them.
        startSolverHelp(fs::path(QUILLMERE_TEST_SOLVER_CACHE) / "quillmere");
    }
    void TearDown() override {
        endSolverHelp();
        PlayTest::TearDown();
    }

    // The puzzle starts from the board as it stands.
    static void beginHere() { rememberFirstArrangement(gameState, playState); }
    static void shuffle(int steps) {
        for (int n = 0; n < steps; ++n) shuffleStep();
        beginHere();
    }
    // A key pressed for one tick, as a quick tap.
    static void tap(std::initializer_list<int> keys) {
        for (int key : keys) inputState.keys[key] = 1;
        gameTick();
        for (int key : keys) inputState.keys[key] = 0;
        gameTick();
    }
    // Ticks at the game's pace until `done`, the workers running meanwhile; false
    // when it has not come about within five minutes, a guard against a hang
    // only: the tables take two seconds to build on a quiet machine, far longer
    // on a loaded one.
    static bool tickUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            gameTick();
            std::this_thread::sleep_for(std::chrono::milliseconds(kTickMs));
        }
        return true;
    }
    static bool whole() { return gameState.solved == 1 && gameState.sliding == 0; }
    static void ticks(int count) {
        for (int n = 0; n < count; ++n) {
            gameTick();
            std::this_thread::sleep_for(std::chrono::milliseconds(kTickMs));
        }
    }
};

TEST_F(SolverHelpTest, HFromOneMoveAwayMakesThePictureWholeWithOneMoveAndNoRecord) {
    moveGapTo(2, 3);  // tile 14 stands in the last cell
    beginHere();
    ASSERT_TRUE(tickUntil([] { return playState.fewestPossible != 0; }));
    EXPECT_EQ(playState.fewestPossible, 1);

    tap({'H'});
    ASSERT_TRUE(tickUntil(whole));
    ticks(5);
    EXPECT_EQ(playState.moveCount, 1) << "a hint is a move like any other";
    EXPECT_EQ(playState.helped, 1);
    EXPECT_EQ(playState.finishPending, 0) << "a puzzle finished with a hint sets no record";
    EXPECT_GE(audio.plays().size(), 1u) << "its tile clicks as it lands";
    const std::string line = finishedLine(screenSnapshotOf(gameState, playState));
    EXPECT_EQ(line, "This puzzle: 1 move in 0:00 · fewest possible 1 · with a hint, so no record");
}

TEST_F(SolverHelpTest, EachHintIsOneSlideAlongAShortestSolution) {
    shuffle(30);
    ASSERT_TRUE(tickUntil([] { return playState.fewestPossible != 0; }));
    const int fewest = playState.fewestPossible;
    ASSERT_GE(fewest, 2);

    tap({'H'});
    ASSERT_TRUE(tickUntil([] { return playState.moveCount == 1 && gameState.sliding == 0; }));
    ticks(50);
    EXPECT_EQ(playState.moveCount, 1) << "one press, one slide";
    EXPECT_EQ(playState.undoHistory.size(), 1u);

    // The gamepad's button gives the next one; after all of them the picture is whole.
    for (int hint = 2; hint <= fewest; ++hint) {
        tap({VK_GAMEPAD_HINT});
        ASSERT_TRUE(tickUntil([&] {
            return playState.moveCount == hint && gameState.sliding == 0;
        })) << "hint "
            << hint;
    }
    EXPECT_TRUE(whole()) << "every hint was on a shortest way: " << fewest << " of them solve it";
}

TEST_F(SolverHelpTest, ShiftHLetsAShuffledTraySolveItselfAtTheNormalPace) {
    shuffle(200);
    ASSERT_TRUE(tickUntil([] { return playState.fewestPossible != 0; }));
    tap({VK_SHIFT, 'H'});
    int longestGlide = 0, glide = 0;
    ASSERT_TRUE(tickUntil([&] {
        glide = gameState.sliding != 0 ? glide + 1 : 0;
        longestGlide = std::max(longestGlide, glide);
        return whole();
    }));
    ticks(5);
    EXPECT_EQ(playState.moveCount, playState.fewestPossible) << "a shortest way, glide by glide";
    EXPECT_GT(longestGlide, 1) << "each tile glides as a player's does";
    EXPECT_EQ(playState.selfSolving, 0);
    EXPECT_EQ(playState.helped, 2);
    EXPECT_EQ(playState.finishPending, 0) << "a puzzle that solved itself sets no record";
    EXPECT_NE(
        finishedLine(screenSnapshotOf(gameState, playState)).find("solved by itself, so no record"),
        std::string::npos);
}

TEST_F(SolverHelpTest, AnyKeyStopsTheTrayAndGivesTheBoardBack) {
    for (int key : std::initializer_list<int>{'Q', VK_SPACE, VK_LEFT}) {
        SCOPED_TRACE(key);
        startPlayAfresh(playState);
        resetBoard();
        shuffle(200);
        tap({VK_GAMEPAD_SOLVE});
        ASSERT_TRUE(tickUntil([] { return playState.moveCount >= 3; }));
        tap({key});
        EXPECT_EQ(playState.selfSolving, 0);
        ASSERT_TRUE(tickUntil([] { return gameState.sliding == 0; }));
        const int moves = playState.moveCount;
        ticks(300);
        EXPECT_EQ(playState.moveCount, moves) << "no more slides of its own";
        EXPECT_EQ(gameState.solved, 0);
    }
}

TEST_F(SolverHelpTest, TheBoardMovingOnDropsAHintStillOnItsWay) {
    shuffle(40);
    // Asked about this board in the tick of the press ...
    inputState.keys['H'] = 1;
    gameTick();
    inputState.keys['H'] = 0;
    ASSERT_NE(playState.hintWaiting, 0);
    // ... and the player slides before the answer is taken.
    std::optional<Slide> slide;
    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        if (!slide) slide = slideIntoGap(gameState, dx, dy);
    }
    ASSERT_TRUE(slide);
    ASSERT_EQ(applySlide(gameState, *slide), SlideVerdict::Started);
    rememberSlide(playState, *slide);
    ticks(300);
    EXPECT_EQ(playState.hintWaiting, 0);
    EXPECT_EQ(playState.moveCount, 1) << "the player's slide only";
    EXPECT_EQ(playState.helped, 0);
}

TEST_F(SolverHelpTest, WhileTheTablesAreBuiltTheScreenSaysThinkingAndTheTickGoesOn) {
    endSolverHelp();
    const fs::path fresh =
        fs::temp_directory_path() / ("quillmere-solver-help-" + std::to_string(::getpid()));
    fs::remove_all(fresh);
    startSolverHelp(fresh);
    shuffle(60);
    tap({'H'});
    ticks(kThinkingTicks + 5);
    EXPECT_EQ(playState.moveCount, 0) << "no answer without the tables";
    EXPECT_TRUE(screenSnapshotOf(gameState, playState).thinking);
    ASSERT_TRUE(tickUntil([] { return playState.moveCount == 1; }));
    EXPECT_FALSE(screenSnapshotOf(gameState, playState).thinking);
    endSolverHelp();
    fs::remove_all(fresh);
}

TEST_F(SolverHelpTest, ARestartKeepsTheFewestAndANewPuzzleAsksAgain) {
    shuffle(40);
    ASSERT_TRUE(tickUntil([] { return playState.fewestPossible != 0; }));
    const int first = playState.fewestPossible;
    startPlayAfresh(playState);
    ticks(3);
    EXPECT_EQ(playState.fewestPossible, first) << "the same first arrangement";

    resetBoard();
    moveGapTo(3, 2);
    beginHere();
    gameTick();
    EXPECT_EQ(playState.fewestPossible, 0) << "not the last puzzle's";
    ASSERT_TRUE(tickUntil([] { return playState.fewestPossible != 0; }));
    EXPECT_EQ(playState.fewestPossible, 1);
}

// On the other sizes: H slides one tile towards the solution and Shift+H
// solves a whole shuffle; the fewest possible are shown where the answer is
// a shortest one (3 x 3), never a guess where it is only a fast one (5 x 5).
TEST_F(SolverHelpTest, HAndShiftHHelpOnThreeByThreeAndFiveByFive) {
    for (const int size : {3, 5}) {
        SCOPED_TRACE(testing::Message() << size << " x " << size);
        seedRandom(static_cast<std::uint32_t>(size) * 31u);
        setBoardSize(gameState, size);
        resetBoard();
        shuffleNewPuzzle();
        startPlayAfresh(playState);
        beginHere();
        if (size == 3) {
            ASSERT_TRUE(tickUntil([] { return playState.fewestPossible != 0; }));
        } else {
            ticks(250);
            EXPECT_EQ(playState.fewestPossible, 0) << "a fast answer is no fewest possible";
        }

        tap({'H'});
        ASSERT_TRUE(tickUntil([] { return playState.moveCount == 1 && gameState.sliding == 0; }));
        ticks(50);
        EXPECT_EQ(playState.moveCount, 1) << "one press, one slide";

        tap({VK_SHIFT, 'H'});
        ASSERT_TRUE(tickUntil(whole));
        ticks(5);
        EXPECT_EQ(playState.helped, 2);
        EXPECT_EQ(playState.finishPending, 0);
        if (size == 5) {
            EXPECT_EQ(finishedLine(screenSnapshotOf(gameState, playState)).find("fewest"),
                      std::string::npos);
        }
    }
    setBoardSize(gameState, kBoardSize);
}

}  // namespace
