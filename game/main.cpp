// Quillmere: a full-screen 3D sliding-tile picture puzzle. It takes no
// arguments; everything it reads lies in the working directory.
#include "game/driver.h"

int main() { return runGame(); }
