#include "puzzle/tray_view.h"

#include <cmath>
#include <numbers>

#include "puzzle/game_state.h"

namespace {

constexpr float kRadiansPerDegree = std::numbers::pi_v<float> / 180.0f;

Matrix4 translation(float x, float y, float z) {
    Matrix4 matrix;
    const float by[3] = {x, y, z};
    matrix.setTranslation(by);
    return matrix;
}

}  // namespace

double verticalViewAngleDegrees(int width, int height) {
    if (width <= 0 || height <= 0 || width >= height) return kViewAngleDegrees;
    // The 45 degrees across the width: the height sees as much more as it is longer.
    const double halfAcross = std::tan(kViewAngleDegrees / 2.0 * std::numbers::pi / 180.0);
    const double halfUp = halfAcross * height / width;
    return 2.0 * std::atan(halfUp) * 180.0 / std::numbers::pi;
}

TrayPose trayPoseOf(const GameState& state) {
    TrayPose pose;
    pose.offsetX = state.trayOffsetX;
    pose.offsetY = state.trayOffsetY;
    pose.spinAngle = state.spinAngle;
    pose.swayAngleX = state.swayAngleX;
    pose.swayAngleY = state.swayAngleY;
    pose.boardSize = boardSizeOf(state);
    return pose;
}

Matrix4 trayTurnMatrix(const TrayPose& pose) {
    // Rz(0) Ry(vertical) Rx(horizontal): the turn about y first, as the
    // scene has always turned it.
    const float radians[3] = {pose.swayAngleX * kRadiansPerDegree,
                              (pose.swayAngleY + pose.spinAngle) * kRadiansPerDegree, 0.0f};
    Matrix4 matrix;
    matrix.setRotationRadians(radians);
    return matrix;
}

Matrix4 boardFrameToEye(const TrayPose& pose) {
    // The camera at (0, 0, 30) looking down -z with y up is a step back along z.
    Matrix4 matrix = translation(0.0f, 0.0f, -kEyeDistance);
    matrix.postMultiply(translation(pose.offsetX, pose.offsetY, 0.0f));
    matrix.postMultiply(trayTurnMatrix(pose));
    const float shift = boardFrameShift(pose.boardSize);
    matrix.postMultiply(translation(kBoardFrameX + shift, kBoardFrameY - shift, 0.0f));
    return matrix;
}
