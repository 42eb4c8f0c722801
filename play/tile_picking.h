// The mouse on the board: the tile under the pointer, picked with the tray's
// current turn and sway, and a left click on a tile in the gap's row or
// column sliding the tiles between it and the gap, one after another, each
// through the same door as an arrow key's slide. A click on any other tile nudges
// it (tile_nudge.h); clicks on the gap or off the board do nothing.
#pragma once

#include <optional>

#include "puzzle/slide.h"
#include "puzzle/tray_view.h"

struct GameState;
struct PlayState;

struct BoardPoint {
    double x = 0.0, y = 0.0;
};

// The point of the tiles' front plane, in the board frame, that window pixel
// (x, y) shows (x from the left, y from the top of a width x height window);
// nothing when the tray shows the eye its edge or its back there.
std::optional<BoardPoint> boardPointUnderPointer(int x, int y, int width, int height,
                                                 const TrayPose& pose);
// The board's cell at a point of the board frame; nothing off the board (the rim).
std::optional<BoardCell> cellAt(const BoardPoint& point, int boardSize = kBoardSize);

// A left click at window pixel (x, y) of a width x height window: the cell
// under it becomes the click's target when it lies in the gap's row or
// column; a tile elsewhere nudges.
// Main thread; takes gameMutex.
void clickAt(int x, int y, int width, int height);
// Once per tick, in the input step: the next slide towards the clicked cell,
// when no tile glides. Under gameMutex.
void processClickedSlides(GameState& s, PlayState& p);
