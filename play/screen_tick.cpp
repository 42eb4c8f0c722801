#include "play/screen_tick.h"

#include <cstdint>

#include "play/play_state.h"
#include "play/tile_nudge.h"
#include "puzzle/game_state.h"

namespace {

bool boardInPlay(const GameState& s) {
    return s.solved == 0 && s.spinState == 0 && s.newPuzzleRequested == 0 && s.newPuzzleBusy == 0 &&
           s.quitRequested == 0;
}

// The clock starts with the puzzle's first move and runs on from there, also
// after undos back to no moves at all.
bool clockStarted(const PlayState& p) { return p.moveCount > 0 || p.playTicks > 0; }

void advanceClock(const GameState& s, PlayState& p) {
    // The help card is time out.
    if (p.windowInPlay == 1 && boardInPlay(s) && clockStarted(p) && p.helpShown == 0 &&
        p.playTicks < kMostPlayTicks)
        ++p.playTicks;
}

void advanceHint(PlayState& p) {
    if (p.hintTicks > 0) --p.hintTicks;
}

// The first tick of a whole picture notes the finished puzzle; a picture
// that comes back whole from the saved game starts settled, so it is not
// counted again.
void advanceWholePicture(const GameState& s, PlayState& p) {
    if (s.solved != 1) {
        p.wholeTicks = 0;
        return;
    }
    if (p.wholeTicks == 0) {
        // A puzzle the solver helped with sets no record.
        p.finishPending = p.helped == 0 ? 1 : 0;
        p.finishMoves = p.moveCount;
        p.finishTicks = p.playTicks;
        p.finishFewest = p.fewestPossible;
        p.finishHelped = p.helped;
        p.finishSize = static_cast<std::int16_t>(boardSizeOf(s));
    }
    if (p.wholeTicks < kSixteenthTileSettleTicks) ++p.wholeTicks;
}

}  // namespace

void toggleHelpCard(PlayState& p) {
    p.helpShown = p.helpShown == 1 ? 0 : 1;
    p.hintTicks = 0;  // the hint has done its work
}

void advanceScreenState(const GameState& s, PlayState& p) {
    advanceClock(s, p);
    advanceNudge(p);
    advanceHint(p);
    advanceWholePicture(s, p);
}
