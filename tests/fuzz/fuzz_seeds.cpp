// Writes small generated seed files for the fuzzers: fuzz_seeds MS3D_DIR BMP_DIR.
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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const std::filesystem::path ms3dFolder = argv[1], bmpFolder = argv[2];
    std::filesystem::create_directories(ms3dFolder);
    std::filesystem::create_directories(bmpFolder);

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
    return 0;
}
