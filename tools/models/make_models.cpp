// Writes the game's models and the sign's textures into the folder given:
// Tray.ms3d, Block00.ms3d to Block15.ms3d, the tiles of the other board
// sizes (Block3x3_00.ms3d to Block6x6_35.ms3d), YourDone.ms3d and the
// sign_*.bmp files. The same bytes on every run: nothing depends on time or chance.
#include <cstdio>
#include <exception>
#include <string>

#include "tools/models/models.h"

namespace {

// Reports failure for a file that cannot be opened, a short write or a failed close.
bool writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // The close stands first so that it runs even after a short write. It also flushes what is
    // still buffered, so a full disk may show only here.
    return std::fclose(out) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr,
                     "usage: %s FOLDER\nWrites Tray.ms3d, Block00.ms3d .. Block15.ms3d, the "
                     "other board sizes' tiles (Block3x3_00.ms3d .. Block6x6_35.ms3d), "
                     "YourDone.ms3d and the sign's textures into FOLDER.\n",
                     argv[0]);
        // Status 2 marks a wrong call, 1 a failure while building or writing.
        return 2;
    }
    // The folder must exist already, since fopen creates no directories.
    const std::string folder = std::string(argv[1]) + "/";
    try {
        // Every model and texture is built in memory before the first file is opened, so an
        // exception from a builder leaves the folder as it was. A failed write stops the run but
        // leaves the files written before it.
        std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
        files.emplace_back("Tray.ms3d", models::makeTray().bytes());
        for (int n = 0; n < 16; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "Block%02d.ms3d", n);
            files.emplace_back(name, models::makeTile(n).bytes());
        }
        for (int size : models::kOtherBoardSizes) {
            // Tiles are numbered row by row: on the 5 x 5 board n = 7 is column 2, row 1.
            for (int n = 0; n < size * size; ++n) {
                // The longest name, such as Block6x6_35.ms3d, takes 16 characters and its NUL.
                char name[32];
                std::snprintf(name, sizeof name, "Block%dx%d_%02d.ms3d", size, size, n);
                files.emplace_back(name, models::makeTile(n, size).bytes());
            }
        }
        files.emplace_back("YourDone.ms3d", models::makeSign().bytes());
        for (const models::Texture& texture : models::makeSignTextures()) {
            files.emplace_back(texture.fileName, models::bmpBytes(texture));
        }
        for (const auto& [name, bytes] : files) {
            if (!writeBytes(folder + name, bytes)) {
                std::fprintf(stderr, "%s: cannot write %s%s\n", argv[0], folder.c_str(),
                             name.c_str());
                return 1;
            }
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s: %s\n", argv[0], failure.what());
        return 1;
    }
    return 0;
}
