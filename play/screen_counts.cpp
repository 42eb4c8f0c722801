#include "play/screen_counts.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <optional>

#include "platform/platform.h"
#include "platform/say.h"
#include "play/companion.h"
#include "play/kept_json.h"
#include "play/limits.h"
#include "play/play_state.h"
#include "play/screen_tick.h"
#include "puzzle/game_state.h"
#include "puzzle/saved_game.h"
#include "puzzle/shared_state.h"

namespace {

// The companion's keys for this puzzle's moves and clock (seconds).
constexpr const char* kMovesKey = "moves";
constexpr const char* kTimeKey = "time";
constexpr double kSecondsPerTick = 1.0 / kTicksPerSecond;

struct ScreenCounts {
    Records records;
};

ScreenCounts& counts() {
    static ScreenCounts state;
    return state;
}

// Puzzles just finished go into the records, and the file is written; a
// records file the game could not read is said once, at the end.
void recordFinishedPuzzle(const std::string& picture, std::int32_t moves, std::int32_t ticks,
                          std::int32_t fewestPossible, int size) {
    if (picture.empty()) return;
    ScreenCounts& state = counts();
    state.records.add(picture, moves, ticks * kSecondsPerTick, recordTimeNow(), fewestPossible,
                      size);
    std::string failure;
    if (!state.records.save(&failure) && state.records.keptAsItIs().empty()) {
        platform::say("the records were not written: %s", failure.c_str());
    }
}

}  // namespace

const Records& keptRecords() { return counts().records; }

void startScreen() {
    std::string failure;
    counts().records = Records::load(&failure);
    if (!failure.empty()) platform::say("%s", failure.c_str());

    const bool firstStart = access(kSavedGameFile, F_OK) != 0;
    const auto moves = keptCount(resumedCompanion(), kMovesKey, kMostMoves);
    const auto seconds = keptCount(resumedCompanion(), kTimeKey, kMostPlayTicks * kSecondsPerTick);
    {
        std::lock_guard lock(gameMutex);
        PlayState& p = playState;
        if (moves) p.moveCount = static_cast<std::int32_t>(*moves);
        if (seconds) {
            p.playTicks = static_cast<std::int32_t>(
                std::min<long long>(std::llround(*seconds * kTicksPerSecond), kMostPlayTicks));
        }
        // A picture that comes back whole was counted when it was made whole.
        if (gameState.solved == 1) p.wholeTicks = kSixteenthTileSettleTicks;
        p.hintTicks = firstStart ? kHintTicks : 0;
    }
    keepBesideSavedGame(kMovesKey, [] {
        std::lock_guard lock(gameMutex);
        return nlohmann::json(playState.moveCount);
    });
    keepBesideSavedGame(kTimeKey, [] {
        std::lock_guard lock(gameMutex);
        return nlohmann::json(playState.playTicks * kSecondsPerTick);
    });
}

void endScreen() {
    const std::string& why = counts().records.keptAsItIs();
    if (why.empty()) return;
    platform::say(
        "%s: the records of this game are not kept: %s, so the game does not write over it.",
        kRecordsFile, why.c_str());
}

void screenFrameStarted() {
    const bool inPlay = platform::windowFocused();
    std::string picture;
    std::int32_t moves = 0;
    std::int32_t ticks = 0;
    std::int32_t fewest = 0;
    int size = kBoardSize;
    {
        std::lock_guard lock(gameMutex);
        PlayState& p = playState;
        p.windowInPlay = inPlay ? 1 : 0;
        if (p.finishPending == 0) return;
        p.finishPending = 0;
        picture = pictureName(gameState, gameState.shownPicture);
        moves = p.finishMoves;
        ticks = p.finishTicks;
        fewest = p.finishFewest;
        size = isBoardSize(p.finishSize) ? p.finishSize : kBoardSize;
    }
    recordFinishedPuzzle(picture, moves, ticks, fewest, size);
}

void screenWindowMinimised() {
    std::lock_guard lock(gameMutex);
    playState.windowInPlay = 0;
}
