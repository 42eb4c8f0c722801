#include "puzzle/shared_state.h"

#include "puzzle/input_state.h"

std::mutex gameMutex;
std::atomic<int> endGame{0};
bool soundEnabled = false;
InputState inputState;
