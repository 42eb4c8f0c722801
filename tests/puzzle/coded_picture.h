// Coded pictures for tests that look at the screen: each sixteenth of the
// picture carries its tile id in four quadrants of two pure colours, so a few
// pixels of a frame tell which picture and which sixteenth a tile shows, under
// any light the scene gives and whatever the tray's sway.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "tests/model/bmp_writer.h"

namespace testing_game {

// Each sixteenth of a coded picture is split into 2 x 2 quadrants; quadrant
// (qx, qy), qy = 0 at the top, shows the picture's first colour when bit
// qx + 2 qy of the tile id is set and its second colour otherwise. Colours
// are pure enough to be told apart under any light the scene gives.
struct PictureColours {
    std::array<std::uint8_t, 3> set;
    std::array<std::uint8_t, 3> clear;
};
constexpr PictureColours kPictureColours[] = {
    {{230, 20, 20}, {20, 20, 230}},   // picture 0: red and blue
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
            const auto& colour =
                (tile >> bit) & 1 ? kPictureColours[picture].set : kPictureColours[picture].clear;
            for (int c = 0; c < 3; ++c)
                rgb[(static_cast<std::size_t>(row) * size + x) * 3 + c] = colour[c];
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

// How far from a cell's centre its quadrants' centres lie, in world units:
// a tile is a little under 4 units wide.
constexpr double kQuadrantOffset = 0.95;

// The tile id whose sixteenth of coded picture `picture` shows around the
// board point (x, y), or nothing when no such sixteenth shows there.
// `colourAt(bx, by)` gives the screen's colour at a board point.
template <typename ColourAt>
std::optional<int> codedTileAt(ColourAt colourAt, double x, double y, int picture) {
    int tile = 0;
    for (int qy = 0; qy < 2; ++qy) {
        for (int qx = 0; qx < 2; ++qx) {
            const double px = x + (qx == 0 ? -kQuadrantOffset : kQuadrantOffset);
            const double py = y + (qy == 0 ? kQuadrantOffset : -kQuadrantOffset);
            const int bit = quadrantBit(colourAt(px, py), picture);
            if (bit < 0) return std::nullopt;
            tile |= bit << (qx + 2 * qy);
        }
    }
    return tile;
}

// Writes coded picture `picture` as a 24-bit BMP file.
inline void writeCodedPicture(const std::filesystem::path& path, int picture) {
    const auto bytes =
        testing_bmp::write(kCodedPictureSize, kCodedPictureSize, codedPicture(picture));
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

}  // namespace testing_game
