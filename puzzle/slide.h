// A slide as a value: which tile moves, from which cell, into which cell.
// The rules take it (board.h) whoever asks for it: an arrow key, a click, an
// undo or a redo; they never know which.
#pragma once

#include <cstdint>
#include <span>

// The design's board is kBoardSize cells wide and high. Cells are kCellSize
// world units apart in the board frame: cell (x, y) has its origin at
// (4x, -4y, 0).
constexpr int kBoardSize = 4;
constexpr int kCellCount = kBoardSize * kBoardSize;
constexpr int kCellSize = 4;

// The player may choose a board of 3 x 3 up to 6 x 6 instead. Every size
// fills the same 16 units of the tray, so its cells are 16 / size units apart.
constexpr int kMinBoardSize = 3;
constexpr int kMaxBoardSize = 6;
constexpr int kMaxCellCount = kMaxBoardSize * kMaxBoardSize;
constexpr float kBoardSpan = static_cast<float>(kCellSize * kBoardSize);

constexpr bool isBoardSize(int size) { return size >= kMinBoardSize && size <= kMaxBoardSize; }
// How far apart the cells of a size x size board lie: 4 units for the design's board.
constexpr float cellSizeOf(int size) { return kBoardSpan / static_cast<float>(size); }

// x is the column from the left, y the row from the top.
struct BoardCell {
    int x = 0, y = 0;
    bool operator==(const BoardCell&) const = default;
};

// Tile `tile` moves from cell `from` into the gap at `to`, its neighbour.
struct Slide {
    std::int16_t tile = -1;
    BoardCell from, to;
    bool operator==(const Slide&) const = default;
};

// The same tile going back where it came from.
constexpr Slide reversed(const Slide& slide) { return {slide.tile, slide.to, slide.from}; }

// A board's grid, indexed [x][y]: x the column from the left, y the row from
// the top. The cells lie column by column, `side` to a column, so the design's
// 4 x 4 board lies in its first 16 cells just as a plain 4 x 4 array would.
struct BoardGrid {
    std::int16_t cells[kMaxCellCount] = {};
    std::int16_t side = kBoardSize;

    std::int16_t* operator[](int x) { return cells + side * x; }
    const std::int16_t* operator[](int x) const { return cells + side * x; }
    // Read as the plain grid it stands for, from its first cell.
    operator const std::int16_t*() const { return cells; }

    // Column by column, each column `side` cells long.
    template <typename Cell>
    struct Columns {
        std::span<Cell> column;
        std::span<Cell>& operator*() { return column; }
        Columns& operator++() {
            column = {column.data() + column.size(), column.size()};
            return *this;
        }
        bool operator==(const Columns& other) const { return column.data() == other.column.data(); }
    };
    Columns<std::int16_t> begin() { return {{cells, width()}}; }
    Columns<std::int16_t> end() { return {{cells + side * side, width()}}; }
    Columns<const std::int16_t> begin() const { return {{cells, width()}}; }
    Columns<const std::int16_t> end() const { return {{cells + side * side, width()}}; }

private:
    std::size_t width() const { return static_cast<std::size_t>(side); }
};
