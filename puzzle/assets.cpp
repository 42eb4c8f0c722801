// Pictures and puzzles. Model and texture work happens on the main thread
// and never under gameMutex, so the tick never waits on file reads or GL.
#include "puzzle/assets.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

#include "game/shared_state.h"
#include "puzzle/board.h"
#include "puzzle/game_state.h"

namespace {

// Puts picture `to` on the tiles and the tray in place of picture `from`.
// Stand-in until the models exist: the tiles keep what they carry.
void swapPictureTextures(int /*from*/, int /*to*/) {}

// The picture after the one now shown becomes the next puzzle's, wrapping.
void advancePictures(GameState& s) {
    s.shownPicture = s.pictureIndex;
    s.pictureIndex = static_cast<std::int16_t>(s.pictureIndex + 1);
    if (s.pictureIndex >= s.pictureCount) s.pictureIndex = 0;
}

}  // namespace

void scanPictures() {
    GameState& s = gameState;
    s.pictureCount = 0;
    s.shownPicture = 0;
    s.pictureIndex = 0;
    for (auto& name : s.pictureNames) name.clear();
    // Pictures are numbered from 00 without gaps: the first missing number ends
    // the list. A FIFO, a device or a folder of that name counts as missing.
    for (int n = 0; n < kMaxPictures; ++n) {
        char path[32];
        std::snprintf(path, sizeof path, "data/Game%02d.bmp", n);
        struct stat status {};
        if (::stat(path, &status) != 0 || !S_ISREG(status.st_mode) || ::access(path, R_OK) != 0)
            break;
        char name[32];
        std::snprintf(name, sizeof name, "Game%02d.bmp", n);
        s.pictureNames[n] = name;
        ++s.pictureCount;
    }
}

// Stand-in until the models are read: the sign, the tray and the sixteen tiles come later.
void createGameModels() {}

// Stand-in until the models are read: their textures are loaded with them later.
void loadGameTextures() {}

void startNewPuzzle() {
    int from = 0;
    int to = 0;
    {
        std::lock_guard lock(gameMutex);
        GameState& s = gameState;
        resetBoard();
        from = s.shownPicture;
        to = s.pictureIndex;
        advancePictures(s);
        for (int step = 0; step < kShuffleSteps; ++step) shuffleStep();
        s.newPuzzleRequested = 0;
    }
    swapPictureTextures(from, to);
}

void resumePuzzle() {
    int from = 0;
    int to = 0;
    {
        std::lock_guard lock(gameMutex);
        GameState& s = gameState;
        s.solved = 0;
        s.lastShuffleDir = -1;
        s.sliding = 0;
        from = s.shownPicture;
        to = s.pictureIndex;
        advancePictures(s);
        s.newPuzzleRequested = 0;
    }
    swapPictureTextures(from, to);
}
