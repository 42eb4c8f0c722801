// The extras' turns in the game's code. Each entry of the hook is a thin
// step into the room that owns the behaviour.
#include "play/extras.h"

#include <cstdlib>

#include "pictures/picture_cache.h"
#include "play/board_sizes.h"
#include "play/companion.h"
#include "play/next_picture.h"
#include "play/picture_succession.h"
#include "play/play_state.h"
#include "play/restart.h"
#include "play/screen_counts.h"
#include "play/screen_overlay.h"
#include "play/screen_tick.h"
#include "play/solver_help.h"
#include "play/tile_picking.h"
#include "play/undo.h"
#include "puzzle/assets.h"
#include "puzzle/board.h"
#include "puzzle/extras_hook.h"
#include "puzzle/game_state.h"

namespace {

void onPlayerSlid(GameState&, const Slide& slide) { rememberSlide(playState, slide); }

// After the arrow keys: the board size while N asks, the solver's help, undo
// and redo, a click's slides, N and R, in that order.
void onInputTurn(GameState& s) {
    processBoardSizeKeys(s, playState);
    const ShouldersHiddenWhileTaken hidden(playState);
    processSolverHelp(s, playState);
    processUndoKeys(s, playState);
    processClickedSlides(s, playState);
    processNextPictureKey(s, playState);
    processRestartKey(s, playState);
}

// A whole picture is this puzzle's end: its moves can no longer be undone or redone.
void onSlideLanded(GameState& s, const Landing&) {
    if (s.solved != 1) return;
    playState.undoHistory.clear();
    playState.redoHistory.clear();
}

void onTickTurn(GameState& s) {
    advanceFewestPossible(s, playState);
    advanceScreenState(s, playState);
}

bool onHalfTurnTaken(GameState& s) { return restartAtHalfTurn(s, playState); }

void onPuzzleBegan(GameState& s, PuzzleStart start) {
    pictureBegan(s, playState, start);
    if (start != PuzzleStart::Fresh) return;
    startPlayAfresh(playState);
    rememberFirstArrangement(s, playState);
    // A fresh puzzle owes nothing to a companion.
    forgetResumedCompanion();
}

// A size change keeps its picture, or puts on its kept game's.
int onChoosePicture() {
    int number = -1;
    if (boardSizeChangePicture(number)) return number;
    return chooseNextPicture();
}

bool onNextPictureReady() { return boardSizeChangePending() || nextOwnPictureReady(); }

SavedGameChoice onSavedGameFound(const std::vector<unsigned char>& bytes) {
    takeCompanionOf(bytes);
    const SavedGameChoice choice = resumedPictures();
    if (choice.freshPuzzle) forgetResumedCompanion();
    return choice;
}

void onDrawInBoardFrame() { drawSixteenthTile(screenOfFrame(), gameModels()); }

void onDrawOverScene() { drawScreenOverlay(screenOfFrame()); }

}  // namespace

void installPlayExtras() {
    ExtrasHook hook;
    hook.playerSlid = onPlayerSlid;
    hook.inputTurn = onInputTurn;
    hook.slideLanded = onSlideLanded;
    hook.tickTurn = onTickTurn;
    hook.halfTurnTaken = onHalfTurnTaken;
    hook.puzzleBegan = onPuzzleBegan;
    hook.picturesBeforeBuiltIn = ownPicturesFirst;
    hook.choosePicture = onChoosePicture;
    hook.nextPictureReady = onNextPictureReady;
    hook.puzzleChangeTaken = takeBoardSizeChange;
    hook.windowReady = settleFirstPicture;
    hook.puzzleShown = askForNextPhotos;
    hook.savedGameFound = onSavedGameFound;
    hook.savedGameWritten = keepCompanionOf;
    hook.otherSizeSaved = saveOtherBoardSize;
    hook.frameTaken = takeScreenOfFrame;
    hook.tileOffset = nudgeOfFrame;
    hook.drawInBoardFrame = onDrawInBoardFrame;
    hook.drawOverScene = onDrawOverScene;
    installExtras(hook);
    keepPicturesBesideSavedGame();
}

void startPlayExtras() {
    startScreen();
    carryUndoHistoryAcrossRuns();
    carryFirstArrangementAcrossRuns();
    carrySolverHelpAcrossRuns();
    carryBoardSizeAcrossRuns();
    startSolverHelp(pictureCacheFolder(std::getenv("XDG_CACHE_HOME"), std::getenv("HOME")));
}

void endPlayExtras() {
    endSolverHelp();
    endScreen();
}
