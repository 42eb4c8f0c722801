// The puzzle's one process-wide record and the game's random numbers.
// Every field is 0 at program start, but the board's size (the grids'
// side), which is the design's 4 until the player chooses another. The tick thread and the main
// thread share it; both touch it only while holding gameMutex (shared_state.h). It holds the game's
// own fields only: what the extras keep lives in their own record (play/play_state.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "puzzle/slide.h"

// The built-in pictures are data/Game00.bmp, data/Game01.bmp, ... up to this many.
constexpr int kMaxPictures = 99;

struct GameState {
    // Board and moves. Grids are indexed [x][y]: x the column from the left,
    // y the row from the top; -1 is an empty cell. Both grids have the
    // board's size as their side (setBoardSize).
    BoardGrid board;
    BoardGrid solvedBoard;
    std::int16_t blankX, blankY;
    std::int16_t sliding;
    std::int16_t slidingTile;
    std::int16_t slideTargetX, slideTargetY;
    float slidePosX, slidePosY;
    float slideEndX, slideEndY;
    std::int16_t latchRight, latchLeft, latchUp, latchDown;
    std::int16_t lastShuffleDir;
    std::int16_t solved;
    std::int16_t quitRequested;

    // Tick and animation.
    std::int16_t tickStep;
    std::int16_t spinState;
    float spinAngle;
    float swayPhaseX, swayPhaseY;
    float swayAngleX, swayAngleY;
    float fadeAlpha;
    std::int16_t fadingIn, fadingOut, fadeOutDone;
    std::int16_t newPuzzleRequested;
    std::int16_t newPuzzleBusy;

    // Where the tray stands in the scene.
    float trayOffsetX, trayOffsetY;

    // Pictures, pictureCount of them: the built-in ones ("Game%02d.bmp"),
    // after any the extras put before them (the player's own,
    // "pictures/<file>", which may change at a puzzle change). Written on the
    // main thread.
    std::vector<std::string> pictureNames;
    std::int16_t pictureCount;
    std::int16_t shownPicture;
    std::int16_t pictureIndex;
};

extern GameState gameState;

// The board's size: cells a side, 3 to 6.
inline int boardSizeOf(const GameState& s) { return s.board.side; }
// Gives both grids the side `size`; the caller then sets up the board (resetBoard).
void setBoardSize(GameState& s, int size);

// The name of picture `number`, empty when there is no such picture.
std::string pictureName(const GameState& s, int number);
// The number of the picture of this name (as pictureNames holds it); -1 when none.
int pictureNumber(const GameState& s, const std::string& name);

// The game's pseudo-random numbers, 0 to 32767: the same sequence for the same seed.
// Callers after start-up hold gameMutex, like every other user of the game state.
void seedRandom(std::uint32_t seed);
int nextRandom();
