// Picking casts the ray through the pointer's pixel from the eye into the
// board frame and meets it with the plane of the tiles' faces. The camera and
// the tray are rigid turns and steps, so the way back is the transpose.
#include "play/tile_picking.h"

#include <cmath>
#include <mutex>
#include <numbers>

#include "play/play_state.h"
#include "play/solver_help.h"
#include "play/tile_nudge.h"
#include "play/undo.h"
#include "puzzle/board.h"
#include "puzzle/game_state.h"
#include "puzzle/shared_state.h"

namespace {

int stepTowards(int from, int to) { return from < to ? 1 : from > to ? -1 : 0; }

}  // namespace

std::optional<BoardPoint> boardPointUnderPointer(int x, int y, int width, int height,
                                                 const TrayPose& pose) {
    if (width <= 0 || height <= 0) return std::nullopt;
    // The pixel's centre, in the view's -1..1 with y up, then as a direction
    // from the eye.
    const double viewX = 2.0 * (x + 0.5) / width - 1.0;
    const double viewY = 1.0 - 2.0 * (y + 0.5) / height;
    const double slope =
        std::tan(verticalViewAngleDegrees(width, height) / 2.0 * std::numbers::pi / 180.0);
    const double eyeDirection[3] = {viewX * slope * width / height, viewY * slope, -1.0};

    // Board frame = R x + t in the eye's frame; back: x = R^T (eye - t).
    const Matrix4 toEye = boardFrameToEye(pose);
    const float* m = toEye.m;
    double origin[3], direction[3];
    for (int axis = 0; axis < 3; ++axis) {
        const float* column = m + 4 * axis;
        origin[axis] = -(column[0] * m[12] + column[1] * m[13] + column[2] * m[14]);
        direction[axis] =
            column[0] * eyeDirection[0] + column[1] * eyeDirection[1] + column[2] * eyeDirection[2];
    }
    // Only the faces turned towards the eye can be clicked.
    if (direction[2] >= -1e-6) return std::nullopt;
    const double along = (kTileFrontZ - origin[2]) / direction[2];
    if (along <= 0.0) return std::nullopt;
    return BoardPoint{origin[0] + along * direction[0], origin[1] + along * direction[1]};
}

std::optional<BoardCell> cellAt(const BoardPoint& point, int boardSize) {
    // Cell (x, y) has its origin at (4x, -4y) on the design's board, and
    // spans a cell's width centred on it; rows grow downwards.
    const double cell = cellSizeOf(boardSize);
    const int x = static_cast<int>(std::floor((point.x + cell / 2.0) / cell));
    const int y = static_cast<int>(std::floor((-point.y + cell / 2.0) / cell));
    if (x < 0 || x >= boardSize || y < 0 || y >= boardSize) return std::nullopt;
    return BoardCell{x, y};
}

void clickAt(int x, int y, int width, int height) {
    std::lock_guard lock(gameMutex);
    const GameState& s = gameState;
    PlayState& p = playState;
    // A click while the tray solves itself only gives the board back.
    if (clickStopsSelfSolving(p)) return;
    const auto point = boardPointUnderPointer(x, y, width, height, trayPoseOf(s));
    const auto cell = point ? cellAt(*point, boardSizeOf(s)) : std::nullopt;
    if (!cell) return;
    const bool inLine = cell->x == s.blankX || cell->y == s.blankY;
    if (cell->x == s.blankX && cell->y == s.blankY) return;
    // A tile that cannot move shows that the click was taken.
    if (!inLine) {
        nudgeTile(p, cell->x, cell->y);
        return;
    }
    p.clickPending = 1;
    p.clickTargetX = static_cast<std::int16_t>(cell->x);
    p.clickTargetY = static_cast<std::int16_t>(cell->y);
}

void processClickedSlides(GameState& s, PlayState& p) {
    if (p.clickPending == 0 || s.sliding != 0) return;
    // Keys may have moved the gap since the click: a target out of line is dropped.
    const bool sameColumn = p.clickTargetX == s.blankX;
    const bool sameRow = p.clickTargetY == s.blankY;
    if (sameColumn == sameRow) {
        p.clickPending = 0;
        return;
    }
    const std::optional<Slide> slide = slideIntoGap(s, stepTowards(s.blankX, p.clickTargetX),
                                                    stepTowards(s.blankY, p.clickTargetY));
    if (!slide || applySlide(s, *slide) != SlideVerdict::Started) {
        p.clickPending = 0;
        return;
    }
    rememberSlide(p, *slide);
    if (slide->from.x == p.clickTargetX && slide->from.y == p.clickTargetY) p.clickPending = 0;
}
