// The game's scene opened for a benchmark as the game starts it, in a
// 1024 x 768 window through SDL's offscreen driver (offscreen_bench.h).
#pragma once

#include <cstdio>
#include <filesystem>

#include "game/display.h"
#include "play/extras.h"
#include "puzzle/assets.h"
#include "puzzle/game_state.h"
#include "puzzle/tick.h"

// In `folder`, made current, with the build's data linked in: the extras,
// the pictures, the models and a first puzzle, then the window; the textures
// are left to the caller. False, said on standard error, when no GL context opens.
inline bool openBenchScene(const std::filesystem::path& folder) {
    std::filesystem::create_directory_symlink(QUILLMERE_RUN_DATA, folder / "data");
    std::filesystem::current_path(folder);
    seedRandom(1);
    installPlayExtras();
    scanPictures();
    initTickState();
    createGameModels();
    startNewPuzzle();
    if (!createRenderWindow("Quillmere", DisplayMode{1024, 768, 32, 60})) {
        std::fprintf(stderr, "no GL context\n");
        return false;
    }
    return true;
}
