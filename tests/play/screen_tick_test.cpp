// The tick's share of the screen: when the clock starts and when it runs, the
// help card and the hint, and the note of a picture just made whole that the
// records take.
#include "play/screen_tick.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "play/screen_overlay.h"
#include "tests/play/play_fixture.h"

namespace {

using ScreenTickTest = PlayTest;

void runTicks(int count) {
    for (int n = 0; n < count; ++n) gameTick();
}

// Tile 14 one cell left of its place, in a window in play: Left finishes the
// picture with the move after `moves`, `ticks` into the puzzle.
void oneMoveFromWhole(std::int32_t moves, std::int32_t ticks) {
    GameState& s = gameState;
    s.board[3][3] = 14;
    s.board[2][3] = -1;
    s.blankX = 2;
    playState.windowInPlay = 1;
    playState.moveCount = moves;
    playState.playTicks = ticks;
}

TEST_F(ScreenTickTest, TheClockRunsOnlyWhileTheBoardCanBePlayedInAWindowInPlay) {
    struct Case {
        const char* what;
        void (*set)(GameState&, PlayState&);
        bool runs;
    };
    const Case cases[] = {
        {"in play", [](GameState&, PlayState&) {}, true},
        {"window not in play", [](GameState&, PlayState& p) { p.windowInPlay = 0; }, false},
        {"solved", [](GameState& s, PlayState&) { s.solved = 1; }, false},
        {"turning", [](GameState& s, PlayState&) { s.spinState = 2; }, false},
        {"next puzzle being made", [](GameState& s, PlayState&) { s.newPuzzleBusy = 1; }, false},
        {"quitting", [](GameState& s, PlayState&) { s.quitRequested = 1; }, false},
        {"help card shown", [](GameState&, PlayState& p) { p.helpShown = 1; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        shuffleStep();
        playState.windowInPlay = 1;
        c.set(gameState, playState);
        playState.playTicks = 10;
        runTicks(250);
        EXPECT_EQ(playState.playTicks, c.runs ? 260 : 10);
    }
}

TEST_F(ScreenTickTest, TheClockReadsNoTimeUntilTheFirstMoveAndStandsStillForTheHelpCard) {
    PlayState& p = playState;
    moveGapTo(2, 2);
    p.windowInPlay = 1;
    runTicks(5 * kTicksPerSecond);
    EXPECT_EQ(clockText(p.playTicks), "0:00") << "five seconds looking at a fresh puzzle";

    inputState.keys[VK_RIGHT] = 1;
    runTicks(1);
    inputState.keys[VK_RIGHT] = 0;
    EXPECT_EQ(p.playTicks, 1) << "the first move starts the clock on its own tick";
    runTicks(2 * kTicksPerSecond - 1);
    EXPECT_EQ(clockText(p.playTicks), "0:02");

    toggleHelpCard(p);
    runTicks(10 * kTicksPerSecond);
    EXPECT_EQ(clockText(p.playTicks), "0:02") << "the help card is time out";
    toggleHelpCard(p);
    runTicks(kTicksPerSecond);
    EXPECT_EQ(clockText(p.playTicks), "0:03");

    // Undone back to no moves at all, the clock goes on: the puzzle is under way.
    inputState.keys[VK_BACK] = 1;
    runTicks(30);
    inputState.keys[VK_BACK] = 0;
    ASSERT_EQ(p.moveCount, 0);
    const int before = p.playTicks;
    runTicks(100);
    EXPECT_EQ(p.playTicks, before + 100);
}

TEST_F(ScreenTickTest, TheLastMoveStopsTheClockAndNotesThePuzzleOnce) {
    GameState& s = gameState;
    PlayState& p = playState;
    oneMoveFromWhole(41, 1000);
    inputState.keys[VK_LEFT] = 1;
    runTicks(1);
    inputState.keys[VK_LEFT] = 0;
    runTicks(30);
    ASSERT_EQ(s.solved, 1);
    EXPECT_EQ(p.finishPending, 1);
    EXPECT_EQ(p.finishMoves, 42);
    const int stoppedAt = p.playTicks;
    EXPECT_EQ(p.finishTicks, stoppedAt);
    // The sixteenth tile has begun to settle: the slide landed some ten ticks ago.
    EXPECT_GT(p.wholeTicks, 0);
    EXPECT_LT(p.wholeTicks, kSixteenthTileSettleTicks);

    p.finishPending = 0;  // taken by the records
    runTicks(500);
    EXPECT_EQ(p.finishPending, 0) << "a picture that stays whole is counted once";
    EXPECT_EQ(p.playTicks, stoppedAt);
    EXPECT_EQ(p.wholeTicks, kSixteenthTileSettleTicks);
}

// Moves and the clock stop at the most they hold; a move there still slides.
TEST_F(ScreenTickTest, MovesAndTheClockStopAtTheMostTheyHold) {
    GameState& s = gameState;
    PlayState& p = playState;
    oneMoveFromWhole(kMostMoves, kMostPlayTicks - 1);
    inputState.keys[VK_LEFT] = 1;
    runTicks(1);
    inputState.keys[VK_LEFT] = 0;
    EXPECT_EQ(s.sliding, 1);
    EXPECT_EQ(p.moveCount, kMostMoves);
    EXPECT_EQ(p.playTicks, kMostPlayTicks);
    runTicks(30);
    EXPECT_EQ(s.solved, 1);
    EXPECT_EQ(p.finishMoves, kMostMoves);
    EXPECT_EQ(p.finishTicks, kMostPlayTicks);
}

TEST_F(ScreenTickTest, TheHintGoesAfterAWhileOrAtTheFirstF1) {
    playState.hintTicks = kHintTicks;
    runTicks(kHintTicks - 1);
    EXPECT_GT(playState.hintTicks, 0);
    runTicks(1);
    EXPECT_EQ(playState.hintTicks, 0);

    playState.hintTicks = kHintTicks;
    toggleHelpCard(playState);
    EXPECT_EQ(playState.helpShown, 1);
    EXPECT_EQ(playState.hintTicks, 0);
    toggleHelpCard(playState);
    EXPECT_EQ(playState.helpShown, 0);
}

}  // namespace
