#include "game/shared_state.h"

std::mutex gameMutex;
std::atomic<int> endGame{0};
bool soundEnabled = false;
