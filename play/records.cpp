#include "play/records.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/atomic_file.h"
#include "platform/file_bytes.h"
#include "play/kept_json.h"
#include "play/limits.h"
#include "puzzle/slide.h"
#include "puzzle/tick.h"

namespace {

constexpr const char* kFewestMoves = "fewestMoves";
constexpr const char* kFewestMovesWhen = "fewestMovesWhen";
constexpr const char* kShortestTime = "shortestTime";
constexpr const char* kShortestTimeWhen = "shortestTimeWhen";
constexpr const char* kFewestPossible = "fewestPossible";
// What a game can reach: the move counter and the clock stop there.
constexpr double kMostSeconds = static_cast<double>(kMostPlayTicks) / kTicksPerSecond;

// One picture's entry read leniently: a field of the wrong kind, or outside
// what a game can reach, counts as absent.
PictureRecord recordOf(const nlohmann::json& entry) {
    PictureRecord record;
    if (!entry.is_object()) return record;
    const auto number = [&](const char* key, double most) -> std::optional<double> {
        const auto found = entry.find(key);
        if (found == entry.end() || !found->is_number()) return std::nullopt;
        const double value = found->get<double>();
        if (!(value > 0.0 && value <= most)) return std::nullopt;
        return value;
    };
    const auto text = [&](const char* key) {
        const auto found = entry.find(key);
        return found != entry.end() && found->is_string() ? found->get<std::string>()
                                                          : std::string();
    };
    if (const auto moves = number(kFewestMoves, kMostMoves)) {
        record.fewestMoves = static_cast<int>(*moves);
    }
    if (const auto seconds = number(kShortestTime, kMostSeconds)) record.shortestSeconds = *seconds;
    // No 4x4 puzzle needs more than 80 moves, nor fewer than the record's.
    if (const auto fewest = number(kFewestPossible, kMostMoves)) {
        if (record.fewestMoves > 0 && *fewest <= record.fewestMoves)
            record.fewestPossible = static_cast<int>(*fewest);
    }
    record.fewestMovesWhen = text(kFewestMovesWhen);
    record.shortestTimeWhen = text(kShortestTimeWhen);
    return record;
}

// The member of a picture's entry that holds another board size's records.
std::string sizeKey(int size) { return std::to_string(size) + "x" + std::to_string(size); }

}  // namespace

Records Records::load(std::string* failure) {
    Records records;
    const platform::FileBytes file(kRecordsFile);
    if (!file.opened()) {
        const int error = errno;
        // There but unreadable: it may hold the player's records.
        struct stat status {};
        if (::stat(kRecordsFile, &status) == 0 && S_ISREG(status.st_mode)) {
            records.keptAsItIs_ =
                std::string("it cannot be read (") + std::strerror(error ? error : EACCES) + ")";
        }
        return records;
    }
    std::optional<Records> read;
    if (file.size() <= kMostRecordsBytes) read = fromBytes(file.data(), file.size());
    if (read) return std::move(*read);
    std::string aside;
    if (!platform::keepAside(kRecordsFile, &aside)) {
        records.keptAsItIs_ =
            std::string("it is damaged and cannot be kept aside (") + std::strerror(errno) + ")";
        if (failure) *failure = std::string(kRecordsFile) + " is damaged; " + records.keptAsItIs_;
        return records;
    }
    if (failure) *failure = std::string(kRecordsFile) + " is damaged; kept as " + aside;
    return records;
}

std::optional<Records> Records::fromBytes(const std::uint8_t* data, std::size_t size) {
    std::optional<nlohmann::json> read = parseKeptJson(data, size);
    if (!read) return std::nullopt;
    Records records;
    records.pictures_ = std::move(*read);
    return records;
}

std::optional<PictureRecord> Records::best(const std::string& picture, int size) const {
    auto found = pictures_.find(fileNameForJson(picture));
    if (found == pictures_.end()) return std::nullopt;
    if (size != kBoardSize) {
        if (!found->is_object()) return std::nullopt;
        const auto sized = found->find(sizeKey(size));
        if (sized == found->end()) return std::nullopt;
        found = sized;
    }
    const PictureRecord record = recordOf(*found);
    if (record.fewestMoves <= 0 && record.shortestSeconds <= 0.0) return std::nullopt;
    return record;
}

void Records::add(const std::string& picture, int moves, double seconds, const std::string& when,
                  int fewestPossible, int size) {
    nlohmann::json* pictureEntry = &pictures_[fileNameForJson(picture)];
    // Whatever else an entry holds stays; only the two records change.
    if (!pictureEntry->is_object()) *pictureEntry = nlohmann::json::object();
    nlohmann::json& entry = size == kBoardSize ? *pictureEntry : (*pictureEntry)[sizeKey(size)];
    if (!entry.is_object()) entry = nlohmann::json::object();
    const PictureRecord record = recordOf(entry);
    if (record.fewestMoves <= 0 || moves < record.fewestMoves) {
        entry[kFewestMoves] = moves;
        entry[kFewestMovesWhen] = when;
        // The fewest possible belong to the puzzle that set the record.
        if (fewestPossible > 0 && fewestPossible <= moves) {
            entry[kFewestPossible] = fewestPossible;
        } else {
            entry.erase(kFewestPossible);
        }
    }
    if (record.shortestSeconds <= 0.0 || seconds < record.shortestSeconds) {
        entry[kShortestTime] = seconds;
        entry[kShortestTimeWhen] = when;
    }
}

std::string Records::text() const { return keptJsonText(pictures_); }

bool Records::save(std::string* failure) const {
    if (!keptAsItIs_.empty()) {
        if (failure) *failure = keptAsItIs_ + ", so the game does not write over it";
        return false;
    }
    const std::string written = text();
    return platform::writeFileAtomically(kRecordsFile, written.data(), written.size(), failure);
}

std::string recordTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}
