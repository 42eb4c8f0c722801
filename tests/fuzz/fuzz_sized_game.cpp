// libFuzzer target: a board size's kept game (Quillmere-3x3.json, ...) on any
// bytes, read as the file of each size. What it takes holds every tile once
// and a gap slides can solve, and is written so that it reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "play/arrangement.h"
#include "play/sized_game_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (int side = kMinBoardSize; side <= kMaxBoardSize; ++side) {
        const auto game = sizedGameFrom(data, size, side);
        if (!game) continue;
        if (game->size() != side || !arrangementsMeet(game->board, solvedArrangement(side)))
            std::abort();
        const std::string text = sizedGameText(*game);
        const auto again =
            sizedGameFrom(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), side);
        if (!again || sizedGameText(*again) != text) std::abort();
    }
    return 0;
}
