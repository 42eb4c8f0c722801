// The puzzle's one process-wide record and the game's random numbers.
// Every field is 0 at program start. The tick thread and the main thread
// share it; both touch it only while holding gameMutex (game/shared_state.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>

// Pictures are data/Game00.bmp, data/Game01.bmp, ... up to this many.
constexpr int kMaxPictures = 99;

struct GameState {
    // Board and moves. Grids are indexed [x][y]: x the column from the left,
    // y the row from the top; -1 is an empty cell.
    std::int16_t board[4][4];
    std::int16_t solvedBoard[4][4];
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
    // Slides the player has made in this puzzle (arrow keys and clicks); an
    // undo takes one off. 0 at every new puzzle.
    std::int32_t moveCount;
    // Ticks left in which a second N turns to the next picture; while above 0
    // the screen asks for it.
    std::int32_t nextPictureAskTicks;
    // The player's slides in this puzzle, oldest first, each named by the
    // arrow key that makes it ('R', 'L', 'U', 'D'); an undo takes the last one
    // back. Emptied at every new puzzle and when the picture is whole.
    std::string undoHistory;
    // Latches like the arrow keys': one undo, one N per press.
    std::int16_t latchUndo, latchNextPicture;
    // A clicked cell in the gap's row or column: the tick slides the tiles
    // between it and the gap one after another until the gap gets there.
    std::int16_t clickPending;
    std::int16_t clickTargetX, clickTargetY;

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

    // Pictures. pictureNames[n] is "Game%02d.bmp" for n below pictureCount,
    // empty otherwise; filled once at start-up and only read afterwards.
    std::array<std::string, kMaxPictures> pictureNames;
    std::int16_t pictureCount;
    std::int16_t shownPicture;
    std::int16_t pictureIndex;
};

extern GameState gameState;

// The game's pseudo-random numbers, 0 to 32767: the same sequence for the same seed.
// Callers after start-up hold gameMutex, like every other user of the game state.
void seedRandom(std::uint32_t seed);
int nextRandom();
