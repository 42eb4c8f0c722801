// The saved game. The file has no header, version or checksum, so a file is
// only used when every field holds what the game itself would have written;
// anything else is kept aside as Quillmere.sav.bad (or .bad.1, .bad.2, ...)
// and a new puzzle starts. A saved game the game cannot read, or that the
// player made read-only, is never replaced.
#include "puzzle/saved_game.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/regular_file.h"
#include "platform/say.h"
#include "puzzle/assets.h"
#include "puzzle/board.h"
#include "puzzle/extras_hook.h"
#include "puzzle/game_state.h"
#include "puzzle/shared_state.h"
#include "puzzle/sound.h"

namespace {

using SavedBytes = std::array<unsigned char, kSavedGameBytes>;

// The file holds a 4 x 4 board: six fields, then two grids, two bytes each.
constexpr int kSide = 4;
static_assert(kSavedGameBytes == 2 * (6 + 2 * kSide * kSide));
static_assert(kBoardSize == kSide, "the saved game holds the 4 x 4 board only");

// The file's fields, in the order in which they lie in it.
struct SavedFields {
    std::int16_t blankX = 0, blankY = 0;
    std::int16_t slideTargetX = 0, slideTargetY = 0;
    std::int16_t pictureIndex = 0, shownPicture = 0;
    std::int16_t board[kSide][kSide] = {};
    std::int16_t solvedBoard[kSide][kSide] = {};
};

// Both grids go column by column, rows 0 to 3 within each column: the order
// in which they lie in memory, indexed [x][y].
template <typename Field>
void forEachField(SavedFields& fields, Field&& field) {
    for (std::int16_t* value : {&fields.blankX, &fields.blankY, &fields.slideTargetX,
                                &fields.slideTargetY, &fields.pictureIndex, &fields.shownPicture})
        field(*value);
    for (auto* grid : {&fields.board, &fields.solvedBoard}) {
        for (auto& column : *grid) {
            for (std::int16_t& value : column) field(value);
        }
    }
}

SavedBytes encode(SavedFields fields) {
    SavedBytes bytes{};
    std::size_t at = 0;
    forEachField(fields, [&](std::int16_t value) {
        const auto bits = static_cast<std::uint16_t>(value);
        bytes[at++] = static_cast<unsigned char>(bits & 0xffu);
        bytes[at++] = static_cast<unsigned char>(bits >> 8);
    });
    return bytes;
}

SavedFields decode(const std::vector<unsigned char>& bytes) {
    SavedFields fields;
    std::size_t at = 0;
    forEachField(fields, [&](std::int16_t& value) {
        value = static_cast<std::int16_t>(bytes[at] | (bytes[at + 1] << 8));
        at += 2;
    });
    return fields;
}

SavedFields fieldsOf(const GameState& s) {
    SavedFields fields;
    fields.blankX = s.blankX;
    fields.blankY = s.blankY;
    fields.slideTargetX = s.slideTargetX;
    fields.slideTargetY = s.slideTargetY;
    fields.pictureIndex = s.pictureIndex;
    fields.shownPicture = s.shownPicture;
    for (int x = 0; x < kSide; ++x) {
        for (int y = 0; y < kSide; ++y) {
            fields.board[x][y] = s.board[x][y];
            fields.solvedBoard[x][y] = s.solvedBoard[x][y];
        }
    }
    return fields;
}

bool onBoard(std::int16_t coordinate) { return coordinate >= 0 && coordinate < kSide; }

// Tile x + 4y in cell (x, y), the gap in the last cell: where every puzzle starts.
bool isStandardSolvedArrangement(const std::int16_t (&grid)[kSide][kSide]) {
    for (int x = 0; x < kSide; ++x) {
        for (int y = 0; y < kSide; ++y) {
            if (grid[x][y] != (x == kSide - 1 && y == kSide - 1 ? -1 : x + kSide * y)) return false;
        }
    }
    return true;
}

// Tiles 0 to 14 once each, and the one gap at the stored gap.
bool holdsEveryTileOnce(const SavedFields& fields) {
    constexpr int kTiles = kSide * kSide - 1;
    bool seen[kTiles] = {};
    for (int x = 0; x < kSide; ++x) {
        for (int y = 0; y < kSide; ++y) {
            const std::int16_t tile = fields.board[x][y];
            const bool atGap = x == fields.blankX && y == fields.blankY;
            if (atGap != (tile == -1)) return false;
            if (atGap) continue;
            if (tile < 0 || tile >= kTiles || seen[tile]) return false;
            seen[tile] = true;
        }
    }
    return true;
}

// What the game itself writes: the gap and the slide target on the board,
// every tile once, the standard solved reference, and a picture number that
// is not negative. A picture number past the pictures found is no damage
// (pictures may have been removed since); the stored next picture is never used.
bool usable(const SavedFields& fields) {
    return onBoard(fields.blankX) && onBoard(fields.blankY) && onBoard(fields.slideTargetX) &&
           onBoard(fields.slideTargetY) && fields.shownPicture >= 0 && holdsEveryTileOnce(fields) &&
           isStandardSolvedArrangement(fields.solvedBoard);
}

// What start-up found in the saved game's place.
struct SavedGameRead {
    enum class Kind { None, Bytes, Unreadable } kind = Kind::None;
    std::vector<unsigned char> bytes;  // for Bytes
    int error = 0;                     // for Unreadable
};

// The saved game's bytes, one more than a saved game holds at most so that a
// longer file shows as such. No file, or something that is not a plain file
// (a folder, a pipe, a device), is no saved game and is never waited on. A
// file that is there but cannot be opened or read to its end is Unreadable:
// the player's game may still be in it.
SavedGameRead readSavedGame() {
    SavedGameRead result;
    std::size_t size = 0;
    platform::NotOpened why{};
    const int file = platform::openRegularFile(kSavedGameFile, size, &why);
    if (file < 0) {
        if (why == platform::NotOpened::Unopenable) {
            result.kind = SavedGameRead::Kind::Unreadable;
            result.error = errno;
        }
        return result;
    }
    std::vector<unsigned char> bytes(kSavedGameBytes + 1);
    int error = 0;
    const std::size_t got = platform::readUpTo(file, bytes.data(), bytes.size(), &error);
    close(file);
    if (error != 0) {
        result.kind = SavedGameRead::Kind::Unreadable;
        result.error = error;
        return result;
    }
    bytes.resize(got);
    result.kind = SavedGameRead::Kind::Bytes;
    result.bytes = std::move(bytes);
    return result;
}

// Why the file in the saved game's place must not be saved over this run;
// empty when it may.
std::string& notToBeSavedOver() {
    static std::string why;
    return why;
}

// True when the player has made the saved game read-only: it has no write
// permission at all, or none for this user.
bool savedGameReadOnly() {
    struct stat status {};
    if (stat(kSavedGameFile, &status) != 0 || !S_ISREG(status.st_mode)) return false;
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
    return access(kSavedGameFile, W_OK) != 0 && (errno == EACCES || errno == EPERM);
}

// The saved puzzle's picture: found by the name the extras kept, else by its
// number; picture 0 when it is no longer found.
std::int16_t resumedPicture(const GameState& s, const SavedGameChoice& choice,
                            std::int16_t savedNumber) {
    if (choice.pictureName) {
        const int number = pictureNumber(s, *choice.pictureName);
        return static_cast<std::int16_t>(number < 0 ? 0 : number);
    }
    return savedNumber < s.pictureCount ? savedNumber : 0;
}

}  // namespace

void loadSavedGame() {
    notToBeSavedOver().clear();
    const SavedGameRead read = readSavedGame();
    if (read.kind == SavedGameRead::Kind::Unreadable) {
        // Left exactly as it is: a new puzzle plays, and is not saved over it.
        notToBeSavedOver() = std::string("it cannot be read (") + std::strerror(read.error) + ")";
        startNewPuzzle();
        return;
    }
    if (read.kind == SavedGameRead::Kind::None) {
        startNewPuzzle();
        return;
    }
    const std::vector<unsigned char>* bytes = &read.bytes;
    SavedFields fields;
    if (bytes->size() == kSavedGameBytes) fields = decode(*bytes);
    if (bytes->size() != kSavedGameBytes || !usable(fields)) {
        // Kept as it is beside the others and never read again; when it
        // cannot be moved aside, it stays in place and is not saved over.
        if (!platform::keepAside(kSavedGameFile)) {
            notToBeSavedOver() = std::string("it is damaged and cannot be kept aside (") +
                                 std::strerror(errno) + ")";
        }
        startNewPuzzle();
        return;
    }
    const ExtrasHook& extras = installedExtras();
    SavedGameChoice choice;
    if (extras.savedGameFound) choice = extras.savedGameFound(*bytes);
    if (choice.freshPuzzle) {
        startNewPuzzle();
        return;
    }
    {
        std::lock_guard lock(gameMutex);
        GameState& s = gameState;
        // The file's board is the 4 x 4 one, whatever size was in play before.
        setBoardSize(s, kSide);
        s.blankX = fields.blankX;
        s.blankY = fields.blankY;
        s.slideTargetX = fields.slideTargetX;
        s.slideTargetY = fields.slideTargetY;
        for (int x = 0; x < kSide; ++x) {
            for (int y = 0; y < kSide; ++y) {
                s.board[x][y] = fields.board[x][y];
                s.solvedBoard[x][y] = fields.solvedBoard[x][y];
            }
        }
        // The models still carry picture 0; resuming puts the saved picture
        // in its place, or leaves picture 0 when that one is no longer found.
        s.pictureIndex = resumedPicture(s, choice, fields.shownPicture);
        s.shownPicture = 0;
    }
    resumePuzzle();
    // Sound is not on yet, so a board saved solved comes back solved in silence.
    std::lock_guard lock(gameMutex);
    if (checkSolved()) playCheer();
}

std::string saveGame() {
    SavedBytes bytes{};
    bool designBoard = true;
    {
        std::lock_guard lock(gameMutex);
        // The file has no place for a gliding tile: it lands first.
        landSlideSilently(gameState);
        designBoard = boardSizeOf(gameState) == kSide;
        if (designBoard) bytes = encode(fieldsOf(gameState));
    }
    const ExtrasHook& extras = installedExtras();
    if (!designBoard) {
        // The 76 bytes hold a 4 x 4 game only: the one kept there stays as it
        // is, and a board of another size goes where the extras keep it.
        return extras.otherSizeSaved ? extras.otherSizeSaved() : std::string();
    }
    if (!notToBeSavedOver().empty()) {
        platform::say("%s: this game is not saved: %s, so the game does not save over it.",
                      kSavedGameFile, notToBeSavedOver().c_str());
        return {};
    }
    if (savedGameReadOnly()) {
        platform::say("%s is read-only: this game is not saved over it.", kSavedGameFile);
        return {};
    }
    std::string failure;
    if (!platform::writeFileAtomically(kSavedGameFile, bytes.data(), bytes.size(), &failure)) {
        return std::string("The game could not be saved: ") + kSavedGameFile + ": " + failure + ".";
    }
    if (extras.savedGameWritten)
        extras.savedGameWritten(std::vector<unsigned char>(bytes.begin(), bytes.end()));
    return {};
}
