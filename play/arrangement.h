// Arrangements of a board's tiles as the kept files hold them: the cells
// column by column, -1 the gap. Read only when they hold every tile once and
// one gap; two arrangements of one size lead to each other by slides, or not.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>

#include "puzzle/slide.h"

/// The arrangement `cells` stand for on a size x size board, when they hold
/// every tile once and one gap; nothing otherwise.
std::optional<BoardGrid> arrangementFrom(const nlohmann::json& cells, int size);
/// Whether slides can lead from one arrangement to the other (both of one
/// size, each with one gap).
bool arrangementsMeet(const BoardGrid& from, const BoardGrid& to);
/// The gap's cell; false when the arrangement has none.
bool gapOf(const BoardGrid& board, int& gapX, int& gapY);
/// Tile x + size * y in cell (x, y), the gap in the last cell.
BoardGrid solvedArrangement(int size);
