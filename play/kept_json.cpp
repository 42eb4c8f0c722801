#include "play/kept_json.h"

#include <cstdio>

#include "platform/file_name_text.h"

namespace {

constexpr char kEscapedMark = '\0';

int hexDigit(char digit) {
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<nlohmann::json> parseKeptJson(const std::uint8_t* data, std::size_t size) {
    bool tooDeep = false;
    // A container past the deepest level is dropped as it opens (and so never
    // built), and the file is refused. `depth` counts the containers around
    // an event; an object or array that opens counts itself too.
    const nlohmann::json::parser_callback_t depthCheck =
        [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
            using Event = nlohmann::json::parse_event_t;
            const bool opens = event == Event::object_start || event == Event::array_start;
            if (depth + (opens ? 1 : 0) > kMostKeptJsonDepth) tooDeep = true;
            return !tooDeep;
        };
    const char* characters = reinterpret_cast<const char*>(data);
    nlohmann::json read = nlohmann::json::parse(characters, characters + size, depthCheck,
                                                /*allow_exceptions=*/false);
    if (tooDeep || !read.is_object()) return std::nullopt;
    return read;
}

std::optional<double> keptCount(const nlohmann::json& fields, const char* key, double most) {
    if (!fields.is_object()) return std::nullopt;
    const auto found = fields.find(key);
    if (found == fields.end() || !found->is_number()) return std::nullopt;
    const double count = found->get<double>();
    if (!(count >= 0.0 && count <= most)) return std::nullopt;
    return count;
}

std::string keptJsonText(const nlohmann::json& object) {
    // Text that is not UTF-8 would make the library throw; the names the game
    // keeps never are (fileNameForJson), so this only guards the game's life.
    constexpr auto kReplace = nlohmann::json::error_handler_t::replace;
    if (!object.is_object() || object.empty()) return "{}\n";
    std::string written = "{\n";
    bool first = true;
    for (const auto& [key, value] : object.items()) {
        if (!first) written += ",\n";
        first = false;
        written += "  ";
        written += nlohmann::json(key).dump(-1, ' ', false, kReplace);
        written += ": ";
        written += value.dump(-1, ' ', false, kReplace);
    }
    written += "\n}\n";
    return written;
}

std::string fileNameForJson(std::string_view name) {
    if (platform::isValidUtf8(name)) return std::string(name);
    std::string kept(1, kEscapedMark);
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t length = platform::utf8SequenceAt(name, at);
        if (length != 0 && name[at] != '%' && name[at] != kEscapedMark) {
            kept.append(name.substr(at, length));
            at += length;
            continue;
        }
        char escaped[4];
        std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(name[at]));
        kept += escaped;
        ++at;
    }
    return kept;
}

std::string fileNameFromJson(std::string_view kept) {
    if (kept.empty() || kept[0] != kEscapedMark) return std::string(kept);
    std::string name;
    for (std::size_t at = 1; at < kept.size(); ++at) {
        if (kept[at] == kEscapedMark) return std::string(kept);
        if (kept[at] != '%') {
            name += kept[at];
            continue;
        }
        if (at + 2 >= kept.size()) return std::string(kept);
        const int high = hexDigit(kept[at + 1]), low = hexDigit(kept[at + 2]);
        if (high < 0 || low < 0) return std::string(kept);
        name += static_cast<char>(high * 16 + low);
        at += 2;
    }
    return name;
}
