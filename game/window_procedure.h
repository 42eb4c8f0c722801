// The window procedure: records keys and the minimised state in the key
// table, turns a close into the end of the main loop, passes size changes to
// the viewport, switches between full-screen and a window on F11, and passes a
// left click on to the board.
#pragma once

#include "platform/platform.h"

void gameWindowProc(const platform::Message& message);
