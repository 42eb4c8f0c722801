// One frame of the game, drawn on the main thread.
#pragma once

void renderScene();
