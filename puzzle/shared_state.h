// What the main thread and the tick thread share besides the puzzle itself.
#pragma once

#include <atomic>
#include <mutex>

// One lock over everything the tick thread and the main thread share: the
// puzzle's GameState and the key table. The tick holds it for its whole run;
// the frame only while it copies what it draws.
extern std::mutex gameMutex;

// 1 ends the main loop: set by the loop on Quit and by the tick after the
// Escape fade.
extern std::atomic<int> endGame;

// The game-wide sound switch: false until the settings are read, then fixed
// for the run (written before the tick starts, only read afterwards).
extern bool soundEnabled;
