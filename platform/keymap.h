// SDL key codes to the virtual-key codes the game's key table is indexed by.
// Private to platform/ (and its tests); nothing above the platform sees SDL.
#pragma once

#include <cstdint>

namespace platform {

// The virtual-key code of an SDL key code, or 0 for a key the game has no code for.
int virtualKeyFromSdl(std::int32_t sdlKeycode);

}  // namespace platform
