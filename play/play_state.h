// The extras' own record, beside the game's: what undo and redo, clicks, the
// nudge, another picture at will, restart and the screen's text keep. One
// instance for the process, every field 0 (or empty) at program start. The
// tick thread and the main thread share it as they share GameState: both
// touch it only while holding gameMutex (puzzle/shared_state.h).
#pragma once

#include <cstdint>
#include <deque>
#include <set>
#include <string>

#include "puzzle/slide.h"

struct PlayState {
    // Slides the player has made in this puzzle (arrow keys, clicks, redos);
    // an undo takes one off. 0 at every new puzzle.
    std::int32_t moveCount;
    // The slides applied in this puzzle, oldest first: an undo applies the
    // last one reversed. Emptied at every new puzzle and when the picture is
    // whole; kept beside the saved game across runs.
    std::deque<Slide> undoHistory;
    // The slides undone, the latest last, for redo to apply again; emptied by
    // any other slide the player makes, and with the undo history.
    std::deque<Slide> redoHistory;
    // Latches like the arrow keys': one undo or redo, one N, one R per press.
    std::int16_t latchUndo, latchNextPicture, latchRestart;
    // Ticks left in which a second N turns to the next picture; while above 0
    // the screen asks for it.
    std::int32_t nextPictureAskTicks;
    // A clicked cell in the gap's row or column: the tick slides the tiles
    // between it and the gap one after another until the gap gets there.
    std::int16_t clickPending;
    std::int16_t clickTargetX, clickTargetY;
    // A clicked tile that cannot move nudges in its cell (x, y) for the ticks left.
    std::int16_t nudgeX, nudgeY;
    std::int32_t nudgeTicks;
    // The arrangement this puzzle started from, for a restart; firstBoardKnown
    // is 0 for a puzzle resumed from a saved game that did not keep it.
    BoardGrid firstBoard;
    std::int16_t firstBoardKnown;
    // The board size the player chose while N asked (board_sizes.h): the
    // size the turn under way goes to, 0 when it goes to no other size;
    // one choice per press; shouldersTaken is 1 while a gamepad's shoulder
    // button that chose a size is still held, so that it makes no hint or
    // redo; the size chosen, said on screen for the ticks left.
    std::int16_t boardSizeChangeTo;
    std::int16_t latchBoardSize;
    std::int16_t shouldersTaken;
    std::int16_t boardSizeSaid;
    std::int32_t boardSizeSaidTicks;
    // Ticks left in which a second R restarts the puzzle (the screen asks
    // meanwhile); restartPending makes the turn under way a restart, whose
    // half turn puts the first arrangement back instead of a new puzzle.
    std::int32_t restartAskTicks;
    std::int16_t restartPending;

    // What the screen shows beyond the board (screen_tick.h). The clock:
    // ticks played on this puzzle, 0 at every new puzzle and restart; it
    // starts with the puzzle's first move.
    std::int32_t playTicks;
    // 1 while the window is shown and has the keyboard focus; the clock runs
    // only then. Written by the main thread.
    std::int16_t windowInPlay;
    std::int16_t helpShown;
    // Ticks left for the first start's hint.
    std::int32_t hintTicks;
    // Ticks since the picture became whole (the sixteenth tile settles);
    // 0 while it is not.
    std::int32_t wholeTicks;
    // 1 when the player has just made the picture whole, until the main
    // thread has taken it for the records, with that puzzle's moves and ticks.
    std::int16_t finishPending;
    std::int32_t finishMoves, finishTicks;
    // What the finished puzzle's result and record show: the fewest moves
    // possible (0 when unknown) and how the solver helped (as `helped`).
    std::int32_t finishFewest;
    std::int16_t finishHelped;
    // The finished puzzle's board size, whose records it counts for.
    std::int16_t finishSize;

    // The solver's help (solver_help.h). hintWaiting: H asked for one slide
    // that has not been made yet. selfSolving: the tray solves itself, with
    // the slides still to make as the letters of their arrow keys (empty
    // while the solver thinks). solverWaitTicks: how long the solver has been
    // thought on for what is waiting, for the screen's "Thinking…".
    std::int16_t hintWaiting, selfSolving;
    std::string selfSolvingLetters;
    std::int32_t solverWaitTicks;
    // How the solver helped in this puzzle: 0 not at all, 1 a hint moved a
    // tile, 2 the tray solved itself. A helped puzzle sets no record.
    std::int16_t helped;
    // The fewest moves that solve this puzzle from its first arrangement; 0
    // while that is not known (yet, or at all).
    std::int32_t fewestPossible;

    // The pictures that have been on the tiles, by name, kept beside the
    // saved game: one never played before comes next.
    std::set<std::string> playedPictures;
};

extern PlayState playState;

// A puzzle played from its start: no moves, no time, nothing to undo or
// redo, no click's slides or nudge under way. Under gameMutex.
void startPlayAfresh(PlayState& p);
