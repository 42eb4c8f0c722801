// The hint, the self-solving tray and the fewest possible moves: two
// background solvers sharing one source of the 4x4 tables, one for the
// player's questions and one for the puzzle's fewest. The tick asks, looks
// for the answer on later ticks, and checks that the board is still the one
// it asked about before it makes a slide of it. Between questions the
// tables go back to their file, to be mapped again for the next.
#include "play/solver_help.h"

#include <memory>
#include <mutex>
#include <optional>

#include "play/companion.h"
#include "play/limits.h"
#include "play/play_state.h"
#include "play/undo.h"
#include "puzzle/board.h"
#include "puzzle/game_state.h"
#include "puzzle/input_state.h"
#include "puzzle/shared_state.h"
#include "solver/background_solver.h"

namespace {

struct SolverHelp {
    std::shared_ptr<solver::TableSource> tables;
    std::unique_ptr<solver::BackgroundSolver> moves;   // hints and the self-solving tray
    std::unique_ptr<solver::BackgroundSolver> fewest;  // the fewest possible moves
    // The board the open question of `moves` is about, if one is open.
    std::optional<solver::Board> movesAsked;
    // The first arrangement the fewest were asked for, and how long ago.
    std::optional<solver::Board> fewestAsked;
    int fewestWaitTicks = 0;
    // The keys down when the tick last looked: a key down now that was not
    // then is a new press (a key held down repeats, and that is no press).
    bool wasDown[256] = {};
};

SolverHelp& help() {
    static SolverHelp state;
    return state;
}

bool boardInPlay(const GameState& s) {
    return s.solved == 0 && s.spinState == 0 && s.newPuzzleRequested == 0 && s.newPuzzleBusy == 0 &&
           s.quitRequested == 0;
}

// Where the tile a slide's letter moves stands, from the gap.
struct LetterStep {
    char letter;
    int dx, dy;
};
constexpr LetterStep kLetterSteps[] = {{'R', -1, 0}, {'L', +1, 0}, {'U', 0, +1}, {'D', 0, -1}};

std::optional<Slide> slideOfLetter(const GameState& s, char letter) {
    for (const LetterStep& step : kLetterSteps) {
        if (step.letter == letter) return slideIntoGap(s, step.dx, step.dy);
    }
    return std::nullopt;
}

// One slide the solver chose, made as a move like any other.
bool makeSolverSlide(GameState& s, PlayState& p, char letter, std::int16_t helpedAs) {
    const std::optional<Slide> slide = slideOfLetter(s, letter);
    if (!slide || applySlide(s, *slide) != SlideVerdict::Started) return false;
    rememberSlide(p, *slide);
    if (p.helped < helpedAs) p.helped = helpedAs;
    p.clickPending = 0;
    return true;
}

void stopWaiting(PlayState& p) {
    p.hintWaiting = 0;
    p.selfSolving = 0;
    p.selfSolvingLetters.clear();
    p.solverWaitTicks = 0;
    help().movesAsked.reset();
    if (help().moves) help().moves->cancel();
}

// A key pressed since the last tick that was not down then.
bool newKeyPressed() {
    bool pressed = false;
    for (int key = 0; key < 256; ++key) {
        const bool down = keyDown(key);
        if (down && !help().wasDown[key]) pressed = true;
        help().wasDown[key] = down;
    }
    return pressed;
}

void startAsking(PlayState& p, bool selfSolving) {
    stopWaiting(p);
    p.hintWaiting = selfSolving ? 0 : 1;
    p.selfSolving = selfSolving ? 1 : 0;
}

// The question and its answer, when a hint or the self-solving tray waits for one.
void followTheSolver(GameState& s, PlayState& p) {
    SolverHelp& h = help();
    if (s.sliding != 0) return;
    const solver::Board board = solverBoardOf(s.board);
    if (!h.movesAsked) {
        h.movesAsked = board;
        h.moves->ask(board);
        return;
    }
    if (!(*h.movesAsked == board)) {
        // The board moved on without the answer: a hint is no longer wanted.
        stopWaiting(p);
        return;
    }
    if (p.solverWaitTicks < kMostPlayTicks) ++p.solverWaitTicks;
    const std::optional<solver::Reply> reply = h.moves->answer();
    if (!reply) return;
    h.movesAsked.reset();
    if (!(reply->board == board) || !reply->answer || reply->answer.slides.empty()) {
        stopWaiting(p);
        return;
    }
    const std::string letters = solver::keyLetters(reply->answer.slides);
    p.solverWaitTicks = 0;
    if (p.hintWaiting == 1) {
        p.hintWaiting = 0;
        makeSolverSlide(s, p, letters.front(), 1);
    } else {
        p.selfSolvingLetters = letters;
    }
}

// The self-solving tray's next glide, once the one before has landed.
void nextSelfSolvingSlide(GameState& s, PlayState& p) {
    if (s.sliding != 0) return;
    const char letter = p.selfSolvingLetters.front();
    p.selfSolvingLetters.erase(0, 1);
    if (!makeSolverSlide(s, p, letter, 2)) stopWaiting(p);
}

}  // namespace

solver::Board solverBoardOf(const BoardGrid& board) {
    // Tile t belongs in cell t, the solver's tile t + 1 in cell t; the gap
    // (-1) is the solver's 0. The board's cells run column by column, the
    // solver's row by row.
    solver::Board out;
    out.size = board.side;
    for (int x = 0; x < board.side; ++x) {
        for (int y = 0; y < board.side; ++y) {
            out.cells[static_cast<std::size_t>(y * board.side + x)] =
                static_cast<std::uint8_t>(board[x][y] + 1);
        }
    }
    return out;
}

void startSolverHelp(const std::filesystem::path& cacheFolder) {
    SolverHelp& h = help();
    h.tables = std::make_shared<solver::TableSource>(cacheFolder);
    h.moves = std::make_unique<solver::BackgroundSolver>(h.tables);
    h.fewest = std::make_unique<solver::BackgroundSolver>(h.tables);
    h.movesAsked.reset();
    h.fewestAsked.reset();
    h.fewestWaitTicks = 0;
}

void carrySolverHelpAcrossRuns() {
    constexpr const char* kCompanionKey = "helped";
    const nlohmann::json& kept = resumedCompanion();
    const auto found = kept.find(kCompanionKey);
    {
        std::lock_guard lock(gameMutex);
        playState.helped = 0;
        if (found != kept.end() && found->is_number_integer()) {
            const auto helped = found->get<long long>();
            if (helped >= 1 && helped <= 2) playState.helped = static_cast<std::int16_t>(helped);
        }
    }
    keepBesideSavedGame(kCompanionKey, [] {
        std::lock_guard lock(gameMutex);
        return nlohmann::json(playState.helped);
    });
}

void endSolverHelp() {
    SolverHelp& h = help();
    h.moves.reset();
    h.fewest.reset();
    h.tables.reset();
    h.movesAsked.reset();
    h.fewestAsked.reset();
}

void processSolverHelp(GameState& s, PlayState& p) {
    const bool pressed = newKeyPressed();
    if (!help().moves) return;
    const bool waiting = p.hintWaiting == 1 || p.selfSolving == 1;
    if (!boardInPlay(s)) {
        if (waiting) stopWaiting(p);
        return;
    }
    const bool solveKeys =
        (keyDown('H') && keyDown(VK_SHIFT)) || keyDown(VK_GAMEPAD_SOLVE);
    const bool hintKeys = !solveKeys && (keyDown('H') || keyDown(VK_GAMEPAD_HINT));
    if (p.selfSolving == 1 && pressed) {
        // Any key gives the board back to the player.
        stopWaiting(p);
        return;
    }
    if (pressed && solveKeys) startAsking(p, true);
    if (pressed && hintKeys && p.hintWaiting == 0) startAsking(p, false);

    if (p.selfSolving == 1 && !p.selfSolvingLetters.empty()) {
        nextSelfSolvingSlide(s, p);
    } else if (p.hintWaiting == 1 || p.selfSolving == 1) {
        followTheSolver(s, p);
    }
}

bool clickStopsSelfSolving(PlayState& p) {
    if (p.selfSolving == 0) return false;
    stopWaiting(p);
    return true;
}

void advanceFewestPossible(const GameState&, PlayState& p) {
    SolverHelp& h = help();
    if (!h.fewest) return;
    // No question open: the memory goes back until the next one.
    if (!h.moves->busy() && !h.fewest->busy()) h.tables->release();
    if (p.firstBoardKnown == 0) return;
    const solver::Board first = solverBoardOf(p.firstBoard);
    if (!h.fewestAsked || !(*h.fewestAsked == first)) {
        // A new puzzle (or one resumed): its fewest are asked for afresh.
        p.fewestPossible = 0;
        h.fewestAsked = first;
        h.fewestWaitTicks = 0;
        h.fewest->ask(first);
        return;
    }
    if (p.fewestPossible > 0 || h.fewestWaitTicks > kFewestPatienceTicks) return;
    if (++h.fewestWaitTicks > kFewestPatienceTicks) {
        h.fewest->cancel();  // too long: nothing is shown rather than a guess
        return;
    }
    const std::optional<solver::Reply> reply = h.fewest->answer();
    if (!reply) return;
    if (reply->board == first && reply->answer && reply->answer.shortest) {
        p.fewestPossible = static_cast<std::int32_t>(reply->answer.slides.size());
    } else {
        h.fewestWaitTicks = kFewestPatienceTicks + 1;  // no shortest answer: none shown
    }
}
