// A game on a board of another size than the design's 4 x 4, which the
// 76-byte saved game cannot hold, kept in a JSON file of its own beside it:
// "Quillmere-3x3.json", "Quillmere-5x5.json", "Quillmere-6x6.json". One
// object: the size, the board's cells column by column (-1 the gap), and the
// fields the saved game's companion keeps under the same names (picture,
// moves, time, first, undo, helped). Written whole or not at all; read only
// when it is what the game writes: a board that is not every tile once and
// one gap, a board no slides can solve (its gap where the tiles' order
// cannot have it), a size outside 3 to 6 or not the file's own, anything but
// a JSON object, or one nested deeper or larger than the game writes, is
// kept aside as ".bad" (".bad.1", ... when that is taken), said on standard
// error, and a new puzzle of that size starts. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "puzzle/slide.h"

struct SizedGame {
    BoardGrid board;      // its side is the game's size
    std::string picture;  // as pictureNames holds it; empty when not known
    std::int32_t moves = 0;
    std::int32_t playTicks = 0;
    nlohmann::json first;     // as restart keeps it; null when not known
    std::string undo;         // the undo history's letters, oldest first
    std::int16_t helped = 0;  // as PlayState's

    int size() const { return board.side; }
};

/// The file that keeps a game of this size: "Quillmere-5x5.json".
std::string sizedGameFile(int size);
/// The file's text for `game`.
std::string sizedGameText(const SizedGame& game);
/// The game in a file's bytes, for the file of `size`; nothing when they are
/// damaged. Moves, time, helped, first or undo of the wrong kind count as absent.
std::optional<SizedGame> sizedGameFrom(const std::uint8_t* data, std::size_t length, int size);
/// The game kept for `size`: nothing when there is none, or when the file is
/// damaged (then kept aside, one line on standard error).
std::optional<SizedGame> readSizedGame(int size);
/// Writes `game` into its file, whole or not at all; false, with why in
/// `failure`, when it cannot.
bool writeSizedGame(const SizedGame& game, std::string* failure = nullptr);
