#include "puzzle/scene.h"

#include <GL/gl.h>

#include <mutex>

#include "game/shared_state.h"
#include "platform/platform.h"
#include "puzzle/assets.h"
#include "puzzle/game_state.h"

FrameSnapshot takeFrameSnapshot() {
    std::lock_guard lock(gameMutex);
    const GameState& s = gameState;
    FrameSnapshot frame{};
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 4; ++y) frame.board[x][y] = s.board[x][y];
    }
    frame.sliding = s.sliding;
    frame.slidingTile = s.slidingTile;
    frame.slidePosX = s.slidePosX;
    frame.slidePosY = s.slidePosY;
    frame.solved = s.solved;
    frame.spinAngle = s.spinAngle;
    frame.swayAngleX = s.swayAngleX;
    frame.swayAngleY = s.swayAngleY;
    frame.fadeAlpha = s.fadeAlpha;
    frame.trayOffsetX = s.trayOffsetX;
    frame.trayOffsetY = s.trayOffsetY;
    frame.newPuzzleRequested = s.newPuzzleRequested;
    return frame;
}

void startRequestedPuzzle() {
    {
        std::lock_guard lock(gameMutex);
        gameState.newPuzzleBusy = 1;
    }
    startNewPuzzle();  // takes the lock for the board, works on textures without it
    std::lock_guard lock(gameMutex);
    gameState.newPuzzleBusy = 0;
    gameState.fadingIn = 1;
}

// Stand-in until the scene is drawn: a black frame and the puzzle change.
void renderScene() {
    const FrameSnapshot frame = takeFrameSnapshot();
    if (platform::glContextCurrent()) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    if (frame.newPuzzleRequested == 1) startRequestedPuzzle();
}
