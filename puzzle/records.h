// The best records per picture, by the picture's file name: fewest moves and
// shortest time, each with when it was set. Kept in "records.json" in the
// working folder, written whole or not at all; a file that is not a records
// file is kept beside it as "records.json.bad" (".bad.1", ... when that is
// taken) and a new one started. Main thread only.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

constexpr const char* kRecordsFile = "records.json";

struct PictureRecord {
    int fewestMoves = 0;
    std::string fewestMovesWhen;  // UTC, "2026-12-17T18:04:05Z"
    double shortestSeconds = 0.0;
    std::string shortestTimeWhen;
};

class Records {
public:
    /// Reads the records file; a missing file gives no records, a damaged
    /// one is moved aside (said in `failure`) and gives none.
    static Records load(std::string* failure = nullptr);

    /// The best ones for `picture`, when it was ever finished.
    std::optional<PictureRecord> best(const std::string& picture) const;
    /// A finished puzzle on `picture`; keeps what it beats. `when` is UTC text.
    void add(const std::string& picture, int moves, double seconds, const std::string& when);
    /// Writes the file; false, with why in `failure`, when it cannot.
    bool save(std::string* failure = nullptr) const;

private:
    nlohmann::json pictures_ = nlohmann::json::object();
};

/// The present moment as records store it: UTC, to the second.
std::string recordTimeNow();
