// What the game keeps about the saved game beyond its 76 bytes, in
// "Quillmere.sav.json" beside it: one JSON object that belongs to exactly one
// saved game, named by that game's bytes. The 76-byte file never changes for
// it; a companion that names other bytes (an older game, a file put back by
// hand) is not used. Main thread only, before the tick starts and after it stops.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

constexpr const char* kSavedGameCompanionFile = "Quillmere.sav.json";

/// The companion's fields for the saved game whose bytes are given: the JSON
/// object in the file when it names exactly these bytes, without the naming
/// field; an empty object when the file is missing, damaged or another game's.
nlohmann::json readSavedGameCompanion(const std::vector<unsigned char>& savedBytes);

/// Writes `fields` beside the saved game whose bytes are given, whole or not
/// at all. False, with why in `failure`, when it cannot be written.
bool writeSavedGameCompanion(const std::vector<unsigned char>& savedBytes, nlohmann::json fields,
                             std::string* failure = nullptr);
