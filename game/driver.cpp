#include "game/driver.h"

#include <malloc.h>

#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

#include "game/display.h"
#include "game/window_procedure.h"
#include "pictures/own_pictures.h"
#include "pictures/photo_imports.h"
#include "platform/platform.h"
#include "platform/say.h"
#include "platform/text.h"
#include "play/extras.h"
#include "play/screen_counts.h"
#include "puzzle/assets.h"
#include "puzzle/game_state.h"
#include "puzzle/input_state.h"
#include "puzzle/input_step.h"
#include "puzzle/saved_game.h"
#include "puzzle/scene.h"
#include "puzzle/shared_state.h"
#include "puzzle/sound.h"
#include "puzzle/tick.h"

namespace {

constexpr const char* kWindowTitle = "Quillmere";
// While nobody sees the game its ticks run 25 at a time, every 100 ms: on a
// virtual machine each wake-up of a thread costs some 50 microseconds, and
// 250 of them a second would be most of what an unseen game may spend.
constexpr int kUnseenTickBatch = 25;

// What goes on while the window is shown, once the settings are read and the
// GL library is loaded: the sounds load, the font is looked for, the pictures
// of the first puzzle are read. Begun before that loading, they would slow it
// down (it maps and relocates most of the libraries the game uses, and the
// window waits for it) instead of filling the wait for the window to show.
void beginWhileTheWindowShows() {
    beginStartSound();
    platform::lookForFontAhead();
    readGameTexturesAhead();
}

bool havePictures() {
    std::lock_guard lock(gameMutex);
    return gameState.pictureCount > 0;
}

}  // namespace

int runGame() {
    endGame = 0;
    // However the game ends, no photo reader outlives it.
    struct StopPhotoImports {
        ~StopPhotoImports() { stopPhotoImports(); }
    } stopPhotoImportsAtEnd;
    // A game started in a window leaves the desktop's pointer where it is.
    // The pointer waits where the tick holds it for the whole game.
    if (!startsInWindow()) platform::setPointerPosition(kPointerHoldX, kPointerHoldY);
    seedRandom(static_cast<std::uint32_t>(std::time(nullptr)));
    installPlayExtras();
    makeOwnPicturesFolder();
    scanPictures();
    // Every puzzle needs a picture; without one there is nothing to play.
    if (!havePictures()) {
        platform::showMessage("Error", "No pictures found: data/Game00.bmp is missing.",
                              platform::MessageIcon::Error);
        return 1;
    }
    initTickState();
    createGameModels();
    loadSavedGame();
    startPlayExtras();
    // Without a window no message could ever end the loop: stop here, before
    // the tick starts, and leave the saved game as it was. A quit signal
    // while the settings program ran is an orderly end, as a close is.
    // The sounds are all in the bank before the tick starts, so the first
    // click sounds as every later one.
    if (!openDisplay(kWindowTitle, beginWhileTheWindowShows)) {
        finishStartSound();
        return platform::quitSignalWaiting() ? 0 : 1;
    }
    loadGameTextures();
    finishStartSound();
    {
        std::lock_guard lock(gameMutex);
        gameState.tickStep = kTickMs;
    }
    platform::PeriodicTimer tickTimer;
    tickTimer.start(kTickMs, gameTick);
    {
        std::lock_guard lock(gameMutex);
        gameState.fadingIn = 1;
    }

    // One message or one frame per pass, never waiting for either. A close
    // ends the game with the code the window procedure posted (0); so does the
    // end of the Escape fade, which is a normal quit too, not the code of
    // whatever key happened to be the last message.
    int exitCode = 0;
    // The player ends the game with Escape or a close; a quit signal is not the player.
    bool endedBySignal = false;
    bool startFinished = false;
    while (endGame == 0) {
        platform::Message taken;
        if (platform::peekMessage(taken)) {
            if (taken.type == platform::MessageType::Quit) {
                exitCode = static_cast<int>(taken.wParam);
                endGame = 1;
            } else {
                if (taken.type == platform::MessageType::Close) endedBySignal = taken.bySignal;
                gameWindowProc(taken);
            }
        } else if (inputState.active && platform::frameWanted()) {
            tickTimer.batchTicks(1);
            screenFrameStarted();
            renderScene();
            presentFrame();
            if (!startFinished) {
                // The first frame has made what every frame uses: what the
                // start-up and it freed goes back to the system.
                malloc_trim(0);
                startFinished = true;
            }
        } else {
            // Nobody sees the window (minimised, hidden, fully covered), or an
            // unfocused full screen waits for its next frame: nothing drawn,
            // and no spinning; a message (shown again, a key) wakes the loop
            // at once. The clock still learns whether the window is in play.
            const bool unseen =
                !inputState.active || platform::windowView() == platform::WindowView::Unseen;
            tickTimer.batchTicks(unseen ? kUnseenTickBatch : 1);
            screenFrameStarted();
            platform::waitForMessageOrFrame();
        }
    }

    tickTimer.stop();
    const std::string saveFailure = saveGame();
    endPlayExtras();
    closeDisplay();
    // A save that fails is always said; to the player's face only when the
    // player ended the game, not when a signal did (nobody may be watching).
    if (!saveFailure.empty()) {
        if (endedBySignal) {
            platform::say("%s", saveFailure.c_str());
        } else {
            platform::showMessage("Error", saveFailure.c_str(), platform::MessageIcon::Error);
        }
    }
    return exitCode;
}
