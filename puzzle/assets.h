// The pictures, the eighteen models and the succession of puzzles.
#pragma once

void scanPictures();
void createGameModels();
void loadGameTextures();
void startNewPuzzle();
void resumePuzzle();
