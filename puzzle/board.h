// The board and its moves: arrow keys into slides, Escape into a quit request,
// Enter into the tray's spin; the shuffle step of a new puzzle; the solved check.
// All of it works on gameState; after start-up the caller holds gameMutex.
#pragma once

#include <cstdint>

// Screen point at which every tick holds the (hidden) pointer.
constexpr int kPointerHoldX = 320;
constexpr int kPointerHoldY = 240;

// Cells are this many world units apart in the board frame.
constexpr int kCellSize = 4;

// Where the gap moves in a shuffle step.
enum ShuffleDirection : std::int16_t {
    kGapLeft = 0,
    kGapRight = 1,
    kGapDown = 2,
    kGapUp = 3,
};

// Once per tick: holds the pointer, starts at most one slide, takes Escape and Enter.
void processInput();
// One random gap move that never undoes the one before it; no animation, no sound.
void shuffleStep();
// Judges the board against the solved arrangement; a voice cheers when it has just
// become solved.
void checkSolved();

// The solved arrangement (tile x + 4y in cell (x, y), the gap at (3, 3)) on the
// board and as the reference, with no slide running: the board part of a new puzzle.
void resetBoard();

// Where the pointer-hold request goes; the platform's own by default. Tests may
// point it elsewhere.
using PointerHoldFunction = void (*)(int x, int y);
void setPointerHoldFunction(PointerHoldFunction function);
