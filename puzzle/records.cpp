#include "puzzle/records.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "model/file_bytes.h"
#include "platform/atomic_file.h"

namespace {

constexpr const char* kFewestMoves = "fewestMoves";
constexpr const char* kFewestMovesWhen = "fewestMovesWhen";
constexpr const char* kShortestTime = "shortestTime";
constexpr const char* kShortestTimeWhen = "shortestTimeWhen";
// Records are small; a larger file is not ours.
constexpr std::size_t kMostRecordsBytes = 4 << 20;

// The first of records.json.bad, records.json.bad.1, ... that is free, so an
// earlier damaged file is never replaced.
std::string freeDamagedName() {
    std::string name = std::string(kRecordsFile) + ".bad";
    std::error_code error;
    for (int n = 1;
         std::filesystem::exists(name, error) || std::filesystem::is_symlink(name, error); ++n) {
        name = std::string(kRecordsFile) + ".bad." + std::to_string(n);
    }
    return name;
}

// One picture's entry read leniently: a field of the wrong kind counts as absent.
PictureRecord recordOf(const nlohmann::json& entry) {
    PictureRecord record;
    if (!entry.is_object()) return record;
    const auto number = [&](const char* key) -> const nlohmann::json* {
        const auto found = entry.find(key);
        return found != entry.end() && found->is_number() ? &*found : nullptr;
    };
    const auto text = [&](const char* key) {
        const auto found = entry.find(key);
        return found != entry.end() && found->is_string() ? found->get<std::string>()
                                                          : std::string();
    };
    if (const auto* moves = number(kFewestMoves)) record.fewestMoves = moves->get<int>();
    if (const auto* seconds = number(kShortestTime))
        record.shortestSeconds = seconds->get<double>();
    record.fewestMovesWhen = text(kFewestMovesWhen);
    record.shortestTimeWhen = text(kShortestTimeWhen);
    return record;
}

}  // namespace

Records Records::load(std::string* failure) {
    Records records;
    const FileBytes file(kRecordsFile);
    if (!file.opened()) return records;
    nlohmann::json read;
    if (file.size() <= kMostRecordsBytes) {
        read = nlohmann::json::parse(file.data(), file.data() + file.size(), nullptr,
                                     /*allow_exceptions=*/false);
    }
    if (!read.is_object()) {
        const std::string aside = freeDamagedName();
        if (failure) *failure = std::string(kRecordsFile) + " is damaged; kept as " + aside;
        std::rename(kRecordsFile, aside.c_str());
        return records;
    }
    records.pictures_ = std::move(read);
    return records;
}

std::optional<PictureRecord> Records::best(const std::string& picture) const {
    const auto found = pictures_.find(picture);
    if (found == pictures_.end()) return std::nullopt;
    const PictureRecord record = recordOf(*found);
    if (record.fewestMoves <= 0 && record.shortestSeconds <= 0.0) return std::nullopt;
    return record;
}

void Records::add(const std::string& picture, int moves, double seconds, const std::string& when) {
    nlohmann::json& entry = pictures_[picture];
    // Whatever else an entry holds stays; only the two records change.
    if (!entry.is_object()) entry = nlohmann::json::object();
    const PictureRecord record = recordOf(entry);
    if (record.fewestMoves <= 0 || moves < record.fewestMoves) {
        entry[kFewestMoves] = moves;
        entry[kFewestMovesWhen] = when;
    }
    if (record.shortestSeconds <= 0.0 || seconds < record.shortestSeconds) {
        entry[kShortestTime] = seconds;
        entry[kShortestTimeWhen] = when;
    }
}

bool Records::save(std::string* failure) const {
    const std::string text = pictures_.dump(2) + "\n";
    return platform::writeFileAtomically(kRecordsFile, text.data(), text.size(), failure);
}

std::string recordTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}
