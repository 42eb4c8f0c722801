// The sign's textures, painted from formulas: brushed gold for the letters,
// deep blue for the plaque, and the glow laid over the plaque in two passes,
// an alpha map that darkens the plaque towards its edges and a warm light
// added round the middle.
#include <algorithm>
#include <cmath>
#include <functional>

#include "tools/models/models.h"

namespace models {

namespace {

struct Colour {
    double r, g, b;
};

Colour mix(Colour a, Colour b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

double smoothstep(double edge0, double edge1, double x) {
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Paints a texture from a function of (across, down), both 0 to 1 at pixel
// centres, down from the picture's top.
Texture paint(const char* fileName, int width, int height,
              const std::function<Colour(double across, double down)>& colourAt) {
    Texture texture{fileName, width, height, {}};
    texture.rgb.reserve(3 * static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int row = height - 1; row >= 0; --row) {  // the bottom row first
        for (int x = 0; x < width; ++x) {
            const Colour c = colourAt((x + 0.5) / width, (row + 0.5) / height);
            for (double channel : {c.r, c.g, c.b}) {
                texture.rgb.push_back(
                    static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.0, 1.0) * 255)));
            }
        }
    }
    return texture;
}

// Distance from the middle of the plaque, 1 at the middle of its long edges.
double fromMiddle(double across, double down) {
    const double dx = (across - 0.5) * 2, dy = (down - 0.5) * 2;
    return std::sqrt(dx * dx + dy * dy * 0.35);
}

}  // namespace

std::vector<Texture> makeSignTextures() {
    std::vector<Texture> textures;
    textures.push_back(paint("sign_gold.bmp", 64, 64, [](double across, double down) {
        Colour c = mix({1.0, 0.92, 0.55}, {0.78, 0.48, 0.08}, down);
        const double shine = std::exp(-std::pow((down - 0.32) / 0.1, 2));
        c = mix(c, {1.0, 1.0, 0.9}, 0.55 * shine);
        const double brushed = 0.04 * std::sin(across * 97.0 + std::sin(down * 13.0) * 2.0);
        return Colour{c.r + brushed, c.g + brushed, c.b + brushed * 0.5};
    }));
    textures.push_back(paint("sign_plaque.bmp", 128, 32, [](double, double down) {
        return mix({0.16, 0.21, 0.48}, {0.05, 0.06, 0.20}, down);
    }));
    textures.push_back(paint("sign_glow_alpha.bmp", 128, 32, [](double across, double down) {
        const double keep = 1 - 0.6 * smoothstep(0.55, 1.1, fromMiddle(across, down));
        return Colour{keep, keep, keep};
    }));
    textures.push_back(paint("sign_glow.bmp", 128, 32, [](double across, double down) {
        const double light = std::pow(1 - smoothstep(0.0, 0.95, fromMiddle(across, down)), 2);
        return Colour{0.60 * light, 0.38 * light, 0.10 * light};
    }));
    return textures;
}

std::vector<std::uint8_t> bmpBytes(const Texture& texture) {
    const std::uint32_t stride = (3 * static_cast<std::uint32_t>(texture.width) + 3) & ~3u;
    const std::uint32_t pixelBytes = stride * static_cast<std::uint32_t>(texture.height);
    const std::uint32_t offset = 14 + 40;
    std::vector<std::uint8_t> out;
    auto u16 = [&](std::uint32_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    out.push_back('B'), out.push_back('M');
    u32(offset + pixelBytes), u32(0), u32(offset);
    u32(40), u32(static_cast<std::uint32_t>(texture.width)),
        u32(static_cast<std::uint32_t>(texture.height));
    u16(1), u16(24);
    u32(0), u32(pixelBytes), u32(2835), u32(2835), u32(0), u32(0);
    for (int row = 0; row < texture.height; ++row) {
        const std::uint8_t* pixel =
            texture.rgb.data() + 3 * static_cast<std::size_t>(texture.width) * row;
        const std::size_t start = out.size();
        for (int x = 0; x < texture.width; ++x, pixel += 3) {
            out.push_back(pixel[2]), out.push_back(pixel[1]), out.push_back(pixel[0]);
        }
        while (out.size() - start < stride) out.push_back(0);
    }
    return out;
}

}  // namespace models
