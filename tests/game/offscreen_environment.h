// Tests that open windows do so on SDL's offscreen driver (a real Mesa GL
// context, no X server), and keep message boxes on standard error so that
// nothing waits for a click. Set before main, so running the binary by hand
// behaves as under ctest.
#pragma once

#include <SDL.h>

#include <cstdlib>

namespace {

const bool offscreenEnvironment = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("QUILLMERE_NO_MESSAGE_BOXES", "1", 1);
    return true;
}();

// Keeps the GL library loaded for the whole process. Closing the last window
// would otherwise unload Mesa's driver, and LeakSanitizer could no longer
// trace that driver's own leftovers to a library to suppress.
inline void keepGlLoaded() {
    static const bool loaded =
        SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
    (void)loaded;
}

}  // namespace
