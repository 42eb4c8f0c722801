// The best records per picture and board size, by the picture's file name:
// fewest moves and shortest time, each with when it was set. The 4 x 4
// board's lie in the picture's entry itself, as they always have; another
// size's in a member of that entry named for it ("3x3", "5x5", "6x6"), which
// an older game leaves as it is. Kept in "records.json" in the
// working folder, written whole or not at all; a file that is not a records
// file (damaged, nested deeper or larger than a records file ever is) is kept
// beside it as "records.json.bad" (".bad.1", ... when that is taken) and a
// new one started. A records file the game cannot read is never written
// over. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "play/limits.h"

constexpr const char* kRecordsFile = "records.json";

struct PictureRecord {
    int fewestMoves = 0;
    std::string fewestMovesWhen;  // UTC, "2026-12-17T18:04:05Z"
    double shortestSeconds = 0.0;
    std::string shortestTimeWhen;
    // The fewest moves possible in the puzzle that set fewestMoves; 0 when
    // not known (older files do not have it).
    int fewestPossible = 0;
};

class Records {
public:
    /// Reads the records file; a missing file gives no records, a damaged
    /// one is moved aside (said in `failure`) and gives none, and one that
    /// cannot be read gives none and is left as it is (keptAsItIs).
    static Records load(std::string* failure = nullptr);
    /// The records in a file's bytes; nothing when they are not a records file.
    static std::optional<Records> fromBytes(const std::uint8_t* data, std::size_t size);

    /// The best ones for `picture` on a board of `size`, when it was ever
    /// finished there. A record outside what a game can reach counts as none.
    std::optional<PictureRecord> best(const std::string& picture, int size = 4) const;
    /// A finished puzzle on `picture` on a board of `size`; keeps what it
    /// beats. `when` is UTC text; `fewestPossible` the puzzle's, 0 when not known.
    void add(const std::string& picture, int moves, double seconds, const std::string& when,
             int fewestPossible = 0, int size = 4);
    /// Writes the file; false, with why in `failure`, when it cannot or must not.
    bool save(std::string* failure = nullptr) const;
    /// The file's text as save writes it.
    std::string text() const;

    /// Why the file in the records' place must not be written over this run
    /// (it could not be read, or a damaged one could not be moved aside);
    /// empty when it may.
    const std::string& keptAsItIs() const { return keptAsItIs_; }

private:
    nlohmann::json pictures_ = nlohmann::json::object();
    std::string keptAsItIs_;
};

/// The present moment as records store it: UTC, to the second.
std::string recordTimeNow();
