#include "puzzle/saved_game.h"

#include "puzzle/assets.h"

// Stand-in until the saved game is read back: every start begins a new puzzle.
void loadSavedGame() { startNewPuzzle(); }

// Stand-in until the saved game is written.
void saveGame() {}
