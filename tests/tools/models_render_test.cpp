// The generated models drawn as the game draws them: the game's camera,
// projection, lights and render state in a real offscreen GL context at
// 1024 x 768, the tray at (0, -1, 0) with the tiles in their cells, the sign
// before the tray's turns. The frames are kept in artifacts/ to look at.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bmp_writer.h"
#include "game/display.h"
#include "gl_context.h"
#include "model/model.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;
using Colour = std::array<int, 3>;

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kGapTile = -1;

// A test picture of 64 colours: every sixteenth has four quadrants of its
// own, so a tile showing another sixteenth, or its own turned or mirrored,
// shows the wrong colours.
constexpr int kLevels[4] = {0, 85, 170, 255};
Colour quadrantColour(int sixteenth, int quadrant) {  // quadrant: 0 top left, 1 top right, 2, 3
    const int index = sixteenth * 4 + quadrant;
    return {kLevels[index % 4], kLevels[index / 4 % 4], kLevels[index / 16]};
}
std::vector<std::uint8_t> quadrantPicture() {
    constexpr int kSize = 256;
    std::vector<std::uint8_t> rgb;
    for (int row = kSize - 1; row >= 0; --row) {  // bottom row first
        for (int x = 0; x < kSize; ++x) {
            const int sixteenth = x / 64 + 4 * (row / 64);
            const int quadrant = (x % 64 >= 32 ? 1 : 0) + (row % 64 >= 32 ? 2 : 0);
            for (int c : quadrantColour(sixteenth, quadrant))
                rgb.push_back(static_cast<std::uint8_t>(c));
        }
    }
    return testing_bmp::write(kSize, kSize, rgb);
}

struct SceneModels {
    MS3DModel tray, sign;
    MS3DModel tiles[16];
};

// Where the board's cells and the sign are, as the game's frame puts them.
struct ScenePose {
    int board[4][4];  // [x][y], kGapTile for the gap
    float spinAngle = 0, swayAngleX = 0, swayAngleY = 0;
    bool solved = false;
};

ScenePose solvedPose() {
    ScenePose pose;
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y) pose.board[x][y] = x + 4 * y;
    pose.board[3][3] = kGapTile;
    return pose;
}

class ModelsInTheScene : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(context_.ready()) << context_.error();
        resizeViewport(kWidth, kHeight);
        setupRenderState();
        // The run folder's data, with the test picture beside it.
        ASSERT_FALSE(folder_.path().empty());
        fs::create_directories(folder_.path() / "data");
        for (const auto& entry : fs::directory_iterator(RUN_DATA_DIR)) {
            if (entry.is_regular_file())
                fs::copy_file(entry.path(), folder_.path() / "data" / entry.path().filename());
        }
        folder_.write("data/quadrants.bmp", quadrantPicture());
        previous_ = fs::current_path();
        fs::current_path(folder_.path());
    }
    void TearDown() override { fs::current_path(previous_); }

    // Loads the models the way the game does, their picture named `picture`.
    void loadModels(const char* picture) {
        ASSERT_TRUE(models_.sign.load("data/YourDone.ms3d"));
        ASSERT_TRUE(models_.tray.load("data/Tray.ms3d"));
        models_.tray.renameTexture("game01.bmp", picture);
        for (int n = 0; n < 16; ++n) {
            char path[32];
            std::snprintf(path, sizeof path, "data/Block%02d.ms3d", n);
            ASSERT_TRUE(models_.tiles[n].load(path)) << path;
            models_.tiles[n].renameTexture("game01.bmp", picture);
        }
        models_.sign.reloadTextures();
        models_.tray.reloadTextures();
        for (MS3DModel& tile : models_.tiles) tile.reloadTextures();
    }

    // The frame's matrix steps: camera, tray offset, the sign, the turns,
    // the tray, then the board frame and its cells.
    void draw(const ScenePose& pose) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        gluLookAt(0, 0, 30, 0, 0, 0, 0, 1, 0);
        glPushMatrix();
        glTranslatef(0, -1, 0);
        if (pose.solved) models_.sign.draw();
        glRotatef(pose.swayAngleY + pose.spinAngle, 0, 1, 0);
        glRotatef(pose.swayAngleX, 1, 0, 0);
        models_.tray.draw();
        glTranslatef(-6, 6, 0);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                if (pose.board[x][y] < 0) continue;
                glPushMatrix();
                glTranslatef(4.0f * x, -4.0f * y, 0);
                models_.tiles[pose.board[x][y]].draw();
                glPopMatrix();
            }
        }
        glPopMatrix();
        glFinish();
    }

    // The mean colour of the 5 x 5 pixels around where the world point lands.
    static Colour colourAt(double x, double y, double z) {
        const auto [windowX, windowY] = testing_gl::windowPointSeenByTheGame(x, y, z);
        std::uint8_t pixels[5 * 5 * 4];
        glReadPixels(static_cast<int>(windowX) - 2, static_cast<int>(windowY) - 2, 5, 5, GL_RGBA,
                     GL_UNSIGNED_BYTE, pixels);
        Colour sum{};
        for (int i = 0; i < 25; ++i)
            for (int c = 0; c < 3; ++c) sum[c] += pixels[4 * i + c];
        return {sum[0] / 25, sum[1] / 25, sum[2] / 25};
    }

    // The frame as a PPM picture in artifacts/, to look at.
    static void keepFrame(const std::string& name) {
        std::vector<std::uint8_t> rgb(3 * kWidth * kHeight);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        fs::create_directories(ARTIFACT_DIR);
        std::FILE* out = std::fopen((fs::path(ARTIFACT_DIR) / (name + ".ppm")).c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fprintf(out, "P6\n%d %d\n255\n", kWidth, kHeight);
        for (int row = kHeight - 1; row >= 0; --row)
            std::fwrite(rgb.data() + 3 * kWidth * row, 1, 3 * kWidth, out);
        std::fclose(out);
    }

    // The index of the test picture's colour nearest to `seen`, for a surface
    // lit to about its own colour; -1 when none is near.
    static int nearestQuadrantColour(Colour seen) {
        int best = -1, bestDistance = 40 * 40 * 3;
        for (int index = 0; index < 64; ++index) {
            const Colour c = quadrantColour(index / 4, index % 4);
            int distance = 0;
            for (int k = 0; k < 3; ++k) distance += (seen[k] - c[k]) * (seen[k] - c[k]);
            if (distance < bestDistance) best = index, bestDistance = distance;
        }
        return best;
    }

    testing_gl::OffscreenContext context_{kWidth, kHeight};
    testing_files::TemporaryFolder folder_;
    fs::path previous_;
    SceneModels models_;
};

// The centres of a cell's four quadrants, from the cell's centre.
constexpr double kQuadrantOffset[4][2] = {{-0.8, 0.8}, {0.8, 0.8}, {-0.8, -0.8}, {0.8, -0.8}};

TEST_F(ModelsInTheScene, EveryTileShowsItsOwnSixteenthTheRightWayUpAndTheGapShowsTheFloor) {
    loadModels("quadrants.bmp");
    draw(solvedPose());
    keepFrame("tiles_test_picture");
    for (int n = 0; n < 16; ++n) {
        const double cellX = -6 + 4 * (n % 4), cellY = 6 - 4 * (n / 4) - 1;
        for (int q = 0; q < 4; ++q) {
            const Colour seen =
                colourAt(cellX + kQuadrantOffset[q][0], cellY + kQuadrantOffset[q][1], 0.5);
            if (n == 15) {
                // The gap: the tray's floor, dark, and not the missing tile.
                EXPECT_LT(std::max({seen[0], seen[1], seen[2]}), 128);
                EXPECT_NE(nearestQuadrantColour(seen), n * 4 + q)
                    << "gap quadrant " << q << " shows " << seen[0] << " " << seen[1] << " "
                    << seen[2];
            } else {
                EXPECT_EQ(nearestQuadrantColour(seen), n * 4 + q)
                    << "tile " << n << " quadrant " << q << " shows " << seen[0] << " " << seen[1]
                    << " " << seen[2];
            }
        }
    }
}

TEST_F(ModelsInTheScene, TheTurnedTrayShowsThePictureOnItsBackTheRightWayRound) {
    loadModels("quadrants.bmp");
    ScenePose pose = solvedPose();
    pose.spinAngle = 180;
    draw(pose);
    keepFrame("tray_back_test_picture");
    // The back lies at z = -1 in the tray, so at z = +1 once turned.
    for (int n = 0; n < 16; ++n) {
        const double cellX = -6 + 4 * (n % 4), cellY = 6 - 4 * (n / 4) - 1;
        for (int q = 0; q < 4; ++q) {
            const Colour seen = colourAt(cellX + kQuadrantOffset[q][0] * 1.25,
                                         cellY + kQuadrantOffset[q][1] * 1.25, 1);
            EXPECT_EQ(nearestQuadrantColour(seen), n * 4 + q)
                << "sixteenth " << n << " quadrant " << q << " shows " << seen[0] << " " << seen[1]
                << " " << seen[2];
        }
    }
}

// The sign stands at z = 10.5, drawn at (0, -1, 0) and made smaller by 0.65
// so that it looks as wide as the board; its plaque is 17.6 wide as seen.
constexpr double kSignScale = 0.65, kSignY = -0.65, kSignZ = 10.5;

TEST_F(ModelsInTheScene, TheSignsGlowGoesThroughItsAlphaMapAndTheLettersStandOverIt) {
    loadModels("quadrants.bmp");
    int glowGroup = -1;
    for (int g = 0; g < models_.sign.groupCount; ++g) {
        const ModelMaterial& material =
            models_.sign.materials[models_.sign.groups[g].materialIndex];
        if (!material.alphaMapFileName.empty()) {
            glowGroup = g;
            // Both textures made: the two-pass path draws.
            EXPECT_NE(material.alphaTexture, 0u);
            EXPECT_NE(material.texture, 0u);
        }
    }
    ASSERT_GE(glowGroup, 0);

    ScenePose pose = solvedPose();
    pose.solved = true;
    auto plaque = [](double seenX) { return colourAt(seenX * kSignScale, kSignY, kSignZ); };
    draw(pose);
    keepFrame("sign_test_picture");
    const Colour middle = plaque(0), nearEdge = plaque(-8.4);
    // The left stroke of the W, on the letters' fronts 0.6 before the plaque.
    const Colour letter = colourAt(-7.94 * kSignScale, kSignY, kSignZ + 0.6 * kSignScale);

    const int triangles = models_.sign.groups[glowGroup].triangleCount;
    models_.sign.groups[glowGroup].triangleCount = 0;
    draw(pose);
    models_.sign.groups[glowGroup].triangleCount = triangles;
    const Colour plainMiddle = plaque(0), plainEdge = plaque(-8.4);

    // The glow adds warm light in the middle; the alpha map darkens the edges.
    EXPECT_GT(middle[0], plainMiddle[0] + 40);
    EXPECT_GT(middle[0], middle[2]);
    EXPECT_LT(nearEdge[0] + nearEdge[1] + nearEdge[2],
              plainEdge[0] + plainEdge[1] + plainEdge[2] - 20);
    // Gold letters over the glowing plaque, and over the tiles behind it.
    EXPECT_GT(letter[0], 150);
    EXPECT_GT(letter[0], letter[2] + 80);
}

TEST_F(ModelsInTheScene, LooksOfTheGameWithItsFirstPicture) {
    loadModels("Game00.bmp");
    ScenePose pose = solvedPose();
    pose.solved = true;
    draw(pose);
    keepFrame("solved_with_sign");
    pose.spinAngle = 50, pose.swayAngleX = 4, pose.swayAngleY = -3;
    draw(pose);
    keepFrame("turning_with_sign");
    pose.spinAngle = 160, pose.solved = false;
    draw(pose);
    keepFrame("turning_back");
}

}  // namespace
