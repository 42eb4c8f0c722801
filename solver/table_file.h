// The 4x4 pattern tables kept in a cache folder between runs: a 64-byte
// header that names the partition and carries a checksum, then the tables.
// A file is only used when it is a regular file of ours, not a link, of the
// right size, partition and checksum; otherwise the tables are built again
// and the file replaced. Files are written under a temporary name in the same
// folder, flushed to disk and renamed into place, so a reader never sees half
// a file, and a file once in place is never written again: tables are read
// by mapping the file, pages that the system can take back and read again.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "solver/pattern_tables.h"

namespace solver {

/// The file's name in the cache folder.
inline constexpr const char* kTableFileName = "pattern-tables-4x4.bin";

struct LoadedTables {
    std::shared_ptr<const PatternTables> tables;  // empty when stopped, or out of memory
    bool built = false;                           // not read from the file
    bool inFile = false;  // the file holds them: read from it, or built and saved
    std::string note;     // what was wrong with the file or the folder, if anything
};

/// The tables for `partition` from the file in `folder`, or built and saved
/// there (the folder is made, mode 0700, when missing). The tables are usable
/// even when the file cannot be written; `note` then says why.
LoadedTables loadOrBuildTables(const std::filesystem::path& folder, const Partition& partition,
                               const std::atomic<bool>* stop = nullptr);

/// The file's tables for `partition`, read-only in memory mapped from the
/// file (unmapped when the last owner lets go), or empty and the reason in
/// `why` (left empty when there is simply no file yet).
std::shared_ptr<const std::uint8_t> mapTableFile(const std::filesystem::path& folder,
                                                 const Partition& partition, std::string* why);
/// The file's contents for `partition`: its tables' bytes, or empty and the
/// reason in `why`, as mapTableFile gives them.
std::optional<std::vector<std::uint8_t>> readTableFile(const std::filesystem::path& folder,
                                                       const Partition& partition,
                                                       std::string* why);
/// Writes the file atomically; false and the reason in `why` when it cannot.
bool writeTableFile(const std::filesystem::path& folder, const Partition& partition,
                    std::span<const std::uint8_t> bytes, std::string* why);
/// Makes the folder and any missing parents, mode 0700; false and the reason
/// in `why` when it cannot.
bool makeCacheFolder(const std::filesystem::path& folder, std::string* why);

}  // namespace solver
