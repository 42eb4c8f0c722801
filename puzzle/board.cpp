// Board and moves. The gap is the one cell holding -1, except while a tile
// glides: then its old cell and its landing cell both hold -1 and the tile
// lives only in gameState.slidingTile until the tick lands it.
#include "puzzle/board.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "puzzle/game_state.h"

namespace {

// The click's pan runs from 0 in the left column to 60 in the right one:
// 20 more per column on the design's board.
constexpr int kRightmostPan = 60;

bool inside(const BoardCell& cell) { return insideBoard(cell.x, cell.y); }

// A random number below `limit` from two of the game's 15-bit ones, every
// value equally likely: draws past the last whole multiple of `limit` are
// drawn again.
int randomBelow(int limit) {
    constexpr int kRange = 1 << 30;
    const int usable = kRange - kRange % limit;
    for (;;) {
        const int value = nextRandom() * 32768 + nextRandom();
        if (value < usable) return value % limit;
    }
}

}  // namespace

bool insideBoard(int x, int y) {
    const int size = boardSizeOf(gameState);
    return x >= 0 && x < size && y >= 0 && y < size;
}

SlideVerdict applySlide(GameState& s, const Slide& slide) {
    if (!inside(slide.from) || !inside(slide.to)) return SlideVerdict::OffTheBoard;
    if (s.sliding != 0) return SlideVerdict::TileGliding;
    if (slide.to.x != s.blankX || slide.to.y != s.blankY) return SlideVerdict::NotIntoTheGap;
    if (std::abs(slide.from.x - slide.to.x) + std::abs(slide.from.y - slide.to.y) != 1)
        return SlideVerdict::NotBesideTheGap;
    if (slide.tile < 0 || s.board[slide.from.x][slide.from.y] != slide.tile)
        return SlideVerdict::NotThatTile;

    s.slideTargetX = s.blankX;
    s.slideTargetY = s.blankY;
    s.slidingTile = slide.tile;
    s.board[slide.from.x][slide.from.y] = -1;
    s.blankX = static_cast<std::int16_t>(slide.from.x);
    s.blankY = static_cast<std::int16_t>(slide.from.y);
    const float cell = cellSizeOf(boardSizeOf(s));
    s.slidePosX = cell * static_cast<float>(slide.from.x);
    s.slidePosY = -cell * static_cast<float>(slide.from.y);
    s.slideEndX = cell * static_cast<float>(s.slideTargetX);
    s.slideEndY = -cell * static_cast<float>(s.slideTargetY);
    s.sliding = 1;
    return SlideVerdict::Started;
}

std::optional<Slide> slideIntoGap(const GameState& s, int dx, int dy) {
    const BoardCell from{s.blankX + dx, s.blankY + dy};
    if (!inside(from)) return std::nullopt;
    return Slide{s.board[from.x][from.y], from, BoardCell{s.blankX, s.blankY}};
}

Landing landSlide(GameState& s) {
    Landing landing;
    s.board[s.slideTargetX][s.slideTargetY] = s.slidingTile;
    landing.clickPan =
        static_cast<std::int16_t>(kRightmostPan * s.slideTargetX / (boardSizeOf(s) - 1));
    s.sliding = 0;
    landing.justSolved = checkSolved();
    return landing;
}

void landSlideSilently(GameState& s) {
    if (s.sliding != 1) return;
    s.board[s.slideTargetX][s.slideTargetY] = s.slidingTile;
    s.sliding = 0;
}

void shuffleStep() {
    GameState& s = gameState;
    const int kLast = boardSizeOf(s) - 1;
    using enum ShuffleDirection;
    // The allowed directions in id order; the reverse of the previous step is barred.
    ShuffleDirection allowed[4];
    int count = 0;
    const auto last = static_cast<ShuffleDirection>(s.lastShuffleDir);
    if (s.blankX > 0 && last != GapRight) allowed[count++] = GapLeft;
    if (s.blankX < kLast && last != GapLeft) allowed[count++] = GapRight;
    if (s.blankY < kLast && last != GapUp) allowed[count++] = GapDown;
    if (s.blankY > 0 && last != GapDown) allowed[count++] = GapUp;

    const ShuffleDirection direction = allowed[nextRandom() * count / 32768];
    s.lastShuffleDir = static_cast<std::int16_t>(direction);

    // Where the gap goes, by direction id: left, right, down, up.
    constexpr int kGapDx[] = {-1, 1, 0, 0};
    constexpr int kGapDy[] = {0, 0, 1, -1};
    const int toX = s.blankX + kGapDx[static_cast<int>(direction)];
    const int toY = s.blankY + kGapDy[static_cast<int>(direction)];
    s.board[s.blankX][s.blankY] = s.board[toX][toY];
    s.board[toX][toY] = -1;
    s.blankX = static_cast<std::int16_t>(toX);
    s.blankY = static_cast<std::int16_t>(toY);
}

bool checkSolved() {
    GameState& s = gameState;
    for (int x = 0; x < boardSizeOf(s); ++x) {
        for (int y = 0; y < boardSizeOf(s); ++y) {
            if (s.board[x][y] != s.solvedBoard[x][y]) {
                s.solved = 0;
                return false;
            }
        }
    }
    // A voice only when the picture has just become whole, not while it stays so.
    const bool justSolved = s.solved == 0;
    s.solved = 1;
    return justSolved;
}

void resetBoard() {
    GameState& s = gameState;
    const int size = boardSizeOf(s);
    const int last = size - 1;
    s.solved = 0;
    s.lastShuffleDir = -1;
    std::fill(std::begin(s.board.cells), std::end(s.board.cells), std::int16_t{-1});
    for (int x = 0; x < size; ++x) {
        for (int y = 0; y < size; ++y) s.board[x][y] = static_cast<std::int16_t>(x + size * y);
    }
    s.board[last][last] = -1;
    s.blankX = s.blankY = static_cast<std::int16_t>(last);
    s.slideTargetX = s.slideTargetY = static_cast<std::int16_t>(last);
    s.solvedBoard = s.board;
    s.sliding = 0;
}

void shuffleWholeBoard() {
    GameState& s = gameState;
    const int size = boardSizeOf(s);
    const int tiles = size * size - 1;
    std::int16_t order[kMaxCellCount];
    bool solved = true;
    while (solved) {
        for (int i = 0; i < tiles; ++i) order[i] = static_cast<std::int16_t>(i);
        for (int i = tiles - 1; i > 0; --i) std::swap(order[i], order[randomBelow(i + 1)]);
        // With the gap in its own corner the board can be solved exactly when
        // the tiles stand in an even permutation. Swapping the first two
        // turns each odd one into a different even one, so every solvable
        // arrangement stays equally likely.
        int inversions = 0;
        for (int i = 0; i < tiles; ++i) {
            for (int j = i + 1; j < tiles; ++j) inversions += order[i] > order[j] ? 1 : 0;
        }
        if (inversions % 2 != 0) std::swap(order[0], order[1]);
        solved = true;
        for (int i = 0; i < tiles && solved; ++i) solved = order[i] == i;
    }
    for (int i = 0; i < tiles; ++i) s.board[i % size][i / size] = order[i];
}

void shuffleNewPuzzle() {
    if (boardSizeOf(gameState) != kBoardSize) {
        shuffleWholeBoard();
        return;
    }
    for (int step = 0; step < kShuffleSteps; ++step) shuffleStep();
}
