// The first arrangement is kept as it was made and checked, when it comes
// back from beside the saved game, against the board it must lead to.
#include "play/restart.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <mutex>
#include <vector>

#include "platform/say.h"
#include "play/companion.h"
#include "play/next_picture.h"
#include "play/play_state.h"
#include "play/saved_game_companion.h"
#include "puzzle/game_state.h"
#include "puzzle/input_state.h"
#include "puzzle/shared_state.h"

namespace {

constexpr const char* kCompanionKey = "first";

using Cells = BoardGrid;

// Whether an arrangement of the tiles and the gap has an odd number of pairs
// out of order, the gap counted as the last tile, cells read row by row.
bool oddOrder(const Cells& board) {
    const int size = board.side;
    const int cells = size * size;
    int values[kMaxCellCount];
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x)
            values[size * y + x] = board[x][y] < 0 ? cells - 1 : board[x][y];
    }
    int outOfOrder = 0;
    for (int i = 0; i < cells; ++i) {
        for (int j = i + 1; j < cells; ++j) outOfOrder += values[i] > values[j] ? 1 : 0;
    }
    return outOfOrder % 2 == 1;
}

bool findGap(const Cells& board, int size, int& gapX, int& gapY) {
    for (int x = 0; x < size; ++x) {
        for (int y = 0; y < size; ++y) {
            if (board[x][y] < 0) {
                gapX = x;
                gapY = y;
                return true;
            }
        }
    }
    return false;
}

}  // namespace

// Every slide swaps the gap with a neighbour: it turns the order's oddness
// and moves the gap one cell. So two arrangements lead to each other exactly
// when their oddness differs as often as the gap's cells are apart.
bool arrangementsMeet(const BoardGrid& from, const BoardGrid& to) {
    int fromX = 0, fromY = 0, toX = 0, toY = 0;
    if (from.side != to.side || !findGap(from, from.side, fromX, fromY) ||
        !findGap(to, to.side, toX, toY))
        return false;
    const int apart = std::abs(fromX - toX) + std::abs(fromY - toY);
    return (oddOrder(from) != oddOrder(to)) == (apart % 2 == 1);
}

void processRestartKey(GameState& s, PlayState& p) {
    // Like N, R turns only a tray at rest.
    if (!pressedAgainWithin(keyDown('R'), p.latchRestart, p.restartAskTicks, s.spinState == 0))
        return;
    // Nothing to go back to: the question shows again, saying so.
    if (p.firstBoardKnown == 0) {
        p.restartAskTicks = kNextPictureAskTicks;
        return;
    }
    p.restartPending = 1;
    s.spinState = 1;
}

void rememberFirstArrangement(const GameState& s, PlayState& p) {
    p.firstBoard = s.board;
    p.firstBoardKnown = 1;
    p.restartPending = 0;
}

bool restartAtHalfTurn(GameState& s, PlayState& p) {
    if (p.restartPending != 1) return false;
    s.board = p.firstBoard;
    int gapX = boardSizeOf(s) - 1, gapY = boardSizeOf(s) - 1;
    findGap(s.board, boardSizeOf(s), gapX, gapY);
    s.blankX = s.slideTargetX = static_cast<std::int16_t>(gapX);
    s.blankY = s.slideTargetY = static_cast<std::int16_t>(gapY);
    // A tile gliding at the half turn belongs to the puzzle given up.
    s.sliding = 0;
    s.solved = 0;
    startPlayAfresh(p);
    p.wholeTicks = 0;
    p.restartPending = 0;
    s.fadingIn = 1;
    return true;
}

std::optional<BoardGrid> arrangementFrom(const nlohmann::json& cells, int size) {
    const int cellCount = size * size;
    const int gapAsTile = cellCount - 1;  // the gap counts as the last tile
    if (!isBoardSize(size) || !cells.is_array() ||
        cells.size() != static_cast<std::size_t>(cellCount))
        return std::nullopt;
    BoardGrid board;
    board.side = static_cast<std::int16_t>(size);
    bool seen[kMaxCellCount] = {};
    for (int i = 0; i < cellCount; ++i) {
        const nlohmann::json& cell = cells[static_cast<std::size_t>(i)];
        if (!cell.is_number_integer()) return std::nullopt;
        const auto tile = cell.get<std::int64_t>();
        if (tile < -1 || tile >= gapAsTile) return std::nullopt;
        const auto at = static_cast<std::size_t>(tile < 0 ? gapAsTile : tile);
        if (seen[at]) return std::nullopt;
        seen[at] = true;
        board[i / size][i % size] = static_cast<std::int16_t>(tile);
    }
    return board;
}

bool takeFirstArrangement(const nlohmann::json& first, const GameState& s, PlayState& p) {
    const std::optional<BoardGrid> cells = arrangementFrom(first, boardSizeOf(s));
    if (!cells || !arrangementsMeet(*cells, s.board)) return false;
    p.firstBoard = *cells;
    return true;
}

nlohmann::json firstArrangementKept(const PlayState& p) {
    if (p.firstBoardKnown == 0) return nlohmann::json();
    const int cellCount = p.firstBoard.side * p.firstBoard.side;
    return nlohmann::json(std::vector<int>(p.firstBoard.cells, p.firstBoard.cells + cellCount));
}

void carryFirstArrangementAcrossRuns() {
    const nlohmann::json& kept = resumedCompanion();
    const auto found = kept.find(kCompanionKey);
    {
        std::lock_guard lock(gameMutex);
        PlayState& p = playState;
        if (p.firstBoardKnown == 0 && found != kept.end()) {
            if (takeFirstArrangement(*found, gameState, p)) {
                p.firstBoardKnown = 1;
            } else {
                platform::say(
                    "%s: the first arrangement does not fit the saved game; this puzzle cannot "
                    "be restarted.",
                    kSavedGameCompanionFile);
            }
        }
    }
    keepBesideSavedGame(kCompanionKey, [] {
        std::lock_guard lock(gameMutex);
        return firstArrangementKept(playState);
    });
}
