// The JSON files the game keeps beside the saved game (records.json and the
// saved game's companion): read only when they are what the game writes, an
// object a few levels deep and of a sane size, so that no file can freeze
// the game or eat its memory; written in one fixed shape, one member a line,
// whose indentation never grows with what the file holds. File names are
// kept as their bytes, also when they are not UTF-8, which JSON text cannot
// hold as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "play/limits.h"


/// The object in `size` bytes at `data`; nothing when they are no JSON
/// object, or nest objects and arrays more than kMostKeptJsonDepth deep.
/// Never throws.
std::optional<nlohmann::json> parseKeptJson(const std::uint8_t* data, std::size_t size);

/// The number under `key` in `fields` when it is one the game could have
/// written: from 0 to `most`; nothing otherwise.
std::optional<double> keptCount(const nlohmann::json& fields, const char* key, double most);

/// `object` as the game writes it: "{", each member on a line of its own
/// (its value on that line, whatever it holds), "}". Never throws.
std::string keptJsonText(const nlohmann::json& object);

/// A file name as the kept files hold it. A name that is valid UTF-8 is
/// itself. Any other starts with U+0000, which no file name can hold, and
/// then has its bytes with each one outside UTF-8, and each '%', written as
/// %XX: "pictures/caf\xe9.png" is kept as "\u0000pictures/caf%E9.png". (A
/// name holds no U+0000, so the mark cannot be mistaken for a name.)
std::string fileNameForJson(std::string_view name);
/// The name a kept text stands for: the reverse of fileNameForJson. Text
/// that starts with U+0000 but is not in that form stands for itself.
std::string fileNameFromJson(std::string_view kept);
