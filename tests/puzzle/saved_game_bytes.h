// A saved game's 76 bytes, built and taken apart field by field at the
// offsets the file format gives, without the game's own reader or writer:
// the tests' independent view of Quillmere.sav.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <vector>

#include "puzzle/game_state.h"

namespace saved_bytes {

constexpr std::size_t kFileBytes = 76;

// Indexed [x][y] like the game's grids: x the column, y the row.
using Grid = std::array<std::array<std::int16_t, 4>, 4>;

// Tile x + 4y in cell (x, y), the gap at (3, 3).
inline Grid solvedGrid() {
    Grid grid{};
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 4; ++y) grid[x][y] = static_cast<std::int16_t>(x + 4 * y);
    }
    grid[3][3] = -1;
    return grid;
}

// A saved game's fields; by default the solved puzzle on picture 0.
struct Fields {
    std::int16_t blankX = 3, blankY = 3;
    std::int16_t slideTargetX = 3, slideTargetY = 3;
    std::int16_t pictureIndex = 1, shownPicture = 0;
    Grid board = solvedGrid();
    Grid solvedBoard = solvedGrid();

    bool operator==(const Fields&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Fields& f) {
    out << "gap (" << f.blankX << ", " << f.blankY << "), target (" << f.slideTargetX << ", "
        << f.slideTargetY << "), pictures " << f.shownPicture << " then " << f.pictureIndex
        << ", board by rows:";
    for (int y = 0; y < 4; ++y) {
        out << " |";
        for (int x = 0; x < 4; ++x) out << ' ' << f.board[x][y];
    }
    return out;
}

// Offsets 0 to 10 hold the six single fields; the grids start at 12 and 44,
// with cell (x, y) at 8x + 2y from their start.
inline std::vector<unsigned char> encode(const Fields& f) {
    std::vector<unsigned char> bytes(kFileBytes, 0);
    auto put = [&](std::size_t offset, std::int16_t value) {
        bytes[offset] = static_cast<unsigned char>(static_cast<std::uint16_t>(value) & 0xff);
        bytes[offset + 1] = static_cast<unsigned char>(static_cast<std::uint16_t>(value) >> 8);
    };
    put(0, f.blankX);
    put(2, f.blankY);
    put(4, f.slideTargetX);
    put(6, f.slideTargetY);
    put(8, f.pictureIndex);
    put(10, f.shownPicture);
    for (std::size_t x = 0; x < 4; ++x) {
        for (std::size_t y = 0; y < 4; ++y) {
            put(12 + 8 * x + 2 * y, f.board[x][y]);
            put(44 + 8 * x + 2 * y, f.solvedBoard[x][y]);
        }
    }
    return bytes;
}

// The fields of a file of exactly 76 bytes.
inline std::optional<Fields> decode(const std::vector<unsigned char>& bytes) {
    if (bytes.size() != kFileBytes) return std::nullopt;
    auto get = [&](std::size_t offset) {
        return static_cast<std::int16_t>(bytes[offset] | (bytes[offset + 1] << 8));
    };
    Fields f;
    f.blankX = get(0);
    f.blankY = get(2);
    f.slideTargetX = get(4);
    f.slideTargetY = get(6);
    f.pictureIndex = get(8);
    f.shownPicture = get(10);
    for (std::size_t x = 0; x < 4; ++x) {
        for (std::size_t y = 0; y < 4; ++y) {
            f.board[x][y] = get(12 + 8 * x + 2 * y);
            f.solvedBoard[x][y] = get(44 + 8 * x + 2 * y);
        }
    }
    return f;
}

inline std::vector<unsigned char> readFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// The saved fields as they stand in the game now.
inline Fields fieldsOf(const GameState& s) {
    Fields f;
    f.blankX = s.blankX;
    f.blankY = s.blankY;
    f.slideTargetX = s.slideTargetX;
    f.slideTargetY = s.slideTargetY;
    f.pictureIndex = s.pictureIndex;
    f.shownPicture = s.shownPicture;
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 4; ++y) {
            f.board[x][y] = s.board[x][y];
            f.solvedBoard[x][y] = s.solvedBoard[x][y];
        }
    }
    return f;
}

}  // namespace saved_bytes
