// Where the camera and the tray stand in a frame: the matrices the scene
// draws the tray with, and the same ones the pointer picks its tiles with, so
// that a click lands on the tile the player sees however the tray sways.
#pragma once

#include "model/matrix.h"
#include "puzzle/slide.h"

struct GameState;

// The eye at (0, 0, 30) looks at the origin, y up, through a view of 45
// degrees across the window's narrower side: from top to bottom in a window
// wider than it is tall, from side to side in one taller than it is wide, so
// that the tray fits either way.
constexpr float kEyeDistance = 30.0f;
constexpr double kViewAngleDegrees = 45.0;
// What the view holds, from the eye: from 1 to 1200 units.
constexpr double kNearPlane = 1.0;
constexpr double kFarPlane = 1200.0;
// The board frame lies 6 units left of and 6 above the tray's origin, so the
// sixteen cells sit around it.
constexpr float kBoardFrameX = -6.0f;
constexpr float kBoardFrameY = 6.0f;
// A board of another size fills the same square of the tray: its frame moves
// right and down by this much, so that its first cell's centre sits in the corner.
constexpr float boardFrameShift(int size) {
    return (cellSizeOf(size) - static_cast<float>(kCellSize)) / 2.0f;
}
// The tiles' front faces lie this far in front of their cells' origins.
constexpr float kTileFrontZ = 0.5f;

// The tray's place and turn in one frame (see GameState).
struct TrayPose {
    float offsetX = 0.0f, offsetY = 0.0f;
    float spinAngle = 0.0f;
    float swayAngleX = 0.0f, swayAngleY = 0.0f;
    int boardSize = kBoardSize;
};

// The view's angle from top to bottom, in degrees, for a width x height
// window: what the projection is set up with, and the picking uses.
double verticalViewAngleDegrees(int width, int height);

// The tray's pose as the game state has it now; the caller holds gameMutex
// once the tick runs.
TrayPose trayPoseOf(const GameState& state);
// The tray's turn, in degrees: the spin and the sway about the vertical axis,
// then the sway about the horizontal one.
Matrix4 trayTurnMatrix(const TrayPose& pose);
// From the board frame to the eye's: the camera, the tray's offset, its turn
// and the board frame's place in the tray.
Matrix4 boardFrameToEye(const TrayPose& pose);
