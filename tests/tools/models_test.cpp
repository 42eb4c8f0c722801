// The generated models and textures as the game and model-info read them:
// the same bytes on every run, every file loads, each tile's picture covers
// exactly its own sixteenth, normals face out of the solids, and the tray,
// tiles and sign stand where the scene needs them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "model/model.h"
#include "model/ms3d_reader.h"
#include "model/texture.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

// The tiles of a board `size` cells a side: Block00.ms3d .. Block15.ms3d for
// the 4 x 4 board, Block3x3_00.ms3d and so on for the others.
const int kBoardSizes[] = {4, 3, 5, 6};

std::string tileName(int size, int n) {
    char name[32];
    if (size == 4) {
        std::snprintf(name, sizeof name, "Block%02d.ms3d", n);
    } else {
        std::snprintf(name, sizeof name, "Block%dx%d_%02d.ms3d", size, size, n);
    }
    return name;
}

std::vector<std::string> modelNames() {
    std::vector<std::string> names = {"Tray.ms3d", "YourDone.ms3d"};
    for (int size : kBoardSizes) {
        for (int n = 0; n < size * size; ++n) names.push_back(tileName(size, n));
    }
    return names;
}

const std::vector<std::string> kSignTextures = {"sign_gold.bmp", "sign_plaque.bmp", "sign_glow.bmp",
                                                "sign_glow_alpha.bmp"};

std::string dataPath(const std::string& name) { return (fs::path(RUN_DATA_DIR) / name).string(); }

// The "corners" of model-info's output: per group, per corner, the eight
// numbers x, y, z, nx, ny, nz, s, t.
std::vector<std::vector<std::vector<double>>> parseCorners(const std::string& json) {
    std::vector<std::vector<std::vector<double>>> groups;
    std::size_t at = json.find("\"corners\": [");
    if (at == std::string::npos) return groups;
    at = json.find('[', at) + 1;
    int depth = 1;
    while (at < json.size() && depth > 0) {
        const char c = json[at];
        if (c == '[') {
            ++depth;
            if (depth == 2) groups.emplace_back();
            if (depth == 3) groups.back().emplace_back();
            ++at;
        } else if (c == ']') {
            --depth;
            ++at;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            std::size_t used = 0;
            groups.back().back().push_back(std::stod(json.substr(at, 32), &used));
            at += used;
        } else {
            ++at;
        }
    }
    return groups;
}

TEST(ModelGenerator, WritesTheSameFilesOnEveryRun) {
    testing_files::TemporaryFolder first, second;
    for (const auto* folder : {&first, &second}) {
        ASSERT_FALSE(folder->path().empty());
        const testing_files::CommandRun run = testing_files::runCommand(
            std::string(MAKE_MODELS) + " '" + folder->path().string() + "' 2>&1");
        ASSERT_EQ(run.exitCode, 0) << run.out;
    }
    std::vector<std::string> files = modelNames();
    files.insert(files.end(), kSignTextures.begin(), kSignTextures.end());
    std::size_t written = 0;
    for (const auto& entry : fs::directory_iterator(first.path())) (void)entry, ++written;
    EXPECT_EQ(written, files.size());
    for (const std::string& name : files) {
        const auto bytes = testing_files::readFile(first.path() / name);
        ASSERT_FALSE(bytes.empty()) << name;
        EXPECT_EQ(bytes, testing_files::readFile(second.path() / name)) << name;
        // The build's own data came from the same generator.
        EXPECT_EQ(bytes, testing_files::readFile(dataPath(name))) << name;
    }
}

TEST(ModelGenerator, RefusesAFolderItCannotWriteTo) {
    const testing_files::CommandRun run =
        testing_files::runCommand(std::string(MAKE_MODELS) + " /nonexistent-folder/models 2>&1");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find("cannot write"), std::string::npos) << run.out;
}

TEST(GeneratedModels, EveryModelLoadsThroughTheReaderAndModelInfo) {
    for (const std::string& name : modelNames()) {
        SCOPED_TRACE(name);
        MS3DModel model;
        EXPECT_TRUE(model.load(dataPath(name).c_str()));
        EXPECT_GT(model.triangleCount, 0);
        const testing_files::CommandRun info =
            testing_files::runCommand(std::string(MODEL_INFO) + " " + dataPath(name));
        EXPECT_EQ(info.exitCode, 0) << info.out;
        EXPECT_NE(info.out.find("\"loaded\": true"), std::string::npos) << info.out;
    }
}

// As model-info draws them: the front of tile n of a board `size` cells a
// side carries "game01.bmp", its corners lie in the part of column n mod
// size, row n div size (row 0 at the picture's top, which is t = 1 as drawn),
// the front's outer edge meets the part's border, and each point shows the
// part of the picture straight in front of it. On the 4 x 4 board the tile
// spans 3.8 of its cell's 4 units; on the others, its cell less the same gap.
TEST(GeneratedModels, EachTileFrontCoversExactlyItsOwnPartAtEverySize) {
    for (int size : kBoardSizes) {
        const double half = 8.0 / size - 0.1;
        const double part = 1.0 / size;
        for (int n = 0; n < size * size; ++n) {
            const std::string name = tileName(size, n);
            SCOPED_TRACE(name);
            MS3DModel model;
            ASSERT_TRUE(model.load(dataPath(name).c_str()));
            const testing_files::CommandRun info =
                testing_files::runCommand(std::string(MODEL_INFO) + " --corners " + dataPath(name));
            ASSERT_EQ(info.exitCode, 0);
            const auto groups = parseCorners(info.out);
            ASSERT_EQ(static_cast<int>(groups.size()), model.groupCount);

            const double left = (n % size) * part, top = 1 - (n / size) * part;
            double minS = 2, maxS = -1, minT = 2, maxT = -1, minX = 9, maxX = -9, minY = 9,
                   maxY = -9;
            int pictureCorners = 0;
            for (int g = 0; g < model.groupCount; ++g) {
                const int material = model.groups[g].materialIndex;
                ASSERT_GE(material, 0);
                const std::string& texture = model.materials[material].textureFileName;
                if (texture != "game01.bmp") {
                    EXPECT_EQ(texture, "") << "the rest of the tile is plain";
                    continue;
                }
                for (const std::vector<double>& corner : groups[g]) {
                    ASSERT_EQ(corner.size(), 8u);
                    const double x = corner[0], y = corner[1], nz = corner[5], s = corner[6],
                                 t = corner[7];
                    ++pictureCorners;
                    EXPECT_GT(nz, 0.5) << "the picture faces the player";
                    EXPECT_NEAR(s, left + (x + half) / (2 * half * size), 1e-6);
                    EXPECT_NEAR(t, top - (half - y) / (2 * half * size), 1e-6);
                    minS = std::min(minS, s), maxS = std::max(maxS, s);
                    minT = std::min(minT, t), maxT = std::max(maxT, t);
                    minX = std::min(minX, x), maxX = std::max(maxX, x);
                    minY = std::min(minY, y), maxY = std::max(maxY, y);
                }
            }
            ASSERT_GT(pictureCorners, 0);
            EXPECT_NEAR(minS, left, 1e-6);
            EXPECT_NEAR(maxS, left + part, 1e-6);
            EXPECT_NEAR(minT, top - part, 1e-6);
            EXPECT_NEAR(maxT, top, 1e-6);
            EXPECT_NEAR(minX, -half, 1e-5);
            EXPECT_NEAR(maxX, half, 1e-5);
            EXPECT_NEAR(minY, -half, 1e-5);
            EXPECT_NEAR(maxY, half, 1e-5);
        }
    }
}

struct Extent {
    double min[3] = {1e9, 1e9, 1e9};
    double max[3] = {-1e9, -1e9, -1e9};
};

Extent extentOf(const Model& model) {
    Extent e;
    for (int i = 0; i < model.vertexCount; ++i) {
        for (int k = 0; k < 3; ++k) {
            e.min[k] = std::min(e.min[k], static_cast<double>(model.vertices[i].position[k]));
            e.max[k] = std::max(e.max[k], static_cast<double>(model.vertices[i].position[k]));
        }
    }
    return e;
}

// Every corner's normal has length 1 and lies on the side the triangle's
// winding shows (counter-clockwise seen from the front, the side GL keeps);
// for the tiles, solid blocks round their origin, it points away from it.
TEST(GeneratedModels, NormalsAgreeWithTheWindingAndFaceOutward) {
    for (const std::string& name : modelNames()) {
        SCOPED_TRACE(name);
        MS3DModel model;
        ASSERT_TRUE(model.load(dataPath(name).c_str()));
        const bool tile = name.starts_with("Block");
        for (int i = 0; i < model.triangleCount; ++i) {
            const ModelTriangle& triangle = model.triangles[i];
            const float* p[3];
            for (int k = 0; k < 3; ++k) p[k] = model.vertices[triangle.vertexIndices[k]].position;
            const double u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
            const double v[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
            const double facing[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                                      u[0] * v[1] - u[1] * v[0]};
            for (int k = 0; k < 3; ++k) {
                const float* n = triangle.vertexNormals[k];
                EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0, 1e-5) << "triangle " << i;
                EXPECT_GT(n[0] * facing[0] + n[1] * facing[1] + n[2] * facing[2], 0)
                    << "triangle " << i << " corner " << k;
                if (tile) {
                    EXPECT_GT(n[0] * p[k][0] + n[1] * p[k][1] + n[2] * p[k][2], 0)
                        << "triangle " << i << " corner " << k;
                }
            }
        }
    }
}

TEST(GeneratedModels, TilesFitTheirCellsAndTheTrayFramesTheBoard) {
    for (int n = 0; n < 16; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "Block%02d.ms3d", n);
        MS3DModel tile;
        ASSERT_TRUE(tile.load(dataPath(name).c_str()));
        const Extent e = extentOf(tile);
        for (int k = 0; k < 2; ++k) {
            // Centred, and short of the 4-unit cell by a small gap.
            EXPECT_NEAR(e.min[k], -e.max[k], 1e-6) << name;
            EXPECT_GT(e.max[k], 1.8) << name;
            EXPECT_LT(e.max[k], 2.0) << name;
        }
        EXPECT_GE(e.max[2] - e.min[2], 0.8) << name << ": a tile has real depth";
    }

    MS3DModel tray;
    ASSERT_TRUE(tray.load(dataPath("Tray.ms3d").c_str()));
    const Extent e = extentOf(tray);
    EXPECT_LE(std::max(e.max[0], -e.min[0]), 10.0) << "within the view as it turns";
    EXPECT_LE(std::max(e.max[1], -e.min[1]), 10.0);
    // The board, -8 to 8 in x and y, stays open down to the floor behind the
    // tiles (whose backs are at z = -0.5), and the rim stands about as far
    // forward as the tiles' fronts.
    for (int i = 0; i < tray.vertexCount; ++i) {
        const float* p = tray.vertices[i].position;
        if (std::abs(p[0]) < 8 && std::abs(p[1]) < 8) {
            EXPECT_LE(p[2], -0.5f) << "vertex " << i << " inside the board";
        }
    }
    EXPECT_GE(e.max[2], 0.4);
    EXPECT_LE(e.max[2], 1.0);
    // The picture on its back faces away from the player until the tray turns.
    int backTriangles = 0;
    for (int g = 0; g < tray.groupCount; ++g) {
        const ModelGroup& group = tray.groups[g];
        if (tray.materials[group.materialIndex].textureFileName != "game01.bmp") continue;
        for (int i = 0; i < group.triangleCount; ++i, ++backTriangles) {
            EXPECT_LT(tray.triangles[group.triangleIndices[i]].vertexNormals[0][2], -0.99f);
        }
    }
    EXPECT_GT(backTriangles, 0);
}

// The sign is drawn at the tray's offset (0, -1, 0) and does not turn; the
// tray turns behind it, its corners reaching z = 9.3 from the turn axis.
TEST(GeneratedModels, TheSignStandsClearOfTheTurningTrayWithItsOwnTextures) {
    MS3DModel sign;
    ASSERT_TRUE(sign.load(dataPath("YourDone.ms3d").c_str()));
    const Extent e = extentOf(sign);
    EXPECT_GT(e.min[2], 9.4);
    // As seen from the eye at z = 30: the width of most of the board, a few
    // units high, over the board's middle (y = -1), within the view.
    auto seenX = [](double x, double z) { return x * 30 / (30 - z); };
    auto seenY = [](double y, double z) { return (y - 1) * 30 / (30 - z); };
    EXPECT_GT(seenX(e.max[0], e.max[2]) - seenX(e.min[0], e.max[2]), 14);
    EXPECT_LT(seenX(e.max[0], e.min[2]) - seenX(e.min[0], e.min[2]), 19);
    const double top = seenY(e.max[1], e.max[2]), bottom = seenY(e.min[1], e.max[2]);
    EXPECT_LT(top - bottom, 6);
    EXPECT_NEAR((top + bottom) / 2, -1, 0.3);

    int alphaMapped = 0;
    for (int m = 0; m < sign.materialCount; ++m) {
        const ModelMaterial& material = sign.materials[m];
        for (const std::string& texture : {material.textureFileName, material.alphaMapFileName}) {
            if (texture.empty()) continue;
            EXPECT_NE(texture, "game01.bmp") << "the sign keeps its own textures";
            std::string failure;
            const auto image = readBmp(dataPath(texture).c_str(), &failure);
            ASSERT_TRUE(image) << texture << ": " << failure;
            for (int size : {image->width, image->height})
                EXPECT_EQ(size & (size - 1), 0) << texture << " is " << size << " wide or high";
            // 24 bits per pixel, stored as such.
            const auto bytes = testing_files::readFile(dataPath(texture));
            ASSERT_GT(bytes.size(), 29u);
            EXPECT_EQ(bytes[28], 24) << texture;
        }
        if (!material.alphaMapFileName.empty() && !material.textureFileName.empty()) ++alphaMapped;
    }
    EXPECT_GE(alphaMapped, 1) << "one group takes the two-pass alpha-map path";
}

}  // namespace
