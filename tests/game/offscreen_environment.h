// Tests that open windows do so on SDL's offscreen driver (a real Mesa GL
// context, no X server), and keep message boxes on standard error so that
// nothing waits for a click. Set before main, so running the binary by hand
// behaves as under ctest.
#pragma once

#include <cstdlib>

namespace {

const bool offscreenEnvironment = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("QUILLMERE_NO_MESSAGE_BOXES", "1", 1);
    return true;
}();

}  // namespace
