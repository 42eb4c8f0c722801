// The game's clock: every 4 ms on the timer thread, one tick advances the
// spin, the sway, the gliding tile and the fades, and runs the input step.
#pragma once

constexpr int kTickMs = 4;

// Start values of the tick's fields; the first frames are black.
void initTickState();
// One tick. Takes gameMutex for its whole run.
void gameTick();
