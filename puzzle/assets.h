// The pictures, the eighteen models and the succession of puzzles.
#pragma once

// Finds data/Game00.bmp, data/Game01.bmp, ... up to the first missing number.
void scanPictures();
void createGameModels();
void loadGameTextures();
// The next puzzle: the solved arrangement, the next picture, 1000 random gap
// moves. Takes gameMutex for the board and works on textures without it, so
// the caller must not hold it.
void startNewPuzzle();
// The picture part of a new puzzle for a board restored from the saved game.
void resumePuzzle();

// Random gap moves that shuffle every new puzzle.
constexpr int kShuffleSteps = 1000;
