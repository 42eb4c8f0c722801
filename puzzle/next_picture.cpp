#include "puzzle/next_picture.h"

#include "puzzle/game_state.h"
#include "puzzle/input_state.h"

void processNextPictureKey() {
    GameState& s = gameState;
    if (s.nextPictureAskTicks > 0) --s.nextPictureAskTicks;
    if (!inputState.keys['N']) {
        s.latchNextPicture = 0;
        return;
    }
    if (s.latchNextPicture != 0) return;
    s.latchNextPicture = 1;
    // Like Enter, N turns only a tray at rest; while it turns N asks nothing.
    if (s.spinState != 0) return;
    if (s.nextPictureAskTicks > 0) {
        s.nextPictureAskTicks = 0;
        s.spinState = 1;
    } else {
        s.nextPictureAskTicks = kNextPictureAskTicks;
    }
}
