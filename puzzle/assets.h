// The pictures, the eighteen models and the succession of puzzles. Models and
// textures belong to the main thread and are never touched under gameMutex,
// so the tick never waits on file reads or GL.
#pragma once

#include <string>

#include "model/model.h"

// Random gap moves that shuffle every new puzzle.
constexpr int kShuffleSteps = 1000;
constexpr int kTileCount = 16;

// What the scene draws: the completion sign, the tray, and tile n for tile id n.
// Tray and tiles name their picture texture "game01.bmp" in their files; that
// name is replaced by the picture on show.
struct GameModels {
    MS3DModel signModel;
    MS3DModel trayModel;
    MS3DModel tileModels[kTileCount];
};

// The models made by the last createGameModels; they live until the process ends.
GameModels& gameModels();

// Finds the player's own pictures in pictures/ (made when missing), then
// data/Game00.bmp, data/Game01.bmp, ... up to the first missing number.
void scanPictures();
// The picture of this name (as pictureNames holds it) is the next one shown:
// by the first puzzle of a fresh start, else by the puzzle after the resumed one.
// Called before scanPictures.
void showPictureNext(std::string name);
// Reads the eighteen models and names picture 0 on the tray and the tiles.
// Loads no texture: there may be no GL context yet. A model that fails to load
// has been reported and stays as the reader left it.
void createGameModels();
// Makes the GL textures of every model, once the window's context exists.
void loadGameTextures();
// The next puzzle: the solved arrangement, the next picture on the tiles and
// the tray (read from disk once, shared by all of them), 1000 random gap moves. Takes
// gameMutex for the board only, so the caller must not hold it.
void startNewPuzzle();
// The picture part of a new puzzle for a board restored from the saved game.
void resumePuzzle();
