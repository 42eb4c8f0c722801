// Writes small generated seed files for the fuzzers:
// fuzz_seeds MS3D_DIR BMP_DIR RECORDS_DIR COMPANION_DIR.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/model/bmp_writer.h"
#include "tests/model/ms3d_fixtures.h"

namespace {

void save(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

void save(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// `depth` arrays one inside the other.
std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) return 2;
    const std::filesystem::path ms3dFolder = argv[1], bmpFolder = argv[2], recordsFolder = argv[3],
                                companionFolder = argv[4], sizedGameFolder = argv[5];
    for (const auto& folder :
         {ms3dFolder, bmpFolder, recordsFolder, companionFolder, sizedGameFolder})
        std::filesystem::create_directories(folder);

    testing_ms3d::File quad = testing_ms3d::quad();
    save(ms3dFolder / "quad.ms3d", quad.bytes());

    testing_ms3d::File textured = testing_ms3d::quad();
    testing_ms3d::Material material;
    material.texture = "..\\game01.bmp";
    material.alphaMap = "mask.bmp";
    textured.materials = {material};
    textured.groups[0].material = 0;
    save(ms3dFolder / "textured.ms3d", textured.bytes());

    testing_ms3d::File skinned = testing_ms3d::quad();
    for (auto& vertex : skinned.vertices) vertex.joint = 1;
    skinned.joints = {{"root", "", {0.1f, 0.2f, 0.3f}, {5, 0, 0}, 1, 1},
                      {"Arm", "ROOT", {}, {0, 2, 0}}};
    skinned.trailing = {1, 2, 3, 4};
    save(ms3dFolder / "skinned.ms3d", skinned.bytes());

    const auto picture = testing_bmp::pattern(5, 3);
    save(bmpFolder / "rgb24.bmp", testing_bmp::write(5, 3, picture));
    save(bmpFolder / "topdown.bmp", testing_bmp::write(5, 3, picture, {.topDown = true}));
    save(bmpFolder / "core8.bmp",
         testing_bmp::write(5, 3, picture, {.fileHeader = false, .coreHeader = true, .bits = 8}));
    save(bmpFolder / "pal8.bmp", testing_bmp::write(4, 2, picture, {.bits = 8}));

    // Records as the game writes them, one edited by hand, and nesting from
    // just what is read to far past it (150,000 deep: 300 KB).
    save(recordsFolder / "records.json",
         "{\n  \"Game00.bmp\": {\"fewestMoves\":31,\"fewestMovesWhen\":\"2026-01-02T10:00:00Z\","
         "\"shortestTime\":75.5,\"shortestTimeWhen\":\"2026-01-03T10:00:00Z\"},\n"
         "  \"\\u0000pictures/caf%E9.png\": {\"fewestMoves\":12,\"shortestTime\":9.0}\n}\n");
    save(recordsFolder / "by-hand.json",
         R"({"pictures/x.png": {"fewestMoves": 1e300, "note": [1, {"a": null}], "shortestTime": -1}})");
    save(recordsFolder / "deepest-read.json", "{\"a\": " + nested(7) + "}");
    save(recordsFolder / "too-deep.json", "{\"a\": " + nested(8) + "}");
    save(recordsFolder / "far-too-deep.json", nested(150'000));

    // A companion for the saved game of 76 bytes of 0x11, and another game's.
    const std::string saved(152, '1');
    save(companionFolder / "companion.json",
         "{\n  \"moves\": 3,\n  \"picture\": \"pictures/photo.png\",\n  \"savedGame\": \"" + saved +
             "\",\n  \"time\": 4.5,\n  \"undo\": \"RLUD\"\n}\n");
    save(companionFolder / "another-game.json", R"({"savedGame": "22", "moves": 2147483647})");
    save(companionFolder / "deep.json",
         "{\"savedGame\": \"" + saved + "\", \"x\": " + nested(150'000) + "}");

    // A 3 x 3 game one move from solved and a 5 x 5 one just begun, as the
    // game writes them.
    save(sizedGameFolder / "three.json",
         "{\n  \"board\": [0,3,6,1,4,-1,2,5,7],\n  \"first\": [0,3,6,1,4,-1,2,5,7],\n"
         "  \"helped\": 0,\n  \"moves\": 5,\n  \"picture\": \"Game00.bmp\",\n  \"size\": 3,\n"
         "  \"time\": 12.5,\n  \"undo\": \"L\"\n}\n");
    save(sizedGameFolder / "five.json",
         "{\"size\": 5, \"board\": [0,5,10,15,20,1,6,11,16,21,2,7,12,17,22,3,8,13,18,23,4,9,14,"
         "-1,19], \"moves\": 1, \"undo\": \"D\"}");
    return 0;
}