// The scene drawn in a real GL context (Mesa, through SDL's offscreen video
// driver) with the game's own models and fixed rendering state, and read back:
// which tile shows in which cell, the gliding tile, the sign, the fades, the
// puzzle change, the tiles drawn group by group against tile by tile at
// every board size, and tiles' backs that nothing shows. The pictures are
// coded (game_folder.h), so a few pixels tell which picture and which
// sixteenth a tile shows.
#include "puzzle/scene.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <mutex>
#include <optional>

#include "game/display.h"
#include "puzzle/assets.h"
#include "puzzle/extras_hook.h"
#include "puzzle/shared_state.h"
#include "puzzle/tray_view.h"
#include "play/screen_overlay.h"
#include "play/tile_picking.h"
#include "tests/play/play_fixture.h"
#include "tests/game/offscreen_environment.h"
#include "tests/model/gl_context.h"
#include "tests/puzzle/game_folder.h"
#include "tests/puzzle/scene_window.h"

namespace {

using testing_game::GameFolder;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
// Where a tile's front face lies, in front of its cell's origin.
constexpr double kTileFrontZ = 0.5;

using Frame = std::vector<std::array<int, 3>>;

class SceneTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        keepGlLoaded();
        ASSERT_FALSE(folder_.path().empty());
        if (!folder_.copyModels(QUILLMERE_RUN_DATA))
            GTEST_SKIP() << "the build made no models in " << QUILLMERE_RUN_DATA;
        ASSERT_TRUE(testing_game::openCodedScene(folder_, kWidth, kHeight));
        setScreenOverlayShown(false);  // the scene alone; screen_test.cpp looks at the rest
    }
    void TearDown() override {
        closeDisplay();
        PlayTest::TearDown();
    }

    static Frame draw() {
        renderScene();
        return readBack();
    }

    // The frame drawn so far.
    static Frame readBack() {
        GLint depth = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
        EXPECT_EQ(depth, 1) << "a push without its pop";
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kWidth) * kHeight * 4);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        Frame frame(static_cast<std::size_t>(kWidth) * kHeight);
        for (std::size_t i = 0; i < frame.size(); ++i)
            frame[i] = {rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2]};
        return frame;
    }

    // The window pixel (x from the left, y from the bottom) showing a point of
    // the board frame, with the tray unturned.
    static std::pair<int, int> project(double boardX, double boardY, double z = kTileFrontZ) {
        const auto [x, y] = testing_gl::windowPointSeenByTheGame(
            boardX - 6.0 + gameState.trayOffsetX, boardY + 6.0 + gameState.trayOffsetY, z);
        return {static_cast<int>(x + 0.5), static_cast<int>(y + 0.5)};
    }

    // The average colour of the 5 x 5 pixels around a window pixel.
    static std::array<int, 3> around(const Frame& frame, std::pair<int, int> at) {
        std::array<int, 3> sum{};
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                const auto& p =
                    frame[static_cast<std::size_t>(at.second + dy) * kWidth + at.first + dx];
                for (int c = 0; c < 3; ++c) sum[c] += p[c];
            }
        }
        for (int& c : sum) c /= 25;
        return sum;
    }

    static std::optional<int> tileShownAt(const Frame& frame, double x, double y, int picture) {
        return testing_game::codedTileAt(
            [&](double bx, double by) { return around(frame, project(bx, by)); }, x, y, picture);
    }
    static std::optional<int> tileInCell(const Frame& frame, int x, int y, int picture) {
        return tileShownAt(frame, 4.0 * x, -4.0 * y, picture);
    }

    static int litPixels(const Frame& frame) {
        int lit = 0;
        for (const auto& p : frame) lit += (p[0] | p[1] | p[2]) != 0 ? 1 : 0;
        return lit;
    }

    GameFolder folder_;
};

TEST_F(SceneTest, BeforeTheFirstFadeInTheFrameIsBlack) {
    gameState.fadeAlpha = 1.0f;  // as the tick's start values leave it
    EXPECT_EQ(litPixels(draw()), 0);
}

TEST_F(SceneTest, EveryTileShowsItsSixteenthInItsCellAndTheGapShowsTheTray) {
    const Frame frame = draw();
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            SCOPED_TRACE("cell " + std::to_string(x) + ", " + std::to_string(y));
            const int tile = gameState.board[x][y];
            const auto shown = tileInCell(frame, x, y, 0);
            if (tile >= 0) {
                EXPECT_EQ(shown, tile);
                continue;
            }
            EXPECT_EQ(shown, std::nullopt) << "a tile in the gap";
            // The tray's floor, lit: neither black nor a part of the picture.
            const auto floor = around(frame, project(4.0 * x, -4.0 * y, -0.6));
            EXPECT_GT(std::max({floor[0], floor[1], floor[2]}), 20);
        }
    }
}

TEST_F(SceneTest, TheSolvedBoardShowsTheWholePicture) {
    resetBoard();
    const Frame frame = draw();
    for (int n = 0; n < 15; ++n) EXPECT_EQ(tileInCell(frame, n % 4, n / 4, 0), n) << n;
}

TEST_F(SceneTest, AGlidingTileIsDrawnBetweenItsTwoCells) {
    resetBoard();
    // Tile 13 halfway from cell (1, 3) to cell (2, 3): both cells are empty.
    GameState& s = gameState;
    s.board[3][3] = 14;
    s.board[2][3] = -1;
    s.board[1][3] = -1;
    s.sliding = 1;
    s.slidingTile = 13;
    s.slidePosX = 6.0f;
    s.slidePosY = -12.0f;
    const Frame frame = draw();
    EXPECT_EQ(tileShownAt(frame, 6.0, -12.0, 0), 13);
    EXPECT_EQ(tileInCell(frame, 1, 3, 0), std::nullopt);
    EXPECT_EQ(tileInCell(frame, 2, 3, 0), std::nullopt);
    EXPECT_EQ(tileInCell(frame, 3, 3, 0), 14);
}

// Where the frames with and without the sign differ: its pixel count and
// its bounding box (left, bottom, right, top).
struct Footprint {
    long pixels = 0;
    std::array<int, 4> box{kWidth, kHeight, -1, -1};
};

Footprint signFootprint(const Frame& with, const Frame& without) {
    Footprint footprint;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * kWidth + x;
            if (with[i] == without[i]) continue;
            ++footprint.pixels;
            footprint.box = {std::min(footprint.box[0], x), std::min(footprint.box[1], y),
                             std::max(footprint.box[2], x), std::max(footprint.box[3], y)};
        }
    }
    return footprint;
}

TEST_F(SceneTest, TheSignShowsOnlyWhileSolvedAndStaysUprightWhileTheTraySpins) {
    gameState.solved = 0;
    const Frame unsolved = draw();
    gameState.solved = 1;
    const Frame solved = draw();
    const Footprint still = signFootprint(solved, unsolved);
    EXPECT_GT(still.pixels, kWidth * kHeight / 50) << "the sign is too small to read";
    EXPECT_LT(still.pixels, kWidth * kHeight / 4) << "the sign hides most of the board";

    // A quarter turn: the tray is seen edge on (and its edge may pass in
    // front of the sign), the sign stands where it stood.
    gameState.spinAngle = 90.0f;
    gameState.solved = 0;
    const Frame turnedUnsolved = draw();
    gameState.solved = 1;
    const Frame turnedSolved = draw();
    const Footprint turned = signFootprint(turnedSolved, turnedUnsolved);
    EXPECT_GT(turned.pixels, still.pixels / 2);
    for (int side = 0; side < 4; ++side)
        EXPECT_NEAR(turned.box[side], still.box[side], 2) << "the sign moved with the tray";
}

TEST_F(SceneTest, TheFadeMultipliesEveryPixelByOneLessItsAlpha) {
    // With no fade the blend function stays as it was: no quad was drawn.
    glBlendFunc(GL_ONE, GL_ZERO);
    const Frame clear = draw();
    GLint source = 0, destination = 0;
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    EXPECT_EQ(source, GL_ONE);
    EXPECT_EQ(destination, GL_ZERO);
    EXPECT_GT(litPixels(clear), kWidth * kHeight / 4);

    gameState.fadeAlpha = 1.0f;
    EXPECT_EQ(litPixels(draw()), 0);

    gameState.fadeAlpha = 0.75f;
    const Frame darker = draw();
    int worst = 0;
    for (std::size_t i = 0; i < clear.size(); ++i) {
        for (int c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(darker[i][c] - clear[i][c] / 4));
    }
    EXPECT_LE(worst, 2);
    // The switches the fade turned are back for the next frame.
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST_F(SceneTest, TheNextPuzzleStartsAfterTheFrameIsDrawnAndShowsTheNextPicture) {
    resetBoard();
    GameState& s = gameState;
    s.solved = 1;
    s.newPuzzleRequested = 1;
    const Frame last = draw();
    EXPECT_EQ(tileInCell(last, 0, 0, 0), 0) << "the old puzzle's last frame";
    EXPECT_EQ(s.newPuzzleRequested, 0);
    EXPECT_EQ(s.newPuzzleBusy, 0);
    EXPECT_EQ(s.fadingIn, 1);
    EXPECT_EQ(s.solved, 0);
    EXPECT_EQ(s.shownPicture, 1);

    const Frame next = draw();
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            if (s.board[x][y] < 0) continue;
            EXPECT_EQ(tileInCell(next, x, y, 1), s.board[x][y]);
        }
    }
}

// Picking sees the tray as the scene draws it: over a swayed and turned tray,
// the tile and the quadrant of its sixteenth that picking names under a
// pixel is the one the frame shows there.
TEST_F(SceneTest, PickingNamesTheTileThatTheFrameShowsUnderThePointer) {
    GameState& s = gameState;
    s.swayAngleX = 4.0f;
    s.swayAngleY = -3.0f;
    s.spinAngle = 25.0f;
    const Frame frame = draw();
    const TrayPose pose = trayPoseOf(s);

    int checked = 0, wrong = 0, offTheBoard = 0;
    for (int top = 0; top < kHeight; top += 5) {
        for (int x = 0; x < kWidth; x += 5) {
            const auto point = boardPointUnderPointer(x, top, kWidth, kHeight, pose);
            const auto cell = point ? cellAt(*point) : std::nullopt;
            if (!cell) {
                ++offTheBoard;
                continue;
            }
            const int tile = s.board[cell->x][cell->y];
            const double across = point->x - 4.0 * cell->x, down = -4.0 * cell->y - point->y;
            // Away from the quadrants' borders and the tile's bevelled edge.
            const auto clear = [](double d) { return std::abs(d) > 0.25 && std::abs(d) < 1.5; };
            if (tile < 0 || !clear(across) || !clear(down)) continue;
            const int bit = (across > 0 ? 1 : 0) + 2 * (down > 0 ? 1 : 0);
            const auto& shown = frame[static_cast<std::size_t>(kHeight - 1 - top) * kWidth + x];
            ++checked;
            if (testing_game::quadrantBit(shown, 0) != ((tile >> bit) & 1)) ++wrong;
        }
    }
    EXPECT_GT(checked, 1000);
    EXPECT_GT(offTheBoard, 1000) << "the rim and the black around the tray";
    EXPECT_LE(wrong, checked / 200) << wrong << " of " << checked << " pixels show another tile";
}

// The frame drawn the plain way, which the scene's grouped drawing of the
// tiles must match: the tray, then each tile whole in its cell, row by row,
// then the gliding tile.
void drawTileByTile() {
    const FrameSnapshot frame = takeFrameSnapshot();
    GameModels& models = gameModels();
    const ExtrasHook& extras = installedExtras();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    gluLookAt(0.0, 0.0, kEyeDistance, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    glPushMatrix();
    glTranslatef(frame.trayOffsetX, frame.trayOffsetY, 0.0f);
    if (frame.solved == 1) models.signModel.draw();
    TrayPose pose;
    pose.spinAngle = frame.spinAngle;
    pose.swayAngleX = frame.swayAngleX;
    pose.swayAngleY = frame.swayAngleY;
    glMultMatrixf(trayTurnMatrix(pose).m);
    models.trayModel.draw();
    const int size = frame.boardSize;
    const float shift = boardFrameShift(size);
    glTranslatef(kBoardFrameX + shift, kBoardFrameY - shift, 0.0f);
    MS3DModel* tiles = tileModelsOf(models, size);
    const float cell = cellSizeOf(size);
    const int tileCount = size * size;
    glPushMatrix();
    for (int y = 0; y < size; ++y) {
        glPushMatrix();
        for (int x = 0; x < size; ++x) {
            const int tile = frame.board[x][y] < tileCount ? frame.board[x][y] : -1;
            const float offset = extras.tileOffset ? extras.tileOffset(x, y) : 0.0f;
            if (tile >= 0 && offset != 0.0f) {
                glPushMatrix();
                glTranslatef(offset, 0.0f, 0.0f);
                tiles[tile].draw();
                glPopMatrix();
            } else if (tile >= 0) {
                tiles[tile].draw();
            }
            glTranslatef(cell, 0.0f, 0.0f);
        }
        glPopMatrix();
        glTranslatef(0.0f, -cell, 0.0f);
    }
    glPopMatrix();
    if (frame.sliding == 1 && frame.slidingTile >= 0 && frame.slidingTile < tileCount) {
        glPushMatrix();
        glTranslatef(frame.slidePosX, frame.slidePosY, 0.0f);
        tiles[frame.slidingTile].draw();
        glPopMatrix();
    }
    if (extras.drawInBoardFrame) extras.drawInBoardFrame();
    glPopMatrix();
    if (extras.drawOverScene) extras.drawOverScene();
}

// The scene draws a board's tiles group by group (every picture face, then
// every body) when they share their materials, for speed. Its frame is the
// plain one, pixel for pixel, at every size: still, swaying with a tile
// gliding, and with one tile's material its own (drawn tile by tile then).
TEST_F(SceneTest, TilesDrawnGroupByGroupLeaveTheFrameAsTileByTileAtEverySize) {
    enum class Pose { Still, SwayingWithAGlide, OneTileOfItsOwn };
    for (const int size : {3, 4, 5, 6}) {
        for (const Pose pose : {Pose::Still, Pose::SwayingWithAGlide, Pose::OneTileOfItsOwn}) {
            SCOPED_TRACE(testing::Message()
                         << size << " x " << size << ", pose " << static_cast<int>(pose));
            {
                std::lock_guard lock(gameMutex);
                setBoardSize(gameState, size);
            }
            startNewPuzzle();
            MS3DModel* tiles = tileModelsOf(gameModels(), size);
            ASSERT_NE(tiles, nullptr);
            {
                std::lock_guard lock(gameMutex);
                GameState& s = gameState;
                s.fadeAlpha = 0.0f;
                s.swayAngleX = s.swayAngleY = 0.0f;
                if (pose == Pose::SwayingWithAGlide) {
                    s.swayAngleX = 4.0f;
                    s.swayAngleY = -3.0f;
                    // The tile of a top-left cell halfway to the right.
                    const int x = s.board[0][0] >= 0 ? 0 : 1;
                    s.sliding = 1;
                    s.slidingTile = s.board[x][0];
                    s.board[x][0] = -1;
                    s.slidePosX = cellSizeOf(size) * (static_cast<float>(x) + 0.5f);
                    s.slidePosY = 0.0f;
                }
            }
            float& diffuse = tiles[size].materials[0].diffuse[0];
            const float keptDiffuse = diffuse;
            if (pose == Pose::OneTileOfItsOwn) diffuse = 0.5f;

            drawTileByTile();
            const Frame plain = readBack();
            const Frame drawn = draw();
            diffuse = keptDiffuse;
            gameState.sliding = 0;
            std::size_t differing = 0;
            for (std::size_t i = 0; i < drawn.size(); ++i)
                differing += drawn[i] != plain[i] ? 1 : 0;
            EXPECT_EQ(differing, 0u) << "pixels that differ from the frame drawn tile by tile";
            EXPECT_GT(litPixels(plain), kWidth * kHeight / 4)
                << "the tray fills the frame's middle";
        }
    }
}

// Only the 4 x 4 board's tiles have a back; the other boards' leave it out,
// which is only right while nothing ever shows a tile's back. Drawn in a
// colour of its own over the frame, at every turn of the tray and with it
// swaying, a back in each cell changes no pixel: from the front culling drops
// it, from behind the tray's back hides it.
TEST_F(SceneTest, NoTurnOfTheTrayShowsATilesBack) {
    for (const int size : {3, 5, 6}) {
        {
            std::lock_guard lock(gameMutex);
            setBoardSize(gameState, size);
        }
        startNewPuzzle();
        for (const float spin : {0.0f, 40.0f, 80.0f, 100.0f, 140.0f, 180.0f, 220.0f, 260.0f,
                                 280.0f, 320.0f}) {
            SCOPED_TRACE(testing::Message() << size << " x " << size << ", turned " << spin);
            TrayPose pose;
            {
                std::lock_guard lock(gameMutex);
                gameState.fadeAlpha = 0.0f;
                gameState.spinAngle = spin;
                gameState.swayAngleX = 5.0f;
                gameState.swayAngleY = -5.0f;
                pose = trayPoseOf(gameState);
            }
            const Frame frame = draw();

            glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
            glDisable(GL_LIGHTING);
            glDisable(GL_TEXTURE_2D);
            glColor3f(1.0f, 0.0f, 1.0f);
            glPushMatrix();
            glLoadMatrixf(boardFrameToEye(pose).m);
            const float cell = cellSizeOf(size);
            const float half = cell / 2.0f - 0.1f;
            constexpr float kBackZ = -0.5f;
            glBegin(GL_QUADS);
            for (int y = 0; y < size; ++y) {
                for (int x = 0; x < size; ++x) {
                    const float cx = cell * static_cast<float>(x);
                    const float cy = -cell * static_cast<float>(y);
                    // Facing -z: counter-clockwise seen from behind.
                    glVertex3f(cx - half, cy - half, kBackZ);
                    glVertex3f(cx - half, cy + half, kBackZ);
                    glVertex3f(cx + half, cy + half, kBackZ);
                    glVertex3f(cx + half, cy - half, kBackZ);
                }
            }
            glEnd();
            glPopMatrix();
            glPopAttrib();
            const Frame withBacks = readBack();

            std::size_t differing = 0;
            for (std::size_t i = 0; i < frame.size(); ++i)
                differing += frame[i] != withBacks[i] ? 1 : 0;
            EXPECT_EQ(differing, 0u) << "pixels where a tile's back shows";
            EXPECT_GT(litPixels(frame), kWidth * kHeight / 20) << "the tray is in view";
        }
    }
}

}  // namespace
