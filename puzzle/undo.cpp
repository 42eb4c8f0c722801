// The undo history: one letter per slide, the arrow key that would make it.
// Undoing a slide is the opposite key's slide, started from where the gap is now.
#include "puzzle/undo.h"

#include <cstdio>
#include <mutex>

#include "puzzle/board.h"
#include "puzzle/game_state.h"
#include "puzzle/input_state.h"
#include "puzzle/saved_game.h"
#include "puzzle/saved_game_companion.h"
#include "puzzle/shared_state.h"

namespace {

constexpr const char* kCompanionKey = "undo";

// Each slide's letter and where its tile stood, relative to the gap it filled.
struct SlideLetter {
    char letter;
    int dx, dy;
};
constexpr SlideLetter kSlideLetters[] = {
    {'R', -1, 0},  // the tile left of the gap moved right
    {'L', +1, 0},
    {'U', 0, +1},  // the tile below the gap moved up
    {'D', 0, -1},
};

const SlideLetter* letterOf(char letter) {
    for (const SlideLetter& slide : kSlideLetters) {
        if (slide.letter == letter) return &slide;
    }
    return nullptr;
}

bool undoKeysHeld() {
    const auto& keys = inputState.keys;
    return keys[VK_BACK] || keys['U'] || (keys[VK_CONTROL] && keys['Z']);
}

}  // namespace

void rememberSlide(int dx, int dy) {
    std::string& history = gameState.undoHistory;
    for (const SlideLetter& slide : kSlideLetters) {
        if (slide.dx == dx && slide.dy == dy) history += slide.letter;
    }
    if (history.size() > kMostUndoSlides) history.erase(0, history.size() - kMostUndoSlides);
}

void processUndoKeys() {
    GameState& s = gameState;
    if (!undoKeysHeld()) {
        s.latchUndo = 0;
        return;
    }
    if (s.latchUndo != 0 || s.sliding != 0 || s.undoHistory.empty()) return;
    // The tile that filled the old gap stands where the gap was: on the far
    // side of the gap from where it came.
    const SlideLetter* last = letterOf(s.undoHistory.back());
    const int fromX = s.blankX - (last ? last->dx : 0);
    const int fromY = s.blankY - (last ? last->dy : 0);
    if (last == nullptr || !insideBoard(fromX, fromY)) {
        s.undoHistory.clear();  // not this board's history: nothing to take back
        return;
    }
    s.undoHistory.pop_back();
    startSlide(fromX, fromY);
    if (s.moveCount > 0) --s.moveCount;
    // A click's slides still to come would only redo what was undone.
    s.clickPending = 0;
    s.latchUndo = 1;
}

bool undoHistoryFits(const std::string& history) {
    if (history.size() > kMostUndoSlides) return false;
    int gapX = gameState.blankX;
    int gapY = gameState.blankY;
    for (auto letter = history.rbegin(); letter != history.rend(); ++letter) {
        const SlideLetter* slide = letterOf(*letter);
        if (slide == nullptr) return false;
        gapX -= slide->dx;
        gapY -= slide->dy;
        if (!insideBoard(gapX, gapY)) return false;
    }
    return true;
}

void carryUndoHistoryAcrossRuns() {
    const nlohmann::json& kept = resumedCompanion();
    const auto found = kept.find(kCompanionKey);
    {
        std::lock_guard lock(gameMutex);
        gameState.undoHistory.clear();
        if (found != kept.end() && gameState.solved == 0) {
            if (found->is_string() && undoHistoryFits(found->get<std::string>())) {
                gameState.undoHistory = found->get<std::string>();
            } else {
                std::fprintf(stderr,
                             "%s: the undo history does not fit the saved game; it starts "
                             "empty.\n",
                             kSavedGameCompanionFile);
            }
        }
    }
    keepBesideSavedGame(kCompanionKey, [] {
        std::lock_guard lock(gameMutex);
        return nlohmann::json(gameState.undoHistory);
    });
}
