// The board's models: the tiles and the tray that frames them.
//
// A tile is a block 3.8 units square and 1 deep with a bevel round its front
// (on the other boards, its cell's width less the same gap). The front and
// the bevel carry the picture, mapped straight on, so that the tile's outer
// edge meets the border of its part; sides and back are ivory. Only the
// 4 x 4 board's tiles have a back: nothing ever shows it (from behind, the
// tray's back covers the board), and a software renderer pays for every
// triangle it culls, 36 backs on the 6 x 6 board.
//
// The tray is a wooden frame round the 4 x 4 board, a dark felt floor behind
// the tiles (the gap shows it), and on its back, which the turn between
// puzzles shows, the picture framed in wood.
#include "tools/models/mesh.h"
#include "tools/models/models.h"

namespace models {

namespace {

constexpr double kBevelWidth = 0.3;
constexpr double kBevelDepth = 0.2;
constexpr double kTileBackZ = -0.5;

constexpr double kBoardHalf = 8.0;  // cells 4 units apart, centred at -6, -2, 2, 6
constexpr double kCellSize = 4.0;   // on the 4 x 4 board
constexpr double kRimOuterHalf = 9.2;
constexpr double kFloorZ = -0.6;
constexpr double kRimFrontZ = 0.6;
constexpr double kTrayBackZ = -1.0;

Outline square(double half, double z) { return {half, half, z}; }

// Under the scene's two lights the picture keeps close to its own colours.
ms3d_writer::Material pictureMaterial() {
    return material("picture", {1, 1, 1}, 0.25, 0.72, 0, 0, kPictureTexture);
}

}  // namespace

ms3d_writer::File makeTile(int number, int boardSize) {
    const int column = number % boardSize, row = number / boardSize;
    // The board spans 16 units at every size; a tile leaves the same small
    // gap to its neighbours as on the 4 x 4 board.
    const double cell = 2 * kBoardHalf / boardSize;
    const double half = cell / 2 - (kCellSize / 2 - kTileHalfSize);
    MeshBuilder mesh;
    const int picture = mesh.addMaterial(pictureMaterial());
    const int ivory = mesh.addMaterial(material("ivory", {0.86, 0.80, 0.66}, 0.5, 0.55, 0.1, 24));

    const TextureMapping sixteenth = [column, row, half, boardSize](Vec3 p) {
        const double across = (p.x + half) / (2 * half);
        const double down = (half - p.y) / (2 * half);
        return TexturePoint{(column + across) / boardSize, (row + down) / boardSize};
    };
    const double flatHalf = half - kBevelWidth;
    const Outline front = square(flatHalf, kTileFrontZ);
    const Outline bevelFoot = square(half, kTileFrontZ - kBevelDepth);
    const Outline back = square(half, kTileBackZ);

    mesh.startGroup("front", picture);
    addCap(mesh, front, 1, sixteenth);
    addBand(mesh, front, bevelFoot, 1, 1, sixteenth);

    mesh.startGroup("body", ivory);
    addBand(mesh, bevelFoot, back, 1, 0);
    if (boardSize == 4) addCap(mesh, back, -1);
    return mesh.file();
}

ms3d_writer::File makeTray() {
    MeshBuilder mesh;
    const int wood = mesh.addMaterial(material("wood", {0.55, 0.34, 0.18}, 0.45, 0.6, 0.15, 30));
    const int felt = mesh.addMaterial(material("felt", {0.10, 0.21, 0.17}, 0.6, 0.75));
    const int picture = mesh.addMaterial(pictureMaterial());

    // The rim: a chamfer down into the board, a flat top, a chamfer outward,
    // and walls down to the floor inside and to the back outside.
    const Outline innerFoot = square(kBoardHalf, kFloorZ);
    const Outline innerTop = square(kBoardHalf, kRimFrontZ - 0.15);
    const Outline topInner = square(kBoardHalf + 0.15, kRimFrontZ);
    const Outline topOuter = square(kRimOuterHalf - 0.2, kRimFrontZ);
    const Outline outerTop = square(kRimOuterHalf, kRimFrontZ - 0.2);
    const Outline outerFoot = square(kRimOuterHalf, kTrayBackZ);
    const Outline backFrame = square(kBoardHalf, kTrayBackZ);

    mesh.startGroup("rim", wood);
    addBand(mesh, innerFoot, innerTop, -1, 0);
    addBand(mesh, innerTop, topInner, -1, 1);
    addBand(mesh, topInner, topOuter, 0, 1);
    addBand(mesh, topOuter, outerTop, 1, 1);
    addBand(mesh, outerTop, outerFoot, 1, 0);
    addBand(mesh, backFrame, outerFoot, 0, -1);

    mesh.startGroup("floor", felt);
    addCap(mesh, square(kBoardHalf, kFloorZ), 1);

    // Seen from behind, x runs the other way: the picture's left edge lies at
    // +x, so that it reads the right way round once the tray has turned.
    mesh.startGroup("back", picture);
    addCap(mesh, backFrame, -1, [](Vec3 p) {
        return TexturePoint{(kBoardHalf - p.x) / (2 * kBoardHalf),
                            (kBoardHalf - p.y) / (2 * kBoardHalf)};
    });
    return mesh.file();
}

}  // namespace models
