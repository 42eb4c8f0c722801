// Whether a Wayland compositor the video system is about to use offers a seat
// (the keyboard, pointer and pads of a session). SDL's Wayland driver crashes
// while starting up without one, so the game asks first and says so instead.
#pragma once

namespace platform {

// True when SDL would take the Wayland driver (asked for by SDL_VIDEODRIVER,
// or no X display to fall back on), the compositor answers, and it offers no
// seat. False in every other case, also when no compositor answers: SDL then
// reports that itself.
bool waylandCompositorWithoutSeat();

}  // namespace platform
