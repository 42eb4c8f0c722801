// Keyboard keys and gamepad controls as the game's key messages. A virtual
// key goes down when its first holder presses it and up only when its last
// holder lets go, so an arrow key and the D-pad held together and released
// one after the other give one press, as either alone would. Private to
// platform/; main thread only.
#pragma once

#include <SDL.h>

#include <deque>

#include "platform/platform.h"

namespace platform {

// A keyboard key (not a system key) went down or up: the messages it makes.
// Repeats arrive as further key-downs, as they always have.
void keyboardKey(bool down, int virtualKey, std::deque<Message>& out);

// The window has the keyboard again: a key that was down when it left, and
// is still down, counts as a press only once released and pressed again.
void keyboardFocusReturned();
// The window has lost the keyboard (after SDL has let go of its keys).
void keyboardFocusLeft();

// SDL's game-controller events: pads opened as they arrive and closed as they
// leave, their D-pad, left stick, A, B and Start turned into key messages.
// False for events that are not a pad's.
bool gamepadEvent(const SDL_Event& event, std::deque<Message>& out);

// Lets go of every pad control (the window lost the keyboard focus, or the
// pads are being closed), so no key stays down.
void releaseGamepadControls(std::deque<Message>& out);

// Opens the game-controller subsystem; pads already plugged in then arrive
// as added events. closeGamepads closes every pad and the subsystem.
void openGamepads();
void closeGamepads();

}  // namespace platform
