// The game's scene ready to draw in a real GL window (SDL's offscreen driver):
// the build's models on coded pictures 0 and 1, a new puzzle, the textures
// loaded, the tray still and fully faded in. Used by the scene's tests.
#pragma once

#include "game/display.h"
#include "puzzle/assets.h"
#include "puzzle/game_state.h"
#include "tests/game/offscreen_environment.h"
#include "tests/puzzle/game_folder.h"

namespace testing_game {

// False when the window could not be opened.
inline bool openCodedScene(const GameFolder& folder, int width, int height) {
    folder.writeCodedPictures(2);
    scanPictures();
    createGameModels();
    startNewPuzzle();
    if (!createRenderWindow("Quillmere", DisplayMode{width, height, 32, 60})) return false;
    loadGameTextures();
    GameState& s = gameState;
    s.swayAngleX = s.swayAngleY = 0.0f;
    s.spinAngle = 0.0f;
    s.fadeAlpha = 0.0f;
    return true;
}

}  // namespace testing_game
