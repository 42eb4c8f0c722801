// The scene draws the tiles of a board group by group (every picture face,
// then every body) when they share their materials, for speed. These tests
// hold its frames, pixel for pixel, against frames drawn the plain way, tile
// after tile with each tile's own draw(), at every board size: still, swaying
// with a tile gliding, and with one tile's material its own (drawn tile by
// tile then).
#include <GL/gl.h>
#include <GL/glu.h>

#include <mutex>

#include "game/display.h"
#include "play/screen_overlay.h"
#include "puzzle/assets.h"
#include "puzzle/extras_hook.h"
#include "puzzle/scene.h"
#include "puzzle/shared_state.h"
#include "puzzle/tray_view.h"
#include "tests/game/offscreen_environment.h"
#include "tests/model/gl_context.h"
#include "tests/play/play_fixture.h"
#include "tests/puzzle/game_folder.h"
#include "tests/puzzle/scene_window.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

using Pixels = std::vector<std::uint8_t>;

// The buffer holds 640 * 480 * 4 = 1,228,800 bytes. A row is 2,560 bytes, a multiple of four, so
// OpenGL's default pack alignment adds no padding between rows.
Pixels readFrame() {
    Pixels rgba(static_cast<std::size_t>(kWidth) * kHeight * 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

// The frame as drawn before the tiles were grouped: the tray, then each
// tile whole in its cell, row by row, then the gliding tile.
Pixels frameTileByTile() {
    const FrameSnapshot frame = takeFrameSnapshot();
    GameModels& models = gameModels();
    const ExtrasHook& extras = installedExtras();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    gluLookAt(0.0, 0.0, kEyeDistance, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    glPushMatrix();
    glTranslatef(frame.trayOffsetX, frame.trayOffsetY, 0.0f);
    // Drawn before the turn matrix is multiplied in, so the sign follows the tray's offset but
    // neither its spin nor its sway.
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
            // A number of size * size or more counts as an empty cell, so it never indexes the
            // tile models: on a 3 x 3 board, 9 becomes -1.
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
            // Empty cells take this step too, so column x always starts x * cell from the left.
            // The pop after the row undoes these steps before moving one cell down.
            glTranslatef(cell, 0.0f, 0.0f);
        }
        glPopMatrix();
        glTranslatef(0.0f, -cell, 0.0f);
    }
    glPopMatrix();
    // The slide position is measured from the board frame's origin, which the pop above has just
    // restored.
    if (frame.sliding == 1 && frame.slidingTile >= 0 && frame.slidingTile < tileCount) {
        glPushMatrix();
        glTranslatef(frame.slidePosX, frame.slidePosY, 0.0f);
        tiles[frame.slidingTile].draw();
        glPopMatrix();
    }
    if (extras.drawInBoardFrame) extras.drawInBoardFrame();
    glPopMatrix();
    if (extras.drawOverScene) extras.drawOverScene();
    return readFrame();
}

Pixels frameOfTheScene() {
    renderScene();
    return readFrame();
}

// The values index the name table in caseName(), so both must keep the same order.
enum class Pose { Still, SwayingWithAGlide, OneTileOfItsOwn };

class SceneSizesTest : public PlayTest, public testing::WithParamInterface<std::tuple<int, Pose>> {
protected:
    // GoogleTest calls TearDown() even after a skip or a failed assertion here, so closeDisplay()
    // also runs when no window was opened.
    void SetUp() override {
        PlayTest::SetUp();
        keepGlLoaded();
        ASSERT_FALSE(folder_.path().empty());
        if (!folder_.copyModels(QUILLMERE_RUN_DATA))
            GTEST_SKIP() << "the build made no models in " << QUILLMERE_RUN_DATA;
        ASSERT_TRUE(testing_game::openCodedScene(folder_, kWidth, kHeight));
        setScreenOverlayShown(false);
    }
    void TearDown() override {
        closeDisplay();
        PlayTest::TearDown();
    }

    // Destroyed with the fixture, after TearDown() has closed the display, so the folder outlasts
    // the window opened on it.
    testing_game::GameFolder folder_;
};

TEST_P(SceneSizesTest, TheFrameIsTheOneDrawnTileByTile) {
    const auto [size, pose] = GetParam();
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
        // frameTileByTile() draws no fade, so any fade left over would darken the scene's frame
        // alone.
        s.fadeAlpha = 0.0f;
        s.solved = 0;
        s.swayAngleX = s.swayAngleY = 0.0f;
        if (pose == Pose::SwayingWithAGlide) {
            s.swayAngleX = 4.0f;
            s.swayAngleY = -3.0f;
            // The tile of the top-left cell halfway to the right.
            const int tile = s.board[0][0] >= 0 ? 0 : 1;
            s.sliding = 1;
            s.slidingTile = s.board[tile][0];
            // Emptied so that the tile is drawn once, gliding, and not in its old cell as well.
            s.board[tile][0] = -1;
            // In cell widths this is 0.5 when the top-left cell holds a tile, or 1.5 when it is
            // empty and the tile of column 1 glides instead.
            s.slidePosX = cellSizeOf(size) * (static_cast<float>(tile) + 0.5f);
            s.slidePosY = 0.0f;
        }
    }
    // Changed before either frame is drawn, so both show the same colour. The index is a valid
    // tile at each size tested: 3 of 0 to 8, up to 6 of 0 to 35.
    if (pose == Pose::OneTileOfItsOwn) tiles[size].materials[0].diffuse[0] = 0.5f;

    // Drawn first because renderScene() can change the game state after its frame, as when a new
    // puzzle was requested.
    const Pixels plain = frameTileByTile();
    const Pixels drawn = frameOfTheScene();
    // Fatal on a mismatch, since the loop indexes both frames by the size of one.
    ASSERT_EQ(drawn.size(), plain.size());
    std::size_t differing = 0, lit = 0;
    for (std::size_t i = 0; i < drawn.size(); i += 4) {
        // Compares red, green and blue only; alpha is left out.
        differing += !std::equal(&drawn[i], &drawn[i] + 3, &plain[i]) ? 1 : 0;
        lit += (plain[i] | plain[i + 1] | plain[i + 2]) != 0 ? 1 : 0;
    }
    EXPECT_EQ(differing, 0u) << "pixels that differ from the frame drawn tile by tile";
    // The first division turns bytes into pixels, the second takes a quarter: more than 76,800 of
    // 307,200 must be lit. Two black frames would otherwise pass as equal.
    EXPECT_GT(lit, drawn.size() / 4 / 4) << "the tray and its tiles fill the middle of the frame";
}

// Builds names such as "3x3Still", using only letters and digits because GoogleTest rejects spaces
// and punctuation in them.
std::string caseName(const testing::TestParamInfo<std::tuple<int, Pose>>& info) {
    const int size = std::get<0>(info.param);
    const char* poses[] = {"Still", "SwayingWithAGlide", "OneTileOfItsOwn"};
    return std::to_string(size) + "x" + std::to_string(size) +
           poses[static_cast<int>(std::get<1>(info.param))];
}

// Four sizes times three poses give twelve cases, each with a fixture of its own.
INSTANTIATE_TEST_SUITE_P(EverySize, SceneSizesTest,
                         testing::Combine(testing::Values(3, 4, 5, 6),
                                          testing::Values(Pose::Still, Pose::SwayingWithAGlide,
                                                          Pose::OneTileOfItsOwn)),
                         caseName);

}  // namespace
