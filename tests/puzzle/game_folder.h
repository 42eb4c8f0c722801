// A working folder for tests that need the game's real models: the eighteen
// models copied from the build's run folder, and coded pictures of the test's
// own in place of the real ones, so that a test can tell from a few pixels
// which picture and which sixteenth of it a tile shows.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/model/bmp_writer.h"

namespace testing_game {

namespace fs = std::filesystem;

// Each sixteenth of a coded picture is split into 2 x 2 quadrants; quadrant
// (qx, qy), qy = 0 at the top, shows the picture's first colour when bit
// qx + 2 qy of the tile id is set and its second colour otherwise. Colours
// are pure enough to be told apart under any light the scene gives.
struct PictureColours {
    std::array<std::uint8_t, 3> set;
    std::array<std::uint8_t, 3> clear;
};
constexpr PictureColours kPictureColours[] = {
    {{230, 20, 20}, {20, 20, 230}},  // picture 0: red and blue
    {{20, 220, 20}, {220, 20, 220}},  // picture 1: green and magenta
};
constexpr int kCodedPictureSize = 256;

inline std::vector<std::uint8_t> codedPicture(int picture) {
    const int size = kCodedPictureSize, quadrant = size / 8;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(size) * size * 3);
    for (int row = 0; row < size; ++row) {
        const int fromTop = size - 1 - row;  // rows are stored bottom first
        for (int x = 0; x < size; ++x) {
            const int tile = x / (2 * quadrant) + 4 * (fromTop / (2 * quadrant));
            const int bit = (x / quadrant) % 2 + 2 * ((fromTop / quadrant) % 2);
            const auto& colour = (tile >> bit) & 1 ? kPictureColours[picture].set
                                                   : kPictureColours[picture].clear;
            for (int c = 0; c < 3; ++c) rgb[(static_cast<std::size_t>(row) * size + x) * 3 + c] = colour[c];
        }
    }
    return rgb;
}

// What a pixel colour says: 1 for a set quadrant, 0 for a clear one, -1 for
// neither; of picture `picture`.
inline int quadrantBit(const std::array<int, 3>& pixel, int picture) {
    const auto [r, g, b] = pixel;
    const int brightest = std::max({r, g, b});
    if (brightest < 40) return -1;
    auto dominant = [&](int a, int other) { return a > 2 * other; };
    if (picture == 0) {
        if (dominant(r, g) && dominant(r, b)) return 1;
        if (dominant(b, r) && dominant(b, g)) return 0;
        return -1;
    }
    if (dominant(g, r) && dominant(g, b)) return 1;
    if (dominant(r, g) && dominant(b, g) && std::abs(r - b) < std::max(r, b) / 2) return 0;
    return -1;
}

// The folder, made current for the test and removed afterwards.
class GameFolder {
public:
    GameFolder() {
        char pattern[] = "/tmp/quillmere-game-XXXXXX";
        if (mkdtemp(pattern) == nullptr) return;
        path_ = pattern;
        fs::create_directories(path_ / "data");
        previous_ = fs::current_path();
        fs::current_path(path_);
    }
    ~GameFolder() {
        if (path_.empty()) return;
        fs::current_path(previous_);
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    const fs::path& path() const { return path_; }

    // The models the build made; false when the run folder has none.
    bool copyModels(const fs::path& runData) const {
        if (!fs::exists(runData / "Tray.ms3d")) return false;
        for (const auto& entry : fs::directory_iterator(runData)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("Game", 0) == 0 || !entry.is_regular_file()) continue;
            fs::copy_file(entry.path(), path_ / "data" / name, fs::copy_options::overwrite_existing);
        }
        return true;
    }
    // data/Game00.bmp ... as coded pictures 0, 1, 0, 1, ...
    void writeCodedPictures(int count) const {
        for (int n = 0; n < count; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "data/Game%02d.bmp", n);
            const auto bytes =
                testing_bmp::write(kCodedPictureSize, kCodedPictureSize, codedPicture(n % 2));
            std::ofstream(path_ / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
        }
    }

private:
    fs::path path_, previous_;
};

}  // namespace testing_game
