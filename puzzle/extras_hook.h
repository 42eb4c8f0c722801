// The one door through which the game's extras (undo, clicks, another
// picture at will, restart, the screen's text, records, the player's own
// pictures: play/) take their turn in the game's own code. They install this
// small table once at start-up, before the tick starts; every entry may be
// left empty, and with nothing installed the game runs as designed, alone.
// The game's files include this header and nothing of the extras.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct GameState;
struct Slide;
struct Landing;

// How a puzzle begins: freshly shuffled, or resumed from the saved game.
enum class PuzzleStart { Fresh, Resumed };

// What the extras make of a usable saved game found at start-up.
struct SavedGameChoice {
    // A fresh puzzle instead of the saved one (a picture was asked for).
    bool freshPuzzle = false;
    // The saved puzzle's picture by name, when the extras kept it; else the
    // saved game's own picture number counts.
    std::optional<std::string> pictureName;
};

struct ExtrasHook {
    // --- The tick: on the timer thread, with gameMutex held. ---
    // An arrow key's slide has just started (the player made it).
    void (*playerSlid)(GameState&, const Slide&) = nullptr;
    // The input step, after the arrow keys and before Escape and Enter: the
    // extras' keys, and their slides through the same door (board.h).
    void (*inputTurn)(GameState&) = nullptr;
    // A tile has landed and the board has been judged.
    void (*slideLanded)(GameState&, const Landing&) = nullptr;
    // After the input step, before the fades.
    void (*tickTurn)(GameState&) = nullptr;
    // The turn has reached its half: true when the extras take it themselves
    // (a restart puts the board back), so that no new puzzle is asked for.
    bool (*halfTurnTaken)(GameState&) = nullptr;

    // --- Puzzles: with gameMutex held. ---
    // A puzzle begins: a fresh one once shuffled, or the saved one resumed.
    void (*puzzleBegan)(GameState&, PuzzleStart) = nullptr;

    // --- Pictures: on the main thread, gameMutex not held. ---
    // At every scan: the names of the pictures that come before the built-in ones.
    std::vector<std::string> (*picturesBeforeBuiltIn)() = nullptr;
    // The number of the picture the next puzzle (or the resumed one) shows;
    // -1 keeps the picture on show. Without it: gameState.pictureIndex.
    int (*choosePicture)() = nullptr;
    // At a puzzle change, asked until true: whether the next picture can go on.
    bool (*nextPictureReady)() = nullptr;
    // The window's context exists and the textures are about to be made.
    void (*windowReady)() = nullptr;
    // A puzzle's picture is on the models and its board in place.
    void (*puzzleShown)() = nullptr;
    // At a puzzle change, once its picture may go on: true when the extras
    // have set up the next puzzle themselves (a board of another size).
    bool (*puzzleChangeTaken)() = nullptr;

    // --- The saved game: on the main thread, gameMutex not held. ---
    // A usable saved game was found, with these bytes.
    SavedGameChoice (*savedGameFound)(const std::vector<unsigned char>& bytes) = nullptr;
    // The saved game has just been written with these bytes.
    void (*savedGameWritten)(const std::vector<unsigned char>& bytes) = nullptr;
    // A game is to be saved whose board is not the 4 x 4 the saved game
    // holds: the extras keep it in a file of their own. A sentence for the
    // player when that fails; empty otherwise.
    std::string (*otherSizeSaved)() = nullptr;

    // --- The frame: on the main thread. ---
    // The frame's copy of the game is being taken (gameMutex held): the
    // extras copy what they draw.
    void (*frameTaken)(const GameState&) = nullptr;
    // How far the tile in cell (x, y) stands to the side of its place.
    float (*tileOffset)(int x, int y) = nullptr;
    // Drawn in the board frame after the tiles.
    void (*drawInBoardFrame)() = nullptr;
    // Drawn over the scene, before the fade.
    void (*drawOverScene)() = nullptr;
};

// Installs the extras (a copy of the table); before the tick starts.
void installExtras(const ExtrasHook& hook);
// The game alone again.
void removeExtras();
// The table in use: every entry empty when nothing is installed.
const ExtrasHook& installedExtras();
