// Additive pattern tables for the 4x4 board. The fifteen tiles are split into
// groups (6, 6 and 3 tiles by default); a group's table holds, for every way
// its tiles can lie, the fewest slides of those tiles alone that bring them
// home while the other tiles are free to make way. Slides of different groups'
// tiles never count twice, so the groups' values add up to a lower bound on
// the slides a board needs.
//
// A value is kept as its excess over the group's Manhattan distance, in half
// slides (the two always differ by an even number), four bits an entry, at
// the place of a perfect hash of the group's cells: the 6-6-3 tables take
// 5.8 MB. Building them is a breadth-first search of two or three seconds.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace solver {

constexpr int kCells4x4 = 16;
// The most tiles a group's table is built for.
constexpr int kLargestGroup = 6;

/// Tiles 1..15 split into groups; every tile in exactly one.
struct Partition {
    std::vector<std::vector<int>> groups;
    friend bool operator==(const Partition&, const Partition&) = default;
};

/// The groups the solver uses: the tiles 5 6 / 9 10 / 13 14 (the bottom left
/// block), 4 7 8 11 12 15 (round the right-hand side) and 1 2 3.
Partition defaultPartition();
/// Whether every tile 1..15 is in exactly one group of 1 to 6 tiles.
bool isPartition(const Partition& partition);

/// The place of a group's cells in its table: the cells read as digits of a
/// mixed radix number, each counted among the cells the earlier ones left free.
inline std::uint32_t rankOfCells(const std::uint8_t* cells, int count) {
    std::uint32_t rank = 0;
    for (int index = 0; index < count; ++index) {
        std::uint32_t digit = cells[index];
        for (int earlier = 0; earlier < index; ++earlier) digit -= cells[earlier] < cells[index];
        rank = rank * static_cast<std::uint32_t>(kCells4x4 - index) + digit;
    }
    return rank;
}

/// How a group's rank changes when one of its tiles slides. Along a row only
/// the tile's own digit changes, by one. Down a column its digit changes by
/// four, less one for each earlier tile on the three cells it passes, and the
/// digit of each later tile on those cells by one.
class RankSteps {
public:
    static constexpr std::uint8_t kNoTile = 8;
    /// Where a cell's entry is in a `tileOn` array: four empty cells pad either end.
    static constexpr int kPadding = 4;
    using TileOn = std::array<std::uint8_t, kCells4x4 + 2 * kPadding>;

    RankSteps() = default;
    explicit RankSteps(int count);
    /// The change of rank when tile `tile` of the group slides one cell right.
    std::uint32_t alongRow(int tile) const { return static_cast<std::uint32_t>(weight_[tile]); }
    /// The change of rank when tile `tile` slides down from cell `from`;
    /// `tileOn` holds the group's tile on each cell.
    std::uint32_t down(int tile, int from, const TileOn& tileOn) const {
        const auto& passing = passing_[tile];
        const int at = from + kPadding;
        return static_cast<std::uint32_t>(4 * weight_[tile] + passing[tileOn[at + 1]] +
                                          passing[tileOn[at + 2]] + passing[tileOn[at + 3]]);
    }
    /// The change of rank when tile `tile` slides from one cell to a neighbouring one.
    std::uint32_t change(int tile, int from, int to, const TileOn& tileOn) const {
        if (to == from + 1) return alongRow(tile);
        if (to == from - 1) return 0u - alongRow(tile);
        return to > from ? down(tile, from, tileOn) : 0u - down(tile, to, tileOn);
    }

private:
    std::array<std::int32_t, 8> weight_{};
    std::array<std::array<std::int32_t, kNoTile + 1>, 8> passing_{};
};

/// The number of ways `count` distinct tiles can lie on 16 cells.
std::uint32_t placements(int count);

class PatternTables {
public:
    /// Builds the tables; empty when `stop` is set before it is done, or when
    /// there is not enough memory for the search (some 25 MB for a while).
    static std::shared_ptr<const PatternTables> build(const Partition& partition,
                                                      const std::atomic<bool>* stop = nullptr);
    /// Tables from the bytes bytes() gave; empty when their size does not fit.
    static std::shared_ptr<const PatternTables> fromBytes(const Partition& partition,
                                                          std::vector<std::uint8_t> bytes);
    /// Tables on `size` bytes held elsewhere (a file's mapping, say), which
    /// `bytes` keeps for as long as the tables live.
    static std::shared_ptr<const PatternTables> fromShared(
        const Partition& partition, std::shared_ptr<const std::uint8_t> bytes, std::size_t size);
    /// The bytes of every group's table, one after another.
    static std::size_t byteCount(const Partition& partition);

    const Partition& partition() const { return partition_; }
    std::span<const std::uint8_t> bytes() const { return {bytes_.get(), size_}; }

    int groupCount() const { return static_cast<int>(partition_.groups.size()); }
    /// A group's value for its tiles at a rank, in half slides over their
    /// Manhattan distance.
    int excess(int group, std::uint32_t rank) const {
        return (groupTables_[group][rank >> 1] >> ((rank & 1) * 4)) & 15;
    }

private:
    PatternTables(Partition partition, std::shared_ptr<const std::uint8_t> bytes, std::size_t size);

    Partition partition_;
    std::shared_ptr<const std::uint8_t> bytes_;
    std::size_t size_;
    std::vector<const std::uint8_t*> groupTables_;
};

}  // namespace solver
