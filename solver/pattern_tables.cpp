// A group's table is built by a search of its own (group_search.cpp); here
// the groups are checked, laid out one after another and looked up.
#include "solver/pattern_tables.h"

#include <algorithm>
#include <new>
#include <utility>

#include "solver/group_search.h"

namespace solver {

RankSteps::RankSteps(int count) {
    for (int tile = count - 1, weight = 1; tile >= 0; weight *= kCells4x4 - tile, --tile)
        weight_[tile] = weight;
    for (int tile = 0; tile < count; ++tile)
        for (int other = 0; other < count; ++other)
            if (other != tile)
                passing_[tile][other] = other < tile ? -weight_[tile] : weight_[other];
}

// Of the partitions into two connected groups of six and three tiles left,
// the ones whose tables have the largest mean were tried in the search, with
// their mirror images; this one needed the fewest positions per board.
Partition defaultPartition() { return {{{5, 6, 9, 10, 13, 14}, {4, 7, 8, 11, 12, 15}, {1, 2, 3}}}; }

bool isPartition(const Partition& partition) {
    std::array<int, kCells4x4> times{};
    for (const auto& group : partition.groups) {
        if (group.empty() || group.size() > kLargestGroup) return false;
        for (int tile : group) {
            if (tile < 1 || tile >= kCells4x4) return false;
            ++times[tile];
        }
    }
    return std::all_of(times.begin() + 1, times.end(), [](int count) { return count == 1; });
}

std::uint32_t placements(int count) {
    std::uint32_t ways = 1;
    for (int index = 0; index < count; ++index)
        ways *= static_cast<std::uint32_t>(kCells4x4 - index);
    return ways;
}

std::size_t PatternTables::byteCount(const Partition& partition) {
    std::size_t bytes = 0;
    for (const auto& group : partition.groups)
        bytes += (placements(static_cast<int>(group.size())) + 1) / 2;
    return bytes;
}

PatternTables::PatternTables(Partition partition, std::shared_ptr<const std::uint8_t> bytes,
                             std::size_t size)
    : partition_(std::move(partition)), bytes_(std::move(bytes)), size_(size) {
    const std::uint8_t* start = bytes_.get();
    for (const auto& group : partition_.groups) {
        groupTables_.push_back(start);
        start += (placements(static_cast<int>(group.size())) + 1) / 2;
    }
}

std::shared_ptr<const PatternTables> PatternTables::build(const Partition& partition,
                                                          const std::atomic<bool>* stop) {
    if (!isPartition(partition)) return nullptr;
    try {
        std::vector<std::uint8_t> bytes(byteCount(partition), 0);
        std::uint8_t* table = bytes.data();
        for (const auto& group : partition.groups) {
            if (!buildGroup(group, table, stop)) return nullptr;
            table += (placements(static_cast<int>(group.size())) + 1) / 2;
        }
        return fromBytes(partition, std::move(bytes));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::shared_ptr<const PatternTables> PatternTables::fromBytes(const Partition& partition,
                                                              std::vector<std::uint8_t> bytes) {
    const std::size_t size = bytes.size();
    const auto owner = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    return fromShared(partition, std::shared_ptr<const std::uint8_t>(owner, owner->data()), size);
}

std::shared_ptr<const PatternTables> PatternTables::fromShared(
    const Partition& partition, std::shared_ptr<const std::uint8_t> bytes, std::size_t size) {
    if (!isPartition(partition) || !bytes || size != byteCount(partition)) return nullptr;
    return std::shared_ptr<const PatternTables>(
        new PatternTables(partition, std::move(bytes), size));
}

}  // namespace solver
