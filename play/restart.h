// Restart: R asks for three seconds whether the player means it ("Press R
// again to restart this puzzle"), and a second R within them turns the tray
// as for a new puzzle; at the half turn the same picture comes back in the
// arrangement this puzzle started from, with no moves, no time and nothing to
// undo or redo. A restart sets no record. The first arrangement is kept
// beside the saved game; a puzzle saved before it was kept cannot be
// restarted, and R says so.
#pragma once

#include <nlohmann/json.hpp>

struct GameState;
struct PlayState;

// Once per tick, in the input step: counts the question down and takes R,
// one press at a time. Under gameMutex.
void processRestartKey(GameState& s, PlayState& p);
// A new puzzle's board, just shuffled, is its first arrangement. Under gameMutex.
void rememberFirstArrangement(const GameState& s, PlayState& p);
// At the half turn: when the turn is a restart, the first arrangement back on
// the board, the moves, the clock and the histories at their start, and the
// fade-in begun; true then. Under gameMutex (the tick).
bool restartAtHalfTurn(GameState& s, PlayState& p);

// True when `first` (the board's cells column by column, 16 of them on the
// 4 x 4 board) holds
// every tile once and one gap, in an arrangement from which slides can reach
// the board of `s`. On true, it is put into p.firstBoard.
bool takeFirstArrangement(const nlohmann::json& first, const GameState& s, PlayState& p);
// Keeps the first arrangement beside the saved game from now on, and takes up
// the one kept for the saved game just resumed when it fits the board (a new
// puzzle has its own). Main thread, after loadSavedGame and before the tick starts.
void carryFirstArrangementAcrossRuns();
// The first arrangement as it is kept: the cells column by column, or null
// when it is not known.
nlohmann::json firstArrangementKept(const PlayState& p);
