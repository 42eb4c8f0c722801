// A tile: a block 3.8 units square and 1 deep with a bevel round its front.
// The front and the bevel carry the picture, mapped straight on, so that the
// tile's outer edge meets the border of its sixteenth; sides and back are ivory.
#include <string>

#include "tools/models/mesh.h"
#include "tools/models/models.h"

namespace models {

namespace {

constexpr double kBevelWidth = 0.3;
constexpr double kBevelDepth = 0.2;
constexpr double kBackZ = -0.5;

}  // namespace

ms3d_writer::File makeTile(int number) {
    const int column = number % 4, row = number / 4;
    MeshBuilder mesh;
    // Under the scene's two lights the picture keeps close to its own colours.
    const int picture =
        mesh.addMaterial(material("picture", {1, 1, 1}, 0.25, 0.72, 0, 0, kPictureTexture));
    const int ivory = mesh.addMaterial(material("ivory", {0.86, 0.80, 0.66}, 0.5, 0.55, 0.1, 24));

    const TextureMapping sixteenth = [column, row](Vec3 p) {
        const double across = (p.x + kTileHalfSize) / (2 * kTileHalfSize);
        const double down = (kTileHalfSize - p.y) / (2 * kTileHalfSize);
        return TexturePoint{(column + across) / 4, (row + down) / 4};
    };
    const double flatHalf = kTileHalfSize - kBevelWidth;
    const Outline front{flatHalf, flatHalf, kTileFrontZ};
    const Outline bevelFoot{kTileHalfSize, kTileHalfSize, kTileFrontZ - kBevelDepth};
    const Outline back{kTileHalfSize, kTileHalfSize, kBackZ};

    mesh.startGroup("front", picture);
    addCap(mesh, front, 1, sixteenth);
    addBand(mesh, front, bevelFoot, 1, 1, sixteenth);

    mesh.startGroup("body", ivory);
    addBand(mesh, bevelFoot, back, 1, 0);
    addCap(mesh, back, -1);
    return mesh.file();
}

}  // namespace models
