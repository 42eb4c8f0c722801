// The first arrangement is kept as it was made and checked, when it comes
// back from beside the saved game, against the board it must lead to.
#include "play/restart.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/say.h"
#include "play/arrangement.h"
#include "play/companion.h"
#include "play/next_picture.h"
#include "play/play_state.h"
#include "play/saved_game_companion.h"
#include "puzzle/game_state.h"
#include "puzzle/input_state.h"
#include "puzzle/shared_state.h"

namespace {

constexpr const char* kCompanionKey = "first";

}  // namespace

void processRestartKey(GameState& s, PlayState& p) {
    // Like N, R turns only a tray at rest.
    if (!pressedAgainWithin(keyDown('R'), p.latchRestart, p.restartAskTicks, s.spinState == 0))
        return;
    // Nothing to go back to: the question shows again, saying so.
    if (p.firstBoardKnown == 0) {
        p.restartAskTicks = kNextPictureAskTicks;
        return;
    }
    p.restartPending = 1;
    s.spinState = 1;
}

void rememberFirstArrangement(const GameState& s, PlayState& p) {
    p.firstBoard = s.board;
    p.firstBoardKnown = 1;
    p.restartPending = 0;
}

bool restartAtHalfTurn(GameState& s, PlayState& p) {
    if (p.restartPending != 1) return false;
    s.board = p.firstBoard;
    int gapX = boardSizeOf(s) - 1, gapY = boardSizeOf(s) - 1;
    gapOf(s.board, gapX, gapY);
    s.blankX = s.slideTargetX = static_cast<std::int16_t>(gapX);
    s.blankY = s.slideTargetY = static_cast<std::int16_t>(gapY);
    // A tile gliding at the half turn belongs to the puzzle given up.
    s.sliding = 0;
    s.solved = 0;
    startPlayAfresh(p);
    p.wholeTicks = 0;
    p.restartPending = 0;
    s.fadingIn = 1;
    return true;
}

bool takeFirstArrangement(const nlohmann::json& first, const GameState& s, PlayState& p) {
    const std::optional<BoardGrid> cells = arrangementFrom(first, boardSizeOf(s));
    if (!cells || !arrangementsMeet(*cells, s.board)) return false;
    p.firstBoard = *cells;
    return true;
}

nlohmann::json firstArrangementKept(const PlayState& p) {
    if (p.firstBoardKnown == 0) return nlohmann::json();
    const int cellCount = p.firstBoard.side * p.firstBoard.side;
    return nlohmann::json(std::vector<int>(p.firstBoard.cells, p.firstBoard.cells + cellCount));
}

void carryFirstArrangementAcrossRuns() {
    const nlohmann::json& kept = resumedCompanion();
    const auto found = kept.find(kCompanionKey);
    {
        std::lock_guard lock(gameMutex);
        PlayState& p = playState;
        if (p.firstBoardKnown == 0 && found != kept.end()) {
            if (takeFirstArrangement(*found, gameState, p)) {
                p.firstBoardKnown = 1;
            } else {
                platform::say(
                    "%s: the first arrangement does not fit the saved game; this puzzle cannot "
                    "be restarted.",
                    kSavedGameCompanionFile);
            }
        }
    }
    keepBesideSavedGame(kCompanionKey, [] {
        std::lock_guard lock(gameMutex);
        return firstArrangementKept(playState);
    });
}
