#include "play/play_state.h"

PlayState playState{};

void startPlayAfresh(PlayState& p) {
    p.moveCount = 0;
    p.playTicks = 0;
    p.undoHistory.clear();
    p.redoHistory.clear();
    p.clickPending = 0;
    p.nudgeTicks = 0;
    p.hintWaiting = 0;
    p.selfSolving = 0;
    p.selfSolvingLetters.clear();
    p.solverWaitTicks = 0;
    p.helped = 0;
}
