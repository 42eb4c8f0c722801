// A click on the board: which cell a window pixel shows, with the tray still,
// swayed and turned away, and in a tall narrow window; the slides a click
// queues, tick by tick, each started as its arrow key would be; the nudge of
// a tile that cannot move.
#include <algorithm>
#include <cmath>

#include "play/tile_nudge.h"
#include "play/tile_picking.h"
#include "tests/play/play_fixture.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// The pixel (from the top left) that shows a board point on the tiles' faces
// of a still tray, worked out the way a camera does, independently of the
// picking: the eye at (0, 0, 30), the board frame at (-6, 5), and a 45
// degree view across the window's narrower side.
std::pair<int, int> pixelShowing(double boardX, double boardY, int width = kWidth,
                                 int height = kHeight) {
    const double f = 1.0 / std::tan(22.5 * M_PI / 180.0);
    const double depth = 30.0 - kTileFrontZ;
    const double narrower = std::min(width, height);
    const double viewX = f * narrower / width * (boardX - 6.0) / depth;
    const double viewY = f * narrower / height * (boardY + 5.0) / depth;
    return {static_cast<int>((viewX + 1.0) / 2.0 * width),
            static_cast<int>((1.0 - viewY) / 2.0 * height)};
}

TrayPose stillTray() {
    TrayPose pose;
    pose.offsetY = -1.0f;
    return pose;
}

std::optional<BoardCell> cellUnder(std::pair<int, int> pixel, const TrayPose& pose) {
    const auto point = boardPointUnderPointer(pixel.first, pixel.second, kWidth, kHeight, pose);
    return point ? cellAt(*point) : std::nullopt;
}

TEST(TilePicking, EveryCellOfAStillTrayAndNothingOnTheRim) {
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // The middle and the four corners of the tile's face.
            for (auto [dx, dy] :
                 {std::pair{0.0, 0.0}, {-1.7, 1.7}, {1.7, 1.7}, {-1.7, -1.7}, {1.7, -1.7}}) {
                EXPECT_EQ(cellUnder(pixelShowing(4.0 * x + dx, -4.0 * y + dy), stillTray()),
                          (BoardCell{x, y}))
                    << "cell " << x << ", " << y << " at " << dx << ", " << dy;
            }
        }
    }
    // The rim round the board, and far outside it.
    for (auto [bx, by] :
         {std::pair{-2.6, -6.0}, {14.6, -6.0}, {6.0, 2.6}, {6.0, -14.6}, {-20.0, 0.0}}) {
        EXPECT_EQ(cellUnder(pixelShowing(bx, by), stillTray()), std::nullopt) << bx << ", " << by;
    }
}

// The other boards fill the same square of the tray: cell (x, y) of a board
// `size` cells a side has its centre cell * (x + 1/2) units from the square's
// left and top edges, where the 4 x 4 board's frame puts -2 and 2.
TEST(TilePicking, EveryCellOfEveryBoardSizeAndNothingOnTheRim) {
    for (int size : {3, 4, 5, 6}) {
        TrayPose pose = stillTray();
        pose.boardSize = size;
        const double cell = 16.0 / size;
        const double reach = cell / 2 - 0.2;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const double centreX = -2.0 + cell * (x + 0.5);
                const double centreY = 2.0 - cell * (y + 0.5);
                for (auto [dx, dy] : {std::pair{0.0, 0.0}, {-reach, reach}, {reach, -reach}}) {
                    const auto pixel = pixelShowing(centreX + dx, centreY + dy);
                    const auto point =
                        boardPointUnderPointer(pixel.first, pixel.second, kWidth, kHeight, pose);
                    ASSERT_TRUE(point.has_value());
                    EXPECT_EQ(cellAt(*point, size), (BoardCell{x, y}))
                        << size << " x " << size << ": cell " << x << ", " << y;
                }
            }
        }
        for (auto [bx, by] : {std::pair{-2.6, -6.0}, {14.6, -6.0}, {6.0, 2.6}, {6.0, -14.6}}) {
            const auto pixel = pixelShowing(bx, by);
            const auto point =
                boardPointUnderPointer(pixel.first, pixel.second, kWidth, kHeight, pose);
            EXPECT_FALSE(point && cellAt(*point, size)) << size << ": " << bx << ", " << by;
        }
    }
}

TEST(TilePicking, ATallNarrowWindowSeesTheWholeTrayAndPicksTheTileSeen) {
    constexpr int kNarrow = 400, kTall = 700;
    // The tray's outer rim (9.2 units from its middle) lies inside the window on both sides.
    const auto left = pixelShowing(6.0 - 9.2, -6.0, kNarrow, kTall);
    const auto right = pixelShowing(6.0 + 9.2, -6.0, kNarrow, kTall);
    EXPECT_GT(left.first, 0);
    EXPECT_LT(right.first, kNarrow - 1);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            for (auto [dx, dy] : {std::pair{0.0, 0.0}, {-1.7, 1.7}, {1.7, -1.7}}) {
                const auto [px, py] = pixelShowing(4.0 * x + dx, -4.0 * y + dy, kNarrow, kTall);
                const auto point = boardPointUnderPointer(px, py, kNarrow, kTall, stillTray());
                ASSERT_TRUE(point.has_value());
                EXPECT_EQ(cellAt(*point), (BoardCell{x, y})) << "cell " << x << ", " << y;
            }
        }
    }
    EXPECT_NEAR(verticalViewAngleDegrees(1024, 768), 45.0, 1e-9);
    EXPECT_NEAR(verticalViewAngleDegrees(700, 700), 45.0, 1e-9);
}

TEST(TilePicking, ATurnedTrayIsPickedAsTurnedAndItsBackNotAtAll) {
    // Turned 40 degrees, the tray's right half leans away: the pixel that
    // shows the right edge of cell (2, 1) of a still tray shows cell (3, 1).
    TrayPose turned = stillTray();
    turned.spinAngle = 40.0f;
    ASSERT_EQ(cellUnder(pixelShowing(9.6, -4.0), stillTray()), (BoardCell{2, 1}));
    const auto pixel = pixelShowing(9.6, -4.0);
    const auto cell = cellUnder(pixel, turned);
    ASSERT_TRUE(cell.has_value());
    EXPECT_EQ(cell->x, 3);
    EXPECT_EQ(cell->y, 1);

    TrayPose back = stillTray();
    back.spinAngle = 180.0f;
    EXPECT_EQ(boardPointUnderPointer(kWidth / 2, kHeight / 2, kWidth, kHeight, back), std::nullopt);
}

using ClickTest = PlayTest;

TEST_F(ClickTest, AClickTwoCellsFromTheGapSlidesBothTilesOneAfterTheOther) {
    // The gap in (3, 2); the click on (1, 2): (2, 2) moves right, then (1, 2).
    moveGapTo(3, 2);
    const std::int16_t near = gameState.board[2][2], far = gameState.board[1][2];
    const auto [x, y] = pixelShowing(4.0, -8.0);
    gameTick();  // the tray's pose of this tick
    clickAt(x, y, kWidth, kHeight);
    gameTick();
    EXPECT_EQ(gameState.sliding, 1);
    EXPECT_EQ(gameState.slidingTile, near);
    EXPECT_EQ(playState.moveCount, 1);
    const int first = ticksUntilLanded();
    EXPECT_TRUE(first == 20 || first == 21) << first;
    EXPECT_EQ(gameState.sliding, 1) << "the second slide starts on the landing's tick";
    EXPECT_EQ(gameState.slidingTile, far);
    ticksUntilLanded();
    for (int n = 0; n < 30; ++n) gameTick();
    EXPECT_EQ(gameState.board[3][2], near);
    EXPECT_EQ(gameState.board[2][2], far);
    EXPECT_EQ(gameState.blankX, 1);
    EXPECT_EQ(gameState.blankY, 2);
    EXPECT_EQ(playState.moveCount, 2);
    EXPECT_EQ(undoLetters(), "RR");
    EXPECT_EQ(audio.plays().size(), 2u) << "a click each";
}

TEST_F(ClickTest, ClicksOffTheGapsRowAndColumnOnTheGapOrTheRimMoveNothing) {
    moveGapTo(3, 2);
    gameTick();
    const GameState before = gameState;
    for (auto [bx, by] : {std::pair{0.0, 0.0}, {12.0, -8.0}, {-2.6, -8.0}, {14.6, -8.0}}) {
        const auto [x, y] = pixelShowing(bx, by);
        clickAt(x, y, kWidth, kHeight);
        EXPECT_EQ(playState.clickPending, 0) << bx << ", " << by;
    }
    for (int n = 0; n < 30; ++n) gameTick();
    EXPECT_EQ(playState.moveCount, 0);
    EXPECT_TRUE(
        std::equal(&gameState.board[0][0], &gameState.board[0][0] + 16, &before.board[0][0]));
}

TEST_F(ClickTest, ATileThatCannotMoveNudgesInItsCellAndNothingElseChanges) {
    moveGapTo(3, 2);
    gameTick();
    const GameState before = gameState;
    const auto [x, y] = pixelShowing(4.0, -4.0);  // cell (1, 1): not in line with the gap
    clickAt(x, y, kWidth, kHeight);
    EXPECT_EQ(playState.clickPending, 0);
    EXPECT_EQ(playState.nudgeTicks, kNudgeTicks);
    EXPECT_EQ(playState.nudgeX, 1);
    EXPECT_EQ(playState.nudgeY, 1);

    // It shakes to the side and back, dying away, and then stands where it was.
    float widest = 0.0f;
    for (int n = 0; n < kNudgeTicks; ++n) {
        widest = std::max(widest, std::abs(nudgeOffset(playState.nudgeTicks)));
        gameTick();
    }
    EXPECT_GT(widest, 0.2f) << "a nudge one can see: a twentieth of a cell or more";
    EXPECT_LT(widest, 1.0f) << "and no more than a quarter of one";
    EXPECT_EQ(playState.nudgeTicks, 0);
    EXPECT_EQ(nudgeOffset(playState.nudgeTicks), 0.0f);
    EXPECT_EQ(playState.moveCount, 0);
    EXPECT_EQ(audio.plays().size(), 0u);
    EXPECT_TRUE(
        std::equal(&gameState.board[0][0], &gameState.board[0][0] + 16, &before.board[0][0]));

    // The gap and the rim nudge nothing.
    for (auto [bx, by] : {std::pair{12.0, -8.0}, {-2.6, -8.0}}) {
        const auto [gx, gy] = pixelShowing(bx, by);
        clickAt(gx, gy, kWidth, kHeight);
        EXPECT_EQ(playState.nudgeTicks, 0) << bx << ", " << by;
    }
}

TEST_F(ClickTest, KeysThatTakeTheGapOutOfLineEndTheClicksSlides) {
    moveGapTo(3, 3);
    const auto [x, y] = pixelShowing(0.0, -12.0);  // cell (0, 3): three slides
    clickAt(x, y, kWidth, kHeight);
    gameTick();
    press(VK_DOWN);  // waits for the landing, then takes the gap up out of row 3
    ticksUntilLanded();
    release(VK_DOWN);
    ASSERT_EQ(gameState.blankY, 2);
    for (int n = 0; n < 100; ++n) gameTick();
    EXPECT_EQ(playState.moveCount, 2);
    EXPECT_EQ(playState.clickPending, 0);

    // An undo ends them too: it would only be slid again.
    moveGapTo(3, 3);
    clickAt(x, y, kWidth, kHeight);
    gameTick();
    press(VK_BACK);
    ticksUntilLanded();
    release(VK_BACK);
    for (int n = 0; n < 100; ++n) gameTick();
    EXPECT_EQ(playState.clickPending, 0);
    EXPECT_EQ(gameState.blankX, 3);
    EXPECT_EQ(gameState.blankY, 3);
}

}  // namespace
