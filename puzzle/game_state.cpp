#include "puzzle/game_state.h"

GameState gameState{};

namespace {
std::uint32_t randomState = 0;
}

void seedRandom(std::uint32_t seed) { randomState = seed; }

// A linear congruential generator; the top bits of the state are the better ones.
int nextRandom() {
    randomState = randomState * 214013u + 2531011u;
    return static_cast<int>((randomState >> 16) & 0x7fffu);
}
