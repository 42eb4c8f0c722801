// The game's clock: every 4 ms on the timer thread, one tick advances the
// spin, the sway, the gliding tile and the fades, and runs the input step.
// Every speed is a fixed amount per tick times gameState.tickStep; nothing
// here reads a clock.
#pragma once

constexpr int kTickMs = 4;

// Per-tick amounts, each multiplied by tickStep (4): a slide moves 0.2 units,
// the spin 0.4 degrees, a fade 0.01, the sway phases 0.002 and 0.0022 radians.
constexpr float kSlideSpeed = 0.05f;
constexpr float kSpinSpeed = 0.1f;
constexpr float kSwaySpeedX = 0.0005f;
constexpr float kSwaySpeedY = 0.00055f;
constexpr float kFadeSpeed = 0.0025f;

// Start values of the tick's fields; the first frames are black.
void initTickState();
// One tick. Takes gameMutex for its whole run.
void gameTick();
// Puts a gliding tile straight into its landing cell, without the click or the
// solved check, so that the board holds one gap and every tile again (before
// the game is saved, with the tick stopped). Does nothing when no tile glides.
void landSlideSilently();
