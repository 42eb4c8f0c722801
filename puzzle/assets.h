// The pictures, the eighteen models and the succession of puzzles. Models and
// textures belong to the main thread and are never touched under gameMutex,
// so the tick never waits on file reads or GL. The extras may put pictures
// before the built-in ones and choose the next (extras_hook.h).
#pragma once

#include <memory>
#include <string>

#include "model/model.h"
#include "puzzle/slide.h"

constexpr int kTileCount = kCellCount;

// What the scene draws: the completion sign, the tray, and tile n for tile id n.
// Tray and tiles name their picture texture "game01.bmp" in their files; that
// name is replaced by the picture on show.
struct GameModels {
    MS3DModel signModel;
    MS3DModel trayModel;
    MS3DModel tileModels[kTileCount];
    // The tiles of the other board sizes, size x size of them, indexed by
    // size: read from data/Block<size>x<size>_NN.ms3d when a puzzle of that
    // size first starts, empty until then.
    std::unique_ptr<MS3DModel[]> sizedTileModels[kMaxBoardSize + 1];
};

// The tile models of a size x size board in tile id order: the sixteen for
// the design's board; nothing for a size not read yet.
MS3DModel* tileModelsOf(GameModels& models, int size);
// The file of tile `tile` of a size x size board, such as data/Block05.ms3d
// or data/Block3x3_08.ms3d.
std::string tileModelPath(int size, int tile);

// The models made by the last createGameModels; they live until the process ends.
GameModels& gameModels();

// Finds the pictures: any the extras put first, then data/Game00.bmp,
// data/Game01.bmp, ... up to the first missing number.
void scanPictures();
// Reads the eighteen models and names picture 0 on the tray and the tiles.
// Loads no texture: there may be no GL context yet. A model that fails to load
// has been reported and stays as the reader left it.
void createGameModels();
// Begins reading the files the models' textures come from (the first
// puzzle's picture among them), so that loadGameTextures need not wait for them.
void readGameTexturesAhead();
// Makes the GL textures of every model, once the window's context exists.
void loadGameTextures();
// At a puzzle change, before startNewPuzzle, called until it is true (the
// screen is black meanwhile): whether the next picture can go on the tiles.
bool nextPuzzlePictureReady();
// The next puzzle: the solved arrangement, the next picture on the tiles and
// the tray (read from disk once, shared by all of them), 1000 random gap moves.
// Takes gameMutex for the board only, so the caller must not hold it.
void startNewPuzzle();
// The picture part of a new puzzle for a board restored from the saved game.
void resumePuzzle();
// Puts picture `number` on the tiles of every size read and the tray as the one on show; the
// next puzzle takes the one after it. Main thread, gameMutex not held.
void showPicture(int number);
