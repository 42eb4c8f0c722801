// The key table and the minimised state: filled by the game's window
// procedure on the main thread, read by the tick's input step on the timer
// thread. Indexed by the platform's virtual-key codes (VK_LEFT, ...).
#pragma once

#include <cstdint>

#include "platform/platform.h"

using platform::VK_BACK;
using platform::VK_CONTROL;
using platform::VK_DOWN;
using platform::VK_ESCAPE;
using platform::VK_F1;
using platform::VK_F11;
using platform::VK_LEFT;
using platform::VK_RETURN;
using platform::VK_RIGHT;
using platform::VK_SPACE;
using platform::VK_UP;

struct InputState {
    std::uint8_t keys[256] = {};  // 1 from a key's down to its up; written under gameMutex
    bool active = true;           // false while the window is minimised; main thread only
};

extern InputState inputState;
