// The board's size at the player's choice: while N asks ("Press N again for
// the next picture"), the keys 3, 4, 5 and 6 (main row or keypad) choose a
// board of that many cells a side, and a gamepad's shoulder buttons one size
// smaller or larger. The game left is kept (a 4 x 4 one in the saved game,
// another in its own file, sized_game_file.h), and the tray turns as for a
// new picture to the game kept for the size chosen, or a fresh puzzle of the
// picture on show at that size. Choosing the size on show only closes the
// question. The size last played comes back at the next start, kept beside
// the saved game.
#pragma once

#include <string>

struct GameState;
struct PlayState;

// How long the size just chosen shows on screen.
constexpr int kBoardSizeSaidTicks = 500;

// Once per tick, in the input step, before the other extras' keys: the size
// keys while N asks. Under gameMutex.
void processBoardSizeKeys(GameState& s, PlayState& p);
// While it lives, a gamepad's shoulder buttons that chose a size and are still
// held are hidden from the keys that follow (the hint, redo): they are left
// as they were when it ends. Under gameMutex.
class ShouldersHiddenWhileTaken {
public:
    explicit ShouldersHiddenWhileTaken(const PlayState& p);
    ~ShouldersHiddenWhileTaken();
    ShouldersHiddenWhileTaken(const ShouldersHiddenWhileTaken&) = delete;
    ShouldersHiddenWhileTaken& operator=(const ShouldersHiddenWhileTaken&) = delete;

private:
    bool hidden_ = false;
    unsigned char held_[2] = {}, pressed_[2] = {};
};

// At the half turn of a size change, on the main thread: the game left is
// kept, the one for the new size put on. False when the turn is no size
// change. gameMutex not held.
bool takeBoardSizeChange();
// While a size change is set up: the picture it puts on (-1, the one on show).
// Nothing otherwise. Main thread.
bool boardSizeChangePicture(int& number);
// Whether the turn under way is a size change. gameMutex not held.
bool boardSizeChangePending();
// At the end, a board of another size than 4 x 4: it goes into its own file,
// and the saved game's companion learns that size for the next start. A
// sentence for the player when it cannot be kept. gameMutex not held.
std::string saveOtherBoardSize();
// Before the tick starts, after the saved game and what is kept beside it
// have been taken up: the size last played comes back with its game.
void carryBoardSizeAcrossRuns();
