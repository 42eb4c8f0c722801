// Boards of 3 x 3 to 6 x 6: every new puzzle can be solved and is not solved
// yet, the other sizes' shuffle reaches every cell evenly, a glide takes as
// long at every size, and the click's pan spans the board at every size.
#include <map>

#include "puzzle_fixture.h"

namespace {

using BoardSizesTest = PuzzleTest;

constexpr int kSizes[] = {3, 4, 5, 6};

// Tiles 0 to size * size - 2 once each and one gap, at the stored gap.
void expectWholeBoard(const GameState& s) {
    const int size = boardSizeOf(s);
    std::map<int, int> seen;
    for (int x = 0; x < size; ++x) {
        for (int y = 0; y < size; ++y) {
            ++seen[s.board[x][y]];
            ASSERT_EQ(s.board[x][y] == -1, x == s.blankX && y == s.blankY);
        }
    }
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(size * size));
    for (const auto& [tile, count] : seen) {
        ASSERT_EQ(count, 1) << "tile " << tile;
        ASSERT_GE(tile, -1);
        ASSERT_LT(tile, size * size - 1);
    }
}

// A slide swaps the gap with a neighbour: it turns the oddness of the order
// (the gap counted as the last tile, cells read row by row) and moves the gap
// one cell. So a board can be solved exactly when its order's oddness matches
// the oddness of the gap's distance from the last cell.
bool solvable(const GameState& s) {
    const int size = boardSizeOf(s);
    std::vector<int> values;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x)
            values.push_back(s.board[x][y] < 0 ? size * size - 1 : s.board[x][y]);
    }
    int outOfOrder = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        for (std::size_t j = i + 1; j < values.size(); ++j) outOfOrder += values[i] > values[j];
    }
    const int gapDistance = 2 * (size - 1) - s.blankX - s.blankY;
    return outOfOrder % 2 == gapDistance % 2;
}

TEST_F(BoardSizesTest, EveryNewPuzzleCanBeSolvedAndIsNotSolvedAtEverySize) {
    for (int size : kSizes) {
        SCOPED_TRACE(testing::Message() << size << " x " << size);
        seedRandom(static_cast<std::uint32_t>(size) * 7919u);
        for (int puzzle = 0; puzzle < 400; ++puzzle) {
            setBoardSize(gameState, static_cast<std::int16_t>(size));
            resetBoard();
            shuffleNewPuzzle();
            const GameState& s = gameState;
            expectWholeBoard(s);
            ASSERT_TRUE(solvable(s)) << "puzzle " << puzzle;
            // checkSolved compares with the reference the same reset made.
            ASSERT_FALSE(checkSolved()) << "puzzle " << puzzle;
            ASSERT_EQ(s.solved, 0);
            if (size != kBoardSize) {
                ASSERT_EQ(s.blankX, size - 1);
                ASSERT_EQ(s.blankY, size - 1);
            }
        }
    }
}

TEST_F(BoardSizesTest, TheOtherSizesShuffleSpreadsEveryTileOverEveryCell) {
    // 3 x 3: tile 0 in each of the eight tile cells about equally often.
    setBoardSize(gameState, 3);
    constexpr int kPuzzles = 8000;
    int inCell[9] = {};
    for (int puzzle = 0; puzzle < kPuzzles; ++puzzle) {
        resetBoard();
        shuffleWholeBoard();
        for (int cell = 0; cell < 9; ++cell) {
            if (gameState.board[cell % 3][cell / 3] == 0) ++inCell[cell];
        }
    }
    EXPECT_EQ(inCell[8], 0) << "the gap stays in the last cell";
    for (int cell = 0; cell < 8; ++cell) {
        EXPECT_NEAR(inCell[cell], kPuzzles / 8, kPuzzles / 8 / 5) << "cell " << cell;
    }
}

TEST_F(BoardSizesTest, TheDesignsBoardKeepsTheDesignsShuffle) {
    // The same seed gives the same board as a thousand gap moves from the solved one.
    seedRandom(42);
    resetBoard();
    shuffleNewPuzzle();
    const GameState shuffled = gameState;
    seedRandom(42);
    resetBoard();
    for (int step = 0; step < kShuffleSteps; ++step) shuffleStep();
    EXPECT_TRUE(std::equal(&shuffled.board[0][0], &shuffled.board[0][0] + kMaxCellCount,
                           &gameState.board[0][0]));
    EXPECT_EQ(shuffled.lastShuffleDir, gameState.lastShuffleDir);
}

// Counts the ticks from a slide's start to its landing, and the click's pan.
struct GlideResult {
    int ticks = 0;
    int pan = -1;
};
GlideResult glide(const Slide& slide) {
    EXPECT_EQ(applySlide(gameState, slide), SlideVerdict::Started);
    GlideResult result;
    while (gameState.sliding == 1 && result.ticks < 1000) {
        gameTick();
        ++result.ticks;
    }
    return result;
}

TEST_F(BoardSizesTest, AGlideTakesAsLongAndThePanSpansTheBoardAtEverySize) {
    for (int size : kSizes) {
        SCOPED_TRACE(testing::Message() << size << " x " << size);
        SetUp();
        setBoardSize(gameState, static_cast<std::int16_t>(size));
        resetBoard();
        const int last = size - 1;
        // Into the last cell from its left: the rightmost pan.
        audio.calls.clear();
        const Slide fromLeft{gameState.board[last - 1][last], {last - 1, last}, {last, last}};
        const GlideResult right = glide(fromLeft);
        EXPECT_GE(right.ticks, 20);
        EXPECT_LE(right.ticks, 21);
        ASSERT_EQ(audio.plays().size(), 1u);
        EXPECT_EQ(audio.plays()[0].pan, 60);
        // Back along the bottom row to the first column: the leftmost pan.
        for (int x = last - 2; x >= 0; --x) {
            audio.calls.clear();
            const Slide left{gameState.board[x][last], {x, last}, {x + 1, last}};
            const GlideResult step = glide(left);
            EXPECT_GE(step.ticks, 20);
            EXPECT_LE(step.ticks, 21);
            ASSERT_EQ(audio.plays().size(), 1u);
            EXPECT_EQ(audio.plays()[0].pan, 60 * (x + 1) / last);
        }
        // Down the first column: the gap climbs, tiles land in column 0 at pan 0.
        audio.calls.clear();
        const std::int16_t tile = gameState.board[0][last - 1];
        const GlideResult column = glide(Slide{tile, {0, last - 1}, {0, last}});
        EXPECT_GE(column.ticks, 20);
        EXPECT_LE(column.ticks, 21);
        EXPECT_EQ(audio.plays()[0].pan, 0);
        EXPECT_EQ(gameState.board[0][last], tile);
        EXPECT_EQ(gameState.blankY, last - 1);
    }
}

TEST_F(BoardSizesTest, SlidesOffTheChosenBoardAreRefused) {
    setBoardSize(gameState, 3);
    resetBoard();
    // The gap at (2, 2): (3, 2) lies on the design's board but not on this one.
    EXPECT_EQ(applySlide(gameState, Slide{-1, {3, 2}, {2, 2}}), SlideVerdict::OffTheBoard);
    EXPECT_FALSE(slideIntoGap(gameState, 1, 0).has_value());
    EXPECT_TRUE(slideIntoGap(gameState, -1, 0).has_value());
}

}  // namespace
