#include "play/sized_game_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/atomic_file.h"
#include "platform/file_bytes.h"
#include "platform/say.h"
#include "play/arrangement.h"
#include "play/kept_json.h"
#include "play/limits.h"
#include "puzzle/tick.h"

namespace {

constexpr const char* kSizeKey = "size";
constexpr const char* kBoardKey = "board";
// The rest as the saved game's companion names them.
constexpr const char* kPictureKey = "picture";
constexpr const char* kMovesKey = "moves";
constexpr const char* kTimeKey = "time";
constexpr const char* kFirstKey = "first";
constexpr const char* kUndoKey = "undo";
constexpr const char* kHelpedKey = "helped";

constexpr double kSecondsPerTick = 1.0 / kTicksPerSecond;

// The board's cells, column by column: every tile of a size x size board
// once and one gap, in an arrangement slides can solve.
std::optional<BoardGrid> boardFrom(const nlohmann::json& cells, int size) {
    std::optional<BoardGrid> board = arrangementFrom(cells, size);
    if (!board || !arrangementsMeet(*board, solvedArrangement(size))) return std::nullopt;
    return board;
}

// Why the file of a size must not be written over this run (it is there but
// could not be read, or a damaged one could not be kept aside); empty when it may.
std::string& keptAsItIs(int size) {
    static std::string why[kMaxBoardSize + 1];
    return why[size];
}

}  // namespace

std::string sizedGameFile(int size) {
    char name[32];
    std::snprintf(name, sizeof name, "Quillmere-%dx%d.json", size, size);
    return name;
}

std::string sizedGameText(const SizedGame& game) {
    const int count = game.size() * game.size();
    nlohmann::json fields = nlohmann::json::object();
    fields[kSizeKey] = game.size();
    fields[kBoardKey] = std::vector<int>(game.board.cells, game.board.cells + count);
    fields[kPictureKey] = fileNameForJson(game.picture);
    fields[kMovesKey] = game.moves;
    fields[kTimeKey] = game.playTicks * kSecondsPerTick;
    if (!game.first.is_null()) fields[kFirstKey] = game.first;
    fields[kUndoKey] = game.undo;
    fields[kHelpedKey] = game.helped;
    return keptJsonText(fields);
}

std::optional<SizedGame> sizedGameFrom(const std::uint8_t* data, std::size_t length, int size) {
    if (!isBoardSize(size) || length > kMostCompanionBytes) return std::nullopt;
    const std::optional<nlohmann::json> fields = parseKeptJson(data, length);
    if (!fields) return std::nullopt;
    const auto sizeField = fields->find(kSizeKey);
    if (sizeField == fields->end() || !sizeField->is_number_integer() ||
        sizeField->get<std::int64_t>() != size)
        return std::nullopt;
    const auto cells = fields->find(kBoardKey);
    if (cells == fields->end()) return std::nullopt;
    const std::optional<BoardGrid> board = boardFrom(*cells, size);
    if (!board) return std::nullopt;

    SizedGame game;
    game.board = *board;
    if (const auto picture = fields->find(kPictureKey);
        picture != fields->end() && picture->is_string())
        game.picture = fileNameFromJson(picture->get<std::string>());
    if (const auto moves = keptCount(*fields, kMovesKey, kMostMoves))
        game.moves = static_cast<std::int32_t>(*moves);
    if (const auto seconds = keptCount(*fields, kTimeKey, kMostPlayTicks * kSecondsPerTick)) {
        game.playTicks = static_cast<std::int32_t>(
            std::min<long long>(std::llround(*seconds * kTicksPerSecond), kMostPlayTicks));
    }
    if (const auto first = fields->find(kFirstKey); first != fields->end()) game.first = *first;
    if (const auto undo = fields->find(kUndoKey); undo != fields->end() && undo->is_string())
        game.undo = undo->get<std::string>();
    if (const auto helped = keptCount(*fields, kHelpedKey, 2))
        game.helped = static_cast<std::int16_t>(*helped);
    return game;
}

std::optional<SizedGame> readSizedGame(int size) {
    if (!isBoardSize(size)) return std::nullopt;
    const std::string name = sizedGameFile(size);
    const platform::FileBytes file(name.c_str());
    if (!file.opened()) {
        // There but unreadable: the player's game may still be in it.
        const int error = errno;
        struct stat status {};
        if (::stat(name.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
            keptAsItIs(size) =
                std::string("it cannot be read (") + std::strerror(error ? error : EACCES) + ")";
            platform::say("%s: %s; a new puzzle starts, and is not saved over it", name.c_str(),
                          keptAsItIs(size).c_str());
        }
        return std::nullopt;
    }
    std::optional<SizedGame> game = sizedGameFrom(file.data(), file.size(), size);
    if (game) return game;
    // Nothing in it can be used, but nothing of it is lost either.
    std::string aside;
    if (platform::keepAside(name, &aside)) {
        platform::say("%s is damaged; kept as %s, and a new puzzle starts", name.c_str(),
                      aside.c_str());
    } else {
        keptAsItIs(size) =
            std::string("it is damaged and cannot be kept aside (") + std::strerror(errno) + ")";
        platform::say("%s: %s; a new puzzle starts, and is not saved over it", name.c_str(),
                      keptAsItIs(size).c_str());
    }
    return std::nullopt;
}

bool writeSizedGame(const SizedGame& game, std::string* failure) {
    if (!isBoardSize(game.size())) {
        if (failure) *failure = "no board of that size";
        return false;
    }
    if (!keptAsItIs(game.size()).empty()) {
        if (failure) *failure = keptAsItIs(game.size()) + ", so the game does not write over it";
        return false;
    }
    const std::string text = sizedGameText(game);
    return platform::writeFileAtomically(sizedGameFile(game.size()), text.data(), text.size(),
                                         failure);
}
