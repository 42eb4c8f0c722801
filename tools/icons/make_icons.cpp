// Draws the game's icon, a tray of fifteen picture tiles and one gap, as PNG
// files at the sizes desktops look for. Every pixel is computed here (four by
// four samples each, for smooth edges), so the build makes the same files
// every time. Usage: make_icons <folder> <name> <size>...; writes
// <folder>/<size>x<size>/apps/<name>.png.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/icons/png_writer.h"

namespace {

struct Colour {
    float r, g, b, a;
};

Colour mix(const Colour& from, const Colour& to, float t) {
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
            from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t};
}

// The picture on the tiles: an evening sky over a hill, with a sun; u and v
// run from 0 to 1 across the whole board, v downwards.
Colour picture(float u, float v) {
    const Colour skyTop{0.16f, 0.32f, 0.72f, 1};
    const Colour skyLow{0.98f, 0.66f, 0.30f, 1};
    Colour colour = mix(skyTop, skyLow, std::clamp(v * 1.3f, 0.0f, 1.0f));
    const float sunDistance = std::hypot(u - 0.68f, v - 0.42f);
    if (sunDistance < 0.16f) colour = {1.0f, 0.92f, 0.55f, 1};
    const float hill = 0.62f + 0.10f * std::sin(u * 5.5f + 0.6f);
    if (v > hill) colour = mix({0.22f, 0.55f, 0.22f, 1}, {0.10f, 0.30f, 0.12f, 1}, (v - hill) * 2);
    return colour;
}

// The icon at one point, x and y from 0 to 1: a rounded wooden tray, a 4 by 4
// board inside it, the bottom-right cell left empty.
Colour icon(float x, float y) {
    const float margin = 0.04f, radius = 0.12f;
    const float cx = std::clamp(x, margin + radius, 1 - margin - radius);
    const float cy = std::clamp(y, margin + radius, 1 - margin - radius);
    if (std::hypot(x - cx, y - cy) > radius) return {0, 0, 0, 0};

    const Colour wood = mix({0.55f, 0.33f, 0.16f, 1}, {0.36f, 0.20f, 0.09f, 1}, y);
    const float boardStart = 0.12f, boardSize = 0.76f;
    const float u = (x - boardStart) / boardSize, v = (y - boardStart) / boardSize;
    if (u < 0 || u >= 1 || v < 0 || v >= 1) return wood;

    const int column = static_cast<int>(u * 4), row = static_cast<int>(v * 4);
    const float inCellX = u * 4 - column, inCellY = v * 4 - row;
    if (column == 3 && row == 3) return {0.12f, 0.07f, 0.03f, 1};  // the gap
    const float gutter = 0.05f;
    if (inCellX < gutter || inCellX > 1 - gutter || inCellY < gutter || inCellY > 1 - gutter) {
        return mix(wood, {0, 0, 0, 1}, 0.45f);
    }
    // A light upper-left edge and a dark lower-right one make each tile stand up.
    Colour colour = picture(u, v);
    if (inCellX < 0.14f || inCellY < 0.14f) colour = mix(colour, {1, 1, 1, 1}, 0.25f);
    if (inCellX > 0.86f || inCellY > 0.86f) colour = mix(colour, {0, 0, 0, 1}, 0.25f);
    return colour;
}

std::vector<unsigned char> render(int size) {
    constexpr int kSamples = 4;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(size) * size * 4);
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const Colour c = icon((px + (sx + 0.5f) / kSamples) / size,
                                          (py + (sy + 0.5f) / kSamples) / size);
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            }
            unsigned char* out = &pixels[(static_cast<std::size_t>(py) * size + px) * 4];
            const auto byte = [](float value) {
                return static_cast<unsigned char>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255));
            };
            // Colours are averaged by their coverage, so edges do not darken.
            out[0] = a > 0 ? byte(r / a) : 0;
            out[1] = a > 0 ? byte(g / a) : 0;
            out[2] = a > 0 ? byte(b / a) : 0;
            out[3] = byte(a / (kSamples * kSamples));
        }
    }
    return pixels;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: make_icons <folder> <name> <size>...\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const std::string name = argv[2];
    for (int index = 3; index < argc; ++index) {
        const int size = std::atoi(argv[index]);
        if (size < 8 || size > 1024) {
            std::fprintf(stderr, "make_icons: size %s is not between 8 and 1024\n", argv[index]);
            return 2;
        }
        const std::string edge = std::to_string(size);
        const std::filesystem::path appFolder = folder / (edge + "x" + edge) / "apps";
        std::filesystem::create_directories(appFolder);
        const std::filesystem::path file = appFolder / (name + ".png");
        if (!writePng(file.string(), size, size, render(size))) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}
