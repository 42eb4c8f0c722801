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

std::string pictureName(const GameState& s, int number) {
    return number >= 0 && number < s.pictureCount &&
                   number < static_cast<int>(s.pictureNames.size())
               ? s.pictureNames[static_cast<std::size_t>(number)]
               : std::string();
}

int pictureNumber(const GameState& s, const std::string& name) {
    for (int n = 0; n < s.pictureCount && n < static_cast<int>(s.pictureNames.size()); ++n) {
        if (s.pictureNames[static_cast<std::size_t>(n)] == name) return n;
    }
    return -1;
}

void setBoardSize(GameState& s, int size) {
    s.board.side = static_cast<std::int16_t>(size);
    s.solvedBoard.side = static_cast<std::int16_t>(size);
}
