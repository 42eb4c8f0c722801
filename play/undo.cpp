// Undo and redo: lists of slides. Undoing a slide is applying it reversed,
// through the same door as every other slide.
#include "play/undo.h"

#include <cstdio>
#include <mutex>

#include "platform/say.h"
#include "play/companion.h"
#include "play/limits.h"
#include "play/play_state.h"
#include "play/saved_game_companion.h"
#include "puzzle/board.h"
#include "puzzle/game_state.h"
#include "puzzle/input_state.h"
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

// Shift+U is redo, not undo.
bool undoKeysHeld() {
    return keyDown(VK_BACK) || (keyDown('U') && !keyDown(VK_SHIFT)) ||
           (keyDown(VK_CONTROL) && keyDown('Z'));
}

bool redoKeysHeld() {
    return (keyDown(VK_CONTROL) && keyDown('Y')) || (keyDown(VK_SHIFT) && keyDown('U')) ||
           keyDown(VK_GAMEPAD_REDO);
}

// Undo applies the last slide reversed: the tile goes back where it came from.
void undoLastSlide(GameState& s, PlayState& p) {
    if (p.undoHistory.empty()) return;
    if (applySlide(s, reversed(p.undoHistory.back())) != SlideVerdict::Started) {
        p.undoHistory.clear();  // not this board's history: nothing to take back
        p.redoHistory.clear();
        return;
    }
    p.redoHistory.push_back(p.undoHistory.back());
    p.undoHistory.pop_back();
    if (p.moveCount > 0) --p.moveCount;
    // A click's slides still to come would only redo what was undone.
    p.clickPending = 0;
}

// Redo applies again the slide the last undo took back.
void redoLastUndo(GameState& s, PlayState& p) {
    if (p.redoHistory.empty()) return;
    const Slide next = p.redoHistory.back();
    if (applySlide(s, next) != SlideVerdict::Started) {
        p.redoHistory.clear();
        return;
    }
    // A move like any other: it goes into the undo history and takes itself
    // off the redo history.
    rememberSlide(p, next);
    p.clickPending = 0;
}

}  // namespace

void rememberSlide(PlayState& p, const Slide& slide) {
    p.undoHistory.push_back(slide);
    // The very slide redo would make leaves the rest to redo; any other
    // slide goes another way, and nothing is left to redo.
    if (!p.redoHistory.empty() && p.redoHistory.back() == slide) {
        p.redoHistory.pop_back();
    } else {
        p.redoHistory.clear();
    }
    while (p.undoHistory.size() > kMostUndoSlides) p.undoHistory.pop_front();
    if (p.moveCount < kMostMoves) ++p.moveCount;
}

void processUndoKeys(GameState& s, PlayState& p) {
    const bool redo = redoKeysHeld();
    const bool undo = !redo && undoKeysHeld();
    // One latch for both: a press makes one undo or one redo, whichever its
    // keys said when the tick took it (also when there was nothing to do), and
    // Shift pressed or let go while U is held makes no other.
    if (!redo && !undo) {
        p.latchUndo = 0;
        return;
    }
    if (p.latchUndo != 0 || s.sliding != 0) return;
    p.latchUndo = 1;
    if (redo) {
        redoLastUndo(s, p);
    } else {
        undoLastSlide(s, p);
    }
}

std::string historyLetters(const std::deque<Slide>& history) {
    std::string letters;
    letters.reserve(history.size());
    for (const Slide& slide : history) {
        for (const SlideLetter& letter : kSlideLetters) {
            if (slide.from.x - slide.to.x == letter.dx && slide.from.y - slide.to.y == letter.dy)
                letters += letter.letter;
        }
    }
    return letters;
}

std::optional<std::deque<Slide>> historyFromLetters(const std::string& letters,
                                                    const GameState& s) {
    if (letters.size() > kMostUndoSlides) return std::nullopt;
    // Taken back one by one from the last, on a board of its own.
    BoardGrid board = s.board;
    BoardCell gap{s.blankX, s.blankY};
    std::deque<Slide> history;
    for (auto letter = letters.rbegin(); letter != letters.rend(); ++letter) {
        const SlideLetter* step = letterOf(*letter);
        if (step == nullptr) return std::nullopt;
        // The tile now in the gap the slide filled came from where the gap is.
        const BoardCell filled{gap.x - step->dx, gap.y - step->dy};
        if (!insideBoard(filled.x, filled.y)) return std::nullopt;
        history.push_front(Slide{board[filled.x][filled.y], gap, filled});
        board[gap.x][gap.y] = board[filled.x][filled.y];
        board[filled.x][filled.y] = -1;
        gap = filled;
    }
    return history;
}

bool undoHistoryFits(const std::string& letters) {
    return historyFromLetters(letters, gameState).has_value();
}

void carryUndoHistoryAcrossRuns() {
    const nlohmann::json& kept = resumedCompanion();
    const auto found = kept.find(kCompanionKey);
    {
        std::lock_guard lock(gameMutex);
        playState.undoHistory.clear();
        if (found != kept.end() && gameState.solved == 0) {
            std::optional<std::deque<Slide>> history;
            if (found->is_string())
                history = historyFromLetters(found->get<std::string>(), gameState);
            if (history) {
                playState.undoHistory = std::move(*history);
            } else {
                platform::say("%s: the undo history does not fit the saved game; it starts empty.",
                              kSavedGameCompanionFile);
            }
        }
    }
    keepBesideSavedGame(kCompanionKey, [] {
        std::lock_guard lock(gameMutex);
        return nlohmann::json(historyLetters(playState.undoHistory));
    });
}
