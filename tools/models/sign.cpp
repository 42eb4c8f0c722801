// The completion sign: "WELL DONE" in solid gold block letters standing on a
// dark blue plaque in front of the board. It stands well forward, at z = 10.5,
// clear of the tray's corners as the tray turns and sways behind it (they reach
// z = 9.3), and is made smaller by as much as it stands nearer the eye, so it
// looks 16 units wide against the board. The plaque's face gets a soft warm
// glow through the two-pass alpha-map path: the sign is drawn before the tray
// and the tiles, with the depth test off for those two passes, so the glow is
// laid over the plaque's own face, which has already written its depth and
// keeps the board from drawing over it. The letters come after the glow.
#include <string>
#include <vector>

#include "tools/models/mesh.h"
#include "tools/models/models.h"

namespace models {

namespace {

// A 5 x 7 block font, top row first, for the letters the sign needs.
struct Glyph {
    char letter;
    const char* rows[7];
};

constexpr Glyph kFont[] = {
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'N', {"#...#", "##..#", "##..#", "#.#.#", "#..##", "#..##", "#...#"}},
};
constexpr int kGlyphWidth = 5, kGlyphHeight = 7;
constexpr const char* kText = "WELL DONE";

// The text as one grid of cells, row 0 at the top: a column of space after
// each letter, three for a space between words.
std::vector<std::string> textCells(const std::string& text) {
    std::vector<std::string> grid(kGlyphHeight);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i > 0) {
            for (std::string& row : grid) row += '.';
        }
        if (text[i] == ' ') {
            for (std::string& row : grid) row += "..";
            continue;
        }
        for (const Glyph& glyph : kFont) {
            if (glyph.letter != text[i]) continue;
            for (int y = 0; y < kGlyphHeight; ++y) grid[y] += glyph.rows[y];
        }
    }
    return grid;
}

// The sign is laid out as it looks against the board: the plaque's face at
// z = 0, centred on the board, letters 0.6 deep; then placed forward.
constexpr double kTextWidth = 16.2;
constexpr double kLetterBackZ = 0;  // on the plaque's face
constexpr double kLetterFrontZ = 0.6;
constexpr double kPlaqueHalfWidth = 8.8, kPlaqueHalfHeight = 1.85;
constexpr double kPlaqueBackZ = -0.4;
constexpr double kPlaqueBevel = 0.12;

constexpr double kEyeZ = 30;  // the camera, looking down -z
constexpr double kPlaqueFaceZ = 10.5;
constexpr double kDrawnAtY = -1;  // the game draws the sign at the tray's offset
constexpr double kBoardCentreY = -1;

// Calls `run(start, end)` for each longest run of the positions 0 to
// count - 1 at which `holds` is true.
template <typename Holds, typename Run>
void forEachRun(int count, Holds holds, Run run) {
    for (int i = 0; i < count;) {
        if (!holds(i)) {
            ++i;
            continue;
        }
        int end = i;
        while (end < count && holds(end)) ++end;
        run(i, end);
        i = end;
    }
}

// Block letters: the front and back of each row's runs of cells, and a side
// wherever a cell borders an empty one, joined along the border's length.
void addLetters(MeshBuilder& mesh, int sideMaterial, int frontMaterial) {
    const std::vector<std::string> grid = textCells(kText);
    const int columns = static_cast<int>(grid[0].size()), rows = kGlyphHeight;
    const double cell = kTextWidth / columns;
    const double left = -kTextWidth / 2, top = rows * cell / 2;
    auto filled = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < columns && y < rows && grid[y][x] == '#';
    };
    auto at = [&](int x, int y, double z) { return Vec3{left + x * cell, top - y * cell, z}; };
    const TextureMapping across = [&](Vec3 p) {
        return TexturePoint{(p.x - left) / kTextWidth, (top - p.y) / (rows * cell)};
    };

    mesh.startGroup("letter sides", sideMaterial);
    // Sides along the rows, above and below cells, joined across columns.
    for (int y = 0; y <= rows; ++y) {
        for (const int facing : {1, -1}) {
            const int inside = facing > 0 ? y : y - 1, outside = facing > 0 ? y - 1 : y;
            forEachRun(
                columns, [&](int x) { return filled(x, inside) && !filled(x, outside); },
                [&](int x, int end) {
                    mesh.addFace({at(x, y, kLetterBackZ), at(end, y, kLetterBackZ),
                                  at(end, y, kLetterFrontZ), at(x, y, kLetterFrontZ)},
                                 {0, static_cast<double>(facing), 0});
                });
        }
    }
    // Sides along the columns, left and right of cells, joined across rows.
    for (int x = 0; x <= columns; ++x) {
        for (const int facing : {-1, 1}) {
            const int inside = facing < 0 ? x : x - 1, outside = facing < 0 ? x - 1 : x;
            forEachRun(
                rows, [&](int y) { return filled(inside, y) && !filled(outside, y); },
                [&](int y, int end) {
                    mesh.addFace({at(x, y, kLetterBackZ), at(x, end, kLetterBackZ),
                                  at(x, end, kLetterFrontZ), at(x, y, kLetterFrontZ)},
                                 {static_cast<double>(facing), 0, 0});
                });
        }
    }
    // Fronts and backs: each row's runs of cells. The backs lie against the
    // plaque, but they close the solid.
    auto addRowFaces = [&](double z, double facing, const TextureMapping& mapping) {
        for (int y = 0; y < rows; ++y) {
            forEachRun(
                columns, [&](int x) { return filled(x, y); },
                [&](int x, int end) {
                    mesh.addFace({at(x, y, z), at(end, y, z), at(end, y + 1, z), at(x, y + 1, z)},
                                 {0, 0, facing}, mapping);
                });
        }
    };
    addRowFaces(kLetterBackZ, -1, {});
    mesh.startGroup("letter faces", frontMaterial);
    addRowFaces(kLetterFrontZ, 1, across);
}

}  // namespace

ms3d_writer::File makeSign() {
    MeshBuilder mesh;
    const double nearer = (kEyeZ - kPlaqueFaceZ) / kEyeZ;
    mesh.setPlacement(nearer, {0, kBoardCentreY * nearer - kDrawnAtY, kPlaqueFaceZ});
    const int edge =
        mesh.addMaterial(material("plaque edge", {0.10, 0.11, 0.24}, 0.8, 0.9, 0.2, 20));
    const int plaque =
        mesh.addMaterial(material("plaque", {1, 1, 1}, 0.3, 0.75, 0, 0, "sign_plaque.bmp"));
    // Lit to exactly white, so that the passes multiply by the alpha map and
    // add the glow as they are painted.
    ms3d_writer::Material glowMaterial =
        material("glow", {1, 1, 1}, 0, 0, 0, 0, "sign_glow.bmp", "sign_glow_alpha.bmp");
    for (int c = 0; c < 3; ++c) glowMaterial.emissive[c] = 1;
    const int glow = mesh.addMaterial(glowMaterial);
    const int goldSide =
        mesh.addMaterial(material("gold edge", {0.78, 0.52, 0.12}, 0.6, 0.8, 0.5, 40));
    const int gold =
        mesh.addMaterial(material("gold", {1, 1, 1}, 0.3, 0.75, 0.35, 30, "sign_gold.bmp"));

    const Outline face{kPlaqueHalfWidth - kPlaqueBevel, kPlaqueHalfHeight - kPlaqueBevel,
                       kLetterBackZ};
    const Outline rim{kPlaqueHalfWidth, kPlaqueHalfHeight, kLetterBackZ - kPlaqueBevel};
    const Outline back{kPlaqueHalfWidth, kPlaqueHalfHeight, kPlaqueBackZ};
    const TextureMapping plaqueMapping = [](Vec3 p) {
        return TexturePoint{(p.x + kPlaqueHalfWidth) / (2 * kPlaqueHalfWidth),
                            (kPlaqueHalfHeight - p.y) / (2 * kPlaqueHalfHeight)};
    };

    mesh.startGroup("plaque edge", edge);
    addBand(mesh, rim, back, 1, 0);
    addCap(mesh, back, -1);
    // The face is textured, which also leaves texturing on for the glow's two
    // passes (that path draws textured only when texturing is on).
    mesh.startGroup("plaque face", plaque);
    addCap(mesh, face, 1, plaqueMapping);
    addBand(mesh, face, rim, 1, 1, plaqueMapping);
    mesh.startGroup("glow", glow);
    addCap(mesh, face, 1, plaqueMapping);

    addLetters(mesh, goldSide, gold);
    return mesh.file();
}

}  // namespace models
