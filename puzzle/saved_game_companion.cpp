#include "puzzle/saved_game_companion.h"

#include <fstream>
#include <iterator>

#include "model/file_bytes.h"
#include "platform/atomic_file.h"

namespace {

// The field that names the saved game the companion belongs to: its bytes in hex.
constexpr const char* kSavedGameKey = "savedGame";
// A companion is small; anything larger is not ours.
constexpr std::size_t kMostCompanionBytes = 1 << 20;

std::string hexOf(const std::vector<unsigned char>& bytes) {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (unsigned char byte : bytes) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0xf];
    }
    return hex;
}

}  // namespace

nlohmann::json readSavedGameCompanion(const std::vector<unsigned char>& savedBytes) {
    const FileBytes file(kSavedGameCompanionFile);
    if (!file.opened() || file.size() > kMostCompanionBytes || file.size() == 0) {
        return nlohmann::json::object();
    }
    nlohmann::json fields = nlohmann::json::parse(file.data(), file.data() + file.size(), nullptr,
                                                  /*allow_exceptions=*/false);
    if (!fields.is_object()) return nlohmann::json::object();
    const auto named = fields.find(kSavedGameKey);
    if (named == fields.end() || !named->is_string() || *named != hexOf(savedBytes)) {
        return nlohmann::json::object();
    }
    fields.erase(named);
    return fields;
}

bool writeSavedGameCompanion(const std::vector<unsigned char>& savedBytes, nlohmann::json fields,
                             std::string* failure) {
    if (!fields.is_object()) fields = nlohmann::json::object();
    fields[kSavedGameKey] = hexOf(savedBytes);
    const std::string text = fields.dump(2) + "\n";
    return platform::writeFileAtomically(kSavedGameCompanionFile, text.data(), text.size(),
                                         failure);
}
