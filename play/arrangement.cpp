#include "play/arrangement.h"

#include <cstdlib>

namespace {

// Whether an arrangement of the tiles and the gap has an odd number of pairs
// out of order, the gap counted as the last tile, cells read row by row.
bool oddOrder(const BoardGrid& board) {
    const int size = board.side;
    const int cells = size * size;
    int values[kMaxCellCount];
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x)
            values[size * y + x] = board[x][y] < 0 ? cells - 1 : board[x][y];
    }
    int outOfOrder = 0;
    for (int i = 0; i < cells; ++i) {
        for (int j = i + 1; j < cells; ++j) outOfOrder += values[i] > values[j] ? 1 : 0;
    }
    return outOfOrder % 2 == 1;
}

}  // namespace

std::optional<BoardGrid> arrangementFrom(const nlohmann::json& cells, int size) {
    const int cellCount = size * size;
    const int gapAsTile = cellCount - 1;  // the gap counts as the last tile
    if (!isBoardSize(size) || !cells.is_array() ||
        cells.size() != static_cast<std::size_t>(cellCount))
        return std::nullopt;
    BoardGrid board;
    board.side = static_cast<std::int16_t>(size);
    bool seen[kMaxCellCount] = {};
    for (int i = 0; i < cellCount; ++i) {
        const nlohmann::json& cell = cells[static_cast<std::size_t>(i)];
        if (!cell.is_number_integer()) return std::nullopt;
        const auto tile = cell.get<std::int64_t>();
        if (tile < -1 || tile >= gapAsTile) return std::nullopt;
        const auto at = static_cast<std::size_t>(tile < 0 ? gapAsTile : tile);
        if (seen[at]) return std::nullopt;
        seen[at] = true;
        board[i / size][i % size] = static_cast<std::int16_t>(tile);
    }
    return board;
}

bool gapOf(const BoardGrid& board, int& gapX, int& gapY) {
    for (int x = 0; x < board.side; ++x) {
        for (int y = 0; y < board.side; ++y) {
            if (board[x][y] < 0) {
                gapX = x;
                gapY = y;
                return true;
            }
        }
    }
    return false;
}

// Every slide swaps the gap with a neighbour: it turns the order's oddness
// and moves the gap one cell. So two arrangements lead to each other exactly
// when their oddness differs as often as the gap's cells are apart.
bool arrangementsMeet(const BoardGrid& from, const BoardGrid& to) {
    int fromX = 0, fromY = 0, toX = 0, toY = 0;
    if (from.side != to.side || !gapOf(from, fromX, fromY) || !gapOf(to, toX, toY)) return false;
    const int apart = std::abs(fromX - toX) + std::abs(fromY - toY);
    return (oddOrder(from) != oddOrder(to)) == (apart % 2 == 1);
}

BoardGrid solvedArrangement(int size) {
    BoardGrid grid;
    grid.side = static_cast<std::int16_t>(size);
    for (int x = 0; x < size; ++x) {
        for (int y = 0; y < size; ++y) grid[x][y] = static_cast<std::int16_t>(x + size * y);
    }
    grid[size - 1][size - 1] = -1;
    return grid;
}
