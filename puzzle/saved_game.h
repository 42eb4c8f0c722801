// The one saved game, "Quillmere.sav" in the working directory: 76 bytes of
// little-endian 16-bit fields, read once at start-up (before the tick runs)
// and written once at every orderly end (after the tick has stopped). Both
// run on the main thread.
#pragma once

#include <string>

constexpr const char* kSavedGameFile = "Quillmere.sav";
// Where a damaged or foreign saved game is kept, byte for byte, instead of
// being used; when that name is taken, the first free one of ".1", ".2", ...
// after it.
constexpr const char* kDamagedSavedGameFile = "Quillmere.sav.bad";
// The save is written here first and then renamed over the saved game, so
// that no crash or full disk ever leaves half a file behind.
constexpr const char* kSavedGameTemporaryFile = ".Quillmere.sav.tmp";
constexpr int kSavedGameBytes = 76;

// Resumes the saved puzzle on the picture it showed (picture 0 when that one
// is no longer found) and judges it silently; without a usable saved game,
// or when the extras want a fresh puzzle, a new puzzle starts. Needs the
// pictures scanned and the models created; must not be called with gameMutex
// held.
void loadSavedGame();
// Lands a gliding tile silently, then writes the board, the gap, the solved
// reference and the picture position; a link at the saved game is written
// through. A saved game that could not be read at start-up, or that the
// player made read-only, is not saved over: a line on standard error says so.
// A write that fails leaves the earlier saved game as it was and returns a
// sentence for the player saying why; empty otherwise. After a write the
// extras may keep their own beside it. A board of another size than 4 x 4 is
// never written into the file: the extras keep it (ExtrasHook::otherSizeSaved)
// and the file stays as it is. Must not be called with gameMutex held.
std::string saveGame();
