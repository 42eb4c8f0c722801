// The one saved game, "Quillmere.sav" in the working directory.
#pragma once

void loadSavedGame();
void saveGame();
