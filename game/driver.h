// The game's whole life on the main thread: start-up in a fixed order, the
// 4 ms tick and the message-and-render loop, then shutdown in a fixed order.
#pragma once

// Runs the game and returns its exit code: the wParam of the last message
// taken (0 after a close), or 1 when it could not start.
int runGame();
