// Pictures and puzzles. The board part of a puzzle runs under gameMutex; the
// texture part, which reads the picture from disk once for all the models that
// show it, runs without it, on the main thread that owns the GL context.
#include "puzzle/assets.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

#include "model/texture.h"
#include "platform/regular_file.h"
#include "puzzle/board.h"
#include "puzzle/extras_hook.h"
#include "puzzle/game_state.h"
#include "puzzle/shared_state.h"

namespace {

// The name the tray and tile model files give their picture texture.
constexpr const char* kPictureTextureName = "game01.bmp";
// The tray's name for the first built-in picture: the tiles' name in other
// case, which counts as the same picture since texture names compare
// without regard to case.
constexpr const char* kTrayFirstPictureName = "game00.bmp";

std::unique_ptr<GameModels>& modelsSlot() {
    static std::unique_ptr<GameModels> models = std::make_unique<GameModels>();
    return models;
}

struct PictureState {
    // The picture name the tray and tiles carry now.
    std::string onModels;
    // How many of the pictures found by the last scan came before the built-in ones.
    std::size_t beforeBuiltIn = 0;
};

PictureState& pictures() {
    static PictureState state;
    return state;
}

// Puts the next picture on a model. The first model to name it reads it; the
// others share its texture, and the old picture's texture goes with the last
// model that lets go of it.
void changePicture(Model& model, const std::string& from, const std::string& to) {
    model.renameTexture(from.c_str(), to.c_str());
    model.releaseTextures();
    model.reloadTextures();
}

// Reads the tiles of a board size the first time a puzzle of that size
// starts, naming the picture the others carry.
void readSizedTiles(GameModels& models, int size, const std::string& onModels) {
    if (size == kBoardSize || !isBoardSize(size) || models.sizedTileModels[size]) return;
    auto tiles = std::make_unique<MS3DModel[]>(static_cast<std::size_t>(size * size));
    for (int n = 0; n < size * size; ++n) {
        tiles[n].load(tileModelPath(size, n).c_str());
        tiles[n].renameTexture(kPictureTextureName, onModels.c_str());
    }
    models.sizedTileModels[size] = std::move(tiles);
}

// The 16 tiles in tile id order, then the tray, then the tiles of the other
// sizes read so far, get picture `number`.
void putPictureOnModels(int number) {
    std::string to;
    int size = kBoardSize;
    {
        std::lock_guard lock(gameMutex);
        gameState.pictureIndex = static_cast<std::int16_t>(number);
        to = pictureName(gameState, number);
        size = boardSizeOf(gameState);
    }
    std::string& onModels = pictures().onModels;
    GameModels& models = gameModels();
    readSizedTiles(models, size, onModels);
    for (MS3DModel& tile : models.tileModels) changePicture(tile, onModels, to);
    changePicture(models.trayModel, onModels, to);
    for (int other = kMinBoardSize; other <= kMaxBoardSize; ++other) {
        MS3DModel* tiles = other == kBoardSize ? nullptr : models.sizedTileModels[other].get();
        for (int n = 0; tiles && n < other * other; ++n) changePicture(tiles[n], onModels, to);
    }
    onModels = to;
}

// The picture just put on the models is the one shown; the next puzzle takes
// the one after it, wrapping after the last picture found.
void advancePictures(GameState& s) {
    s.shownPicture = s.pictureIndex;
    s.pictureIndex = static_cast<std::int16_t>(s.pictureIndex + 1);
    if (s.pictureIndex >= s.pictureCount) s.pictureIndex = 0;
}

// The picture part of a new or resumed puzzle: the one at pictureIndex, or
// the one the extras choose (the picture on show when they choose none).
void putNextPicture() {
    const ExtrasHook& extras = installedExtras();
    int number = -1;
    if (extras.choosePicture) number = extras.choosePicture();
    if (!extras.choosePicture || number < 0) {
        std::lock_guard lock(gameMutex);
        number = extras.choosePicture ? gameState.shownPicture : gameState.pictureIndex;
    }
    putPictureOnModels(number);
}

}  // namespace

GameModels& gameModels() { return *modelsSlot(); }

MS3DModel* tileModelsOf(GameModels& models, int size) {
    if (size == kBoardSize) return models.tileModels;
    if (!isBoardSize(size)) return nullptr;
    return models.sizedTileModels[size].get();
}

std::string tileModelPath(int size, int tile) {
    char path[40];
    if (size == kBoardSize) {
        std::snprintf(path, sizeof path, "data/Block%02d.ms3d", tile);
    } else {
        std::snprintf(path, sizeof path, "data/Block%dx%d_%02d.ms3d", size, size, tile);
    }
    return path;
}

void scanPictures() {
    const ExtrasHook& extras = installedExtras();
    std::vector<std::string> names;
    if (extras.picturesBeforeBuiltIn) names = extras.picturesBeforeBuiltIn();
    pictures().beforeBuiltIn = names.size();
    std::lock_guard lock(gameMutex);
    GameState& s = gameState;
    s.pictureNames = std::move(names);
    s.pictureCount = static_cast<std::int16_t>(s.pictureNames.size());
    s.shownPicture = 0;
    s.pictureIndex = 0;
    // The built-in pictures are numbered from 00 without gaps: the first
    // missing number ends the list. A FIFO, a device or a folder of that name
    // counts as missing.
    for (int n = 0; n < kMaxPictures; ++n) {
        char path[32];
        std::snprintf(path, sizeof path, "data/Game%02d.bmp", n);
        if (!platform::isReadableFile(path)) break;
        char name[32];
        std::snprintf(name, sizeof name, "Game%02d.bmp", n);
        s.pictureNames.push_back(name);
        ++s.pictureCount;
    }
}

void createGameModels() {
    std::string firstPicture;
    {
        std::lock_guard lock(gameMutex);
        firstPicture = pictureName(gameState, 0);
    }
    modelsSlot() = std::make_unique<GameModels>();
    GameModels& models = gameModels();
    models.signModel.load("data/YourDone.ms3d");
    models.trayModel.load("data/Tray.ms3d");
    // A picture the extras put first is named on the tray as it is.
    models.trayModel.renameTexture(kPictureTextureName, pictures().beforeBuiltIn > 0
                                                            ? firstPicture.c_str()
                                                            : kTrayFirstPictureName);
    for (int n = 0; n < kTileCount; ++n) {
        models.tileModels[n].load(tileModelPath(kBoardSize, n).c_str());
        models.tileModels[n].renameTexture(kPictureTextureName, firstPicture.c_str());
    }
    pictures().onModels = firstPicture;
}

void readGameTexturesAhead() {
    GameModels& models = gameModels();
    models.signModel.readTexturesAhead();
    models.trayModel.readTexturesAhead();
    // Every tile names the same picture.
    models.tileModels[0].readTexturesAhead();
}

void loadGameTextures() {
    const ExtrasHook& extras = installedExtras();
    if (extras.windowReady) extras.windowReady();
    GameModels& models = gameModels();
    models.signModel.reloadTextures();
    models.trayModel.reloadTextures();
    for (MS3DModel& tile : models.tileModels) tile.reloadTextures();
    for (int size = kMinBoardSize; size <= kMaxBoardSize; ++size) {
        MS3DModel* tiles = size == kBoardSize ? nullptr : models.sizedTileModels[size].get();
        for (int n = 0; tiles && n < size * size; ++n) tiles[n].reloadTextures();
    }
    // A picture read ahead for a first puzzle that changed meanwhile goes.
    dropPicturesAhead();
}

bool nextPuzzlePictureReady() {
    const ExtrasHook& extras = installedExtras();
    return !extras.nextPictureReady || extras.nextPictureReady();
}

void startNewPuzzle() {
    const ExtrasHook& extras = installedExtras();
    putNextPicture();
    {
        std::lock_guard lock(gameMutex);
        GameState& s = gameState;
        resetBoard();
        advancePictures(s);
        shuffleNewPuzzle();
        if (extras.puzzleBegan) extras.puzzleBegan(s, PuzzleStart::Fresh);
        s.newPuzzleRequested = 0;
    }
    if (extras.puzzleShown) extras.puzzleShown();
}

void resumePuzzle() {
    const ExtrasHook& extras = installedExtras();
    putNextPicture();
    {
        std::lock_guard lock(gameMutex);
        GameState& s = gameState;
        s.solved = 0;
        s.lastShuffleDir = -1;
        s.sliding = 0;
        advancePictures(s);
        if (extras.puzzleBegan) extras.puzzleBegan(s, PuzzleStart::Resumed);
        s.newPuzzleRequested = 0;
    }
    if (extras.puzzleShown) extras.puzzleShown();
}

void showPicture(int number) {
    putPictureOnModels(number);
    std::lock_guard lock(gameMutex);
    advancePictures(gameState);
}
