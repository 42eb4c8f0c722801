// The key table and the minimised state, filled by the window procedure on
// the main thread and read by the tick's input step on the timer thread.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// Virtual-key codes the game looks at.
constexpr int VK_RETURN = 13;
constexpr int VK_ESCAPE = 27;
constexpr int VK_LEFT = 37;
constexpr int VK_UP = 38;
constexpr int VK_RIGHT = 39;
constexpr int VK_DOWN = 40;
constexpr int VK_F4 = 115;

struct InputState {
    std::uint8_t keys[256] = {};  // 1 from a key's down to its up; written under gameMutex
    bool active = true;           // false while the window is minimised; main thread only
};

extern InputState inputState;

// The window procedure: records keys and the minimised state, turns a close
// into the end of the main loop, passes size changes to the viewport.
void gameWindowProc(const platform::Message& message);
