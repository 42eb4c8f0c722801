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
using platform::VK_GAMEPAD_HINT;
using platform::VK_GAMEPAD_REDO;
using platform::VK_GAMEPAD_SOLVE;
using platform::VK_LEFT;
using platform::VK_NUMPAD0;
using platform::VK_RETURN;
using platform::VK_RIGHT;
using platform::VK_SHIFT;
using platform::VK_SPACE;
using platform::VK_UP;

struct InputState {
    std::uint8_t keys[256] = {};  // 1 from a key's down to its up; written under gameMutex
    // 1 from a key's down until the tick has looked at the keys: a key pressed
    // and released between two ticks (both taken in one pass of the event
    // pump) still counts as one press. Written under gameMutex.
    std::uint8_t pressedSinceTick[256] = {};
    bool active = true;  // false while the window is minimised; main thread only
};

extern InputState inputState;

// As the tick sees a key: down now, or pressed since it last looked. Under gameMutex.
inline bool keyDown(int key) {
    return inputState.keys[key] != 0 || inputState.pressedSinceTick[key] != 0;
}
// The tick has looked at every key: presses already let go count no more. Under gameMutex.
inline void keyPressesSeen() {
    for (std::uint8_t& pressed : inputState.pressedSinceTick) pressed = 0;
}
