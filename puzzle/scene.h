// One frame of the game, drawn on the main thread. The frame copies what it
// draws into a snapshot under gameMutex and draws from the copy without it;
// the tick never waits on GL. The extras draw theirs through the hook
// (extras_hook.h): in the board frame, and over the scene.
#pragma once

#include <cstdint>

#include "puzzle/slide.h"

// What a frame draws, taken in one piece so it never mixes two ticks.
struct FrameSnapshot {
    std::int16_t boardSize;
    BoardGrid board;
    std::int16_t sliding;
    std::int16_t slidingTile;
    float slidePosX, slidePosY;
    std::int16_t solved;
    float spinAngle;
    float swayAngleX, swayAngleY;
    float fadeAlpha;
    float trayOffsetX, trayOffsetY;
    std::int16_t newPuzzleRequested;
};

// Copies the drawn fields of gameState under gameMutex; the extras copy
// theirs at the same moment.
FrameSnapshot takeFrameSnapshot();

// The new-puzzle hand-shake, once the tick has asked for the next puzzle at the
// half turn: newPuzzleBusy holds the spin while startNewPuzzle runs, then the
// new picture fades in. Main thread; the caller must not hold gameMutex.
void startRequestedPuzzle();

// Draws one frame from a snapshot, then starts the next puzzle when the tick
// has asked for one. Main thread; the caller must not hold gameMutex.
void renderScene();
// Darkens the frame drawn so far: every pixel times 1 - alpha.
void drawFade(float alpha);
