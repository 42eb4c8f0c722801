// A size change is a turn of the tray like a new picture's: the tick notes the
// size chosen and starts the turn; at the half turn, with the screen black,
// the main thread keeps the game left and puts on the one to come.
#include "play/board_sizes.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include "platform/file_bytes.h"
#include "platform/say.h"
#include "play/arrangement.h"
#include "play/companion.h"
#include "play/picture_succession.h"
#include "play/play_state.h"
#include "play/restart.h"
#include "play/saved_game_companion.h"
#include "play/screen_tick.h"
#include "play/sized_game_file.h"
#include "play/undo.h"
#include "puzzle/assets.h"
#include "puzzle/board.h"
#include "puzzle/game_state.h"
#include "puzzle/input_state.h"
#include "puzzle/saved_game.h"
#include "puzzle/shared_state.h"

namespace {

// The size last played, kept beside the saved game when it is not 4 x 4: a
// save of the 4 x 4 game writes the companion without it, as it always has.
constexpr const char* kCompanionKey = "boardSize";

struct SizeChanges {
    // The games left this run, by size: switching back resumes them even
    // when their file could not be written.
    std::optional<SizedGame> left[kMaxBoardSize + 1];
    // While a change is set up: the picture it puts on (-1, the one on show).
    std::optional<int> picture;
};

SizeChanges& changes() {
    static SizeChanges state;
    return state;
}

// A pad's shoulder buttons: LB one size smaller, RB one larger.
constexpr int kShoulders[2] = {VK_GAMEPAD_HINT, VK_GAMEPAD_REDO};

bool shouldersDown() { return keyDown(VK_GAMEPAD_HINT) || keyDown(VK_GAMEPAD_REDO); }

// The size a digit key held asks for; 0 for none.
int sizeKeyDown() {
    for (int size = kMinBoardSize; size <= kMaxBoardSize; ++size) {
        if (keyDown('0' + size) || keyDown(VK_NUMPAD0 + size)) return size;
    }
    return 0;
}

// The game on the board as it stands, with what the extras keep of it. Under gameMutex.
SizedGame gameInPlay(GameState& s, const PlayState& p) {
    // No file has a place for a gliding tile: it lands first.
    landSlideSilently(s);
    SizedGame game;
    game.board = s.board;
    game.picture = pictureName(s, s.shownPicture);
    game.moves = p.moveCount;
    game.playTicks = p.playTicks;
    game.first = firstArrangementKept(p);
    game.undo = historyLetters(p.undoHistory);
    game.helped = p.helped;
    return game;
}

SizedGame takeGameInPlay() {
    std::lock_guard lock(gameMutex);
    return gameInPlay(gameState, playState);
}

// The game left goes where its size is kept: a 4 x 4 one into the saved game,
// any other into its own file; either way it stays at hand for this run.
void keepGameLeft(SizedGame game) {
    const int size = game.size();
    if (size == kBoardSize) {
        const std::string failure = saveGame();
        if (!failure.empty()) platform::say("%s", failure.c_str());
    } else {
        std::string failure;
        if (!writeSizedGame(game, &failure)) {
            platform::say("%s: this %d x %d game is not kept: %s.", sizedGameFile(size).c_str(),
                          size, size, failure.c_str());
        }
    }
    changes().left[size] = std::move(game);
}

// A kept game back on the board, with its picture, moves, clock, first
// arrangement, undo history and help. gameMutex not held.
void resumeGame(const SizedGame& game) {
    changes().picture = keptGamePicture(game.picture);
    {
        std::lock_guard lock(gameMutex);
        GameState& s = gameState;
        setBoardSize(s, game.size());
        resetBoard();
        s.board = game.board;
        int gapX = game.size() - 1, gapY = game.size() - 1;
        gapOf(s.board, gapX, gapY);
        s.blankX = s.slideTargetX = static_cast<std::int16_t>(gapX);
        s.blankY = s.slideTargetY = static_cast<std::int16_t>(gapY);
    }
    resumePuzzle();
    std::lock_guard lock(gameMutex);
    GameState& s = gameState;
    PlayState& p = playState;
    startPlayAfresh(p);
    p.moveCount = game.moves;
    p.playTicks = game.playTicks;
    p.helped = game.helped;
    p.restartPending = 0;
    p.firstBoardKnown = 0;
    const std::string file = sizedGameFile(game.size());
    if (!game.first.is_null()) {
        if (takeFirstArrangement(game.first, s, p)) {
            p.firstBoardKnown = 1;
        } else {
            platform::say(
                "%s: the first arrangement does not fit the board; this puzzle cannot "
                "be restarted.",
                file.c_str());
        }
    }
    // A board kept whole comes back whole, with no cheer.
    checkSolved();
    p.wholeTicks = s.solved == 1 ? kSixteenthTileSettleTicks : 0;
    if (s.solved == 0 && !game.undo.empty()) {
        if (auto history = historyFromLetters(game.undo, s)) {
            p.undoHistory = std::move(*history);
        } else {
            platform::say("%s: the undo history does not fit the board; it starts empty.",
                          file.c_str());
        }
    }
}

// A fresh puzzle of the picture on show on a board of `size`. gameMutex not held.
void startFreshGame(int size) {
    {
        std::lock_guard lock(gameMutex);
        setBoardSize(gameState, size);
        changes().picture = -1;
    }
    startNewPuzzle();
}

// The game for `size`: the one left this run, else its file's (a damaged file
// is kept aside and said), else a fresh puzzle.
void putOnGameOfSize(int size) {
    std::optional<SizedGame> game = std::move(changes().left[size]);
    changes().left[size].reset();
    if (!game && size != kBoardSize) game = readSizedGame(size);
    if (game) {
        resumeGame(*game);
    } else {
        startFreshGame(size);
    }
    changes().picture.reset();
}

// The saved game's companion learns the size last played, whatever else it
// keeps for the 4 x 4 game in the saved game staying as it is.
void keepSizeBesideSavedGame(int size) {
    const platform::FileBytes saved(kSavedGameFile);
    if (!saved.opened() || saved.size() != static_cast<std::size_t>(kSavedGameBytes)) return;
    const std::vector<unsigned char> bytes(saved.data(), saved.data() + saved.size());
    nlohmann::json fields = readSavedGameCompanion(bytes);
    fields[kCompanionKey] = size;
    std::string failure;
    if (!writeSavedGameCompanion(bytes, std::move(fields), &failure)) {
        platform::say("%s: the board size played last is not kept: %s.", kSavedGameCompanionFile,
                      failure.c_str());
    }
}

}  // namespace

void processBoardSizeKeys(GameState& s, PlayState& p) {
    if (p.boardSizeSaidTicks > 0) --p.boardSizeSaidTicks;
    const bool shoulders = shouldersDown();
    if (!shoulders) p.shouldersTaken = 0;
    const int digit = sizeKeyDown();
    if (digit == 0 && !shoulders) {
        p.latchBoardSize = 0;
        return;
    }
    // One choice per press, as for every key the tick latches.
    if (p.latchBoardSize != 0) return;
    p.latchBoardSize = 1;
    // Only while N's question is the one on screen and the tray rests.
    const bool asking = s.spinState == 0 && p.nextPictureAskTicks > p.restartAskTicks;
    if (!asking) return;
    const int size = boardSizeOf(s);
    int chosen = digit;
    if (chosen == 0) {
        const bool smaller = keyDown(VK_GAMEPAD_HINT), larger = keyDown(VK_GAMEPAD_REDO);
        if (smaller == larger) return;
        p.shouldersTaken = 1;
        chosen = std::clamp(size + (larger ? 1 : -1), kMinBoardSize, kMaxBoardSize);
    }
    p.nextPictureAskTicks = 0;
    p.boardSizeSaid = static_cast<std::int16_t>(chosen);
    p.boardSizeSaidTicks = kBoardSizeSaidTicks;
    if (chosen == size) return;
    p.boardSizeChangeTo = static_cast<std::int16_t>(chosen);
    s.spinState = 1;
}

ShouldersHiddenWhileTaken::ShouldersHiddenWhileTaken(const PlayState& p)
    : hidden_(p.shouldersTaken != 0) {
    if (!hidden_) return;
    for (int i = 0; i < 2; ++i) {
        held_[i] = inputState.keys[kShoulders[i]];
        pressed_[i] = inputState.pressedSinceTick[kShoulders[i]];
        inputState.keys[kShoulders[i]] = inputState.pressedSinceTick[kShoulders[i]] = 0;
    }
}

ShouldersHiddenWhileTaken::~ShouldersHiddenWhileTaken() {
    if (!hidden_) return;
    for (int i = 0; i < 2; ++i) {
        inputState.keys[kShoulders[i]] = held_[i];
        inputState.pressedSinceTick[kShoulders[i]] = pressed_[i];
    }
}

bool boardSizeChangePending() {
    std::lock_guard lock(gameMutex);
    return playState.boardSizeChangeTo != 0;
}

bool takeBoardSizeChange() {
    int size = 0;
    {
        std::lock_guard lock(gameMutex);
        size = playState.boardSizeChangeTo;
        playState.boardSizeChangeTo = 0;
    }
    if (!isBoardSize(size)) return false;
    keepGameLeft(takeGameInPlay());
    putOnGameOfSize(size);
    return true;
}

bool boardSizeChangePicture(int& number) {
    if (!changes().picture) return false;
    number = *changes().picture;
    return true;
}

std::string saveOtherBoardSize() {
    const SizedGame game = takeGameInPlay();
    std::string failure;
    if (!writeSizedGame(game, &failure)) {
        return "The game could not be saved: " + sizedGameFile(game.size()) + ": " + failure + ".";
    }
    keepSizeBesideSavedGame(game.size());
    return {};
}

void carryBoardSizeAcrossRuns() {
    changes() = SizeChanges{};
    const nlohmann::json& kept = resumedCompanion();
    const auto found = kept.find(kCompanionKey);
    if (found == kept.end() || !found->is_number_integer()) return;
    const auto size = found->get<std::int64_t>();
    if (size == kBoardSize || !isBoardSize(static_cast<int>(size))) return;
    // The 4 x 4 game just resumed waits at hand, its file as it is.
    changes().left[kBoardSize] = takeGameInPlay();
    putOnGameOfSize(static_cast<int>(size));
}
