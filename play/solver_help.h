// The solver's help to the player: H (a pad's left shoulder button) slides
// one tile along a shortest solution, Shift+H (the right stick pressed in)
// lets the tray solve itself one glide after another until any key or click
// gives the board back, and every puzzle's fewest possible moves from its
// first arrangement are worked out for the result line. The solver answers on
// worker threads (solver/background_solver.h): the tick only asks and looks
// for the answer, it never waits for one. The slides go through the same door
// as every other (puzzle/board.h), as moves like any other; a helped puzzle
// sets no record.
#pragma once

#include <cstdint>
#include <filesystem>

#include "puzzle/slide.h"
#include "puzzle/tick.h"
#include "solver/solver.h"

struct GameState;
struct PlayState;

// After this long without an answer the screen says the game is thinking.
constexpr int kThinkingTicks = kTicksPerSecond / 5;
// The fewest possible moves that are not known this long after the puzzle
// began are not shown at all (the tables' first build is part of it).
constexpr int kFewestPatienceTicks = 10 * kTicksPerSecond;

/// The solver's workers, with their 4x4 tables kept in `cacheFolder` (built
/// there on first need, in the background). Main thread, before the tick
/// starts; until then H and Shift+H do nothing and no fewest is worked out.
void startSolverHelp(const std::filesystem::path& cacheFolder);
/// Whether the solver helped with the puzzle is kept beside the saved game,
/// and taken up for the one resumed. Main thread, before the tick starts.
void carrySolverHelpAcrossRuns();
/// Stops the workers and waits for them; after the tick has stopped.
void endSolverHelp();

/// The input step's turn, first of the extras': H and Shift+H, any key that
/// stops the self-solving tray, and the solver's slides. Under gameMutex.
void processSolverHelp(GameState& s, PlayState& p);
/// Each tick: the fewest possible moves of the puzzle, asked for once its
/// first arrangement is known and taken when they come. Under gameMutex.
void advanceFewestPossible(const GameState& s, PlayState& p);
/// A click stops the self-solving tray (the click does nothing else). True
/// when it did. Under gameMutex.
bool clickStopsSelfSolving(PlayState& p);

/// The game's board as the solver reads it (no tile may be gliding).
solver::Board solverBoardOf(const BoardGrid& board);
