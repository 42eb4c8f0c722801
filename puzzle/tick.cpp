// The game tick. A slide of one cell lands after 20 ticks, 21 when rounding in
// the float sums leaves it just short; a fade takes 100 ticks (101 for the
// same reason), a full turn 900 ticks, and the sways repeat every 3142 and
// 2856 ticks.
#include "puzzle/tick.h"

#include <cmath>
#include <mutex>

#include "puzzle/board.h"
#include "puzzle/extras_hook.h"
#include "puzzle/game_state.h"
#include "puzzle/input_step.h"
#include "puzzle/shared_state.h"
#include "puzzle/sound.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kSwayDegrees = 5.0f;
// The screen starts to darken 40 degrees before the half turn.
constexpr float kSpinFadeFrom = 140.0f;
constexpr float kSpinFadeUntil = 150.0f;
constexpr float kHalfTurn = 180.0f;
constexpr float kFullTurn = 360.0f;

void advanceSpin(GameState& s) {
    if (s.spinState != 1 && s.spinState != 2) return;
    const std::int16_t stateAtStart = s.spinState;
    // The spin waits while the main thread sets up the next puzzle.
    if (s.newPuzzleBusy == 0) s.spinAngle += kSpinSpeed * s.tickStep;
    if (s.fadingOut == 0 && s.spinAngle >= kSpinFadeFrom && s.spinAngle < kSpinFadeUntil) {
        s.fadingOut = 1;
    }
    if (stateAtStart == 1 && s.spinAngle >= kHalfTurn) {
        // The extras may take the half turn themselves (a restart keeps its picture).
        const ExtrasHook& extras = installedExtras();
        if (!extras.halfTurnTaken || !extras.halfTurnTaken(s)) s.newPuzzleRequested = 1;
        s.spinState = 2;
    }
    if (s.spinAngle >= kFullTurn) {
        s.spinAngle -= kFullTurn;
        s.spinState = 0;
    }
}

void advanceSwayAxis(float& angle, float& phase, float speed, std::int16_t tickStep) {
    angle = kSwayDegrees * std::sin(phase);
    phase += speed * tickStep;
    if (phase > kTwoPi) phase -= kTwoPi;
}

// Moves `position` towards `end`; true once it reaches or passes it.
bool stepTowards(float& position, float end, float amount) {
    if (position < end) {
        position += amount;
        return position >= end;
    }
    position -= amount;
    return position <= end;
}

void advanceSlide(GameState& s) {
    if (s.sliding != 1) return;
    // A glide takes as long on every board: smaller cells, slower tiles.
    const float amount =
        kSlideSpeed * s.tickStep * (cellSizeOf(boardSizeOf(s)) / static_cast<float>(kCellSize));
    const bool landed = s.slidePosX != s.slideEndX ? stepTowards(s.slidePosX, s.slideEndX, amount)
                                                   : stepTowards(s.slidePosY, s.slideEndY, amount);
    if (!landed) return;
    const Landing landing = landSlide(s);
    playLanding(landing);
    const ExtrasHook& extras = installedExtras();
    if (extras.slideLanded) extras.slideLanded(s, landing);
}

// A fade-in always wins: a fade-out wanted meanwhile is dropped when it ends,
// except Escape's, which starts then. An Escape is acted on or forgotten, never
// left to end the game at some later fade to black.
void advanceFades(GameState& s) {
    const float amount = kFadeSpeed * s.tickStep;
    if (s.fadingIn == 1) {
        s.fadeAlpha -= amount;
        if (s.fadeAlpha <= 0.0f) {
            s.fadeAlpha = 0.0f;
            s.fadingIn = 0;
            s.fadingOut = s.quitRequested == 1 ? 1 : 0;
        }
    } else if (s.fadingOut == 1) {
        s.fadeAlpha += amount;
        if (s.fadeAlpha >= 1.0f) {
            s.fadeAlpha = 1.0f;
            s.fadingIn = 0;
            s.fadingOut = 0;
            s.fadeOutDone = 1;
        }
    }
}

}  // namespace

void initTickState() {
    GameState& s = gameState;
    s.spinState = 0;
    s.spinAngle = 0.0f;
    s.swayPhaseX = 0.0f;
    s.swayPhaseY = kPi;  // the two sways start half a cycle apart
    s.swayAngleX = 0.0f;
    s.swayAngleY = 0.0f;
    s.fadeAlpha = 1.0f;
    s.fadingIn = 0;
    s.fadingOut = 0;
    s.fadeOutDone = 0;
    s.newPuzzleRequested = 0;
    s.newPuzzleBusy = 0;
    s.quitRequested = 0;
    s.latchRight = s.latchLeft = s.latchUp = s.latchDown = 0;
    s.trayOffsetX = 0.0f;
    s.trayOffsetY = -1.0f;
}

void playLanding(const Landing& landing) {
    playClick(landing.clickPan);
    if (landing.justSolved) playCheer();
}

void gameTick() {
    std::lock_guard lock(gameMutex);
    GameState& s = gameState;
    advanceSpin(s);
    advanceSwayAxis(s.swayAngleX, s.swayPhaseX, kSwaySpeedX, s.tickStep);
    advanceSwayAxis(s.swayAngleY, s.swayPhaseY, kSwaySpeedY, s.tickStep);
    advanceSlide(s);
    processInput();
    const ExtrasHook& extras = installedExtras();
    if (extras.tickTurn) extras.tickTurn(s);
    advanceFades(s);
    // Escape's fade has reached black: the main loop ends after its current pass.
    if (s.fadeOutDone == 1 && s.quitRequested == 1) endGame = 1;
}
