// A small BMP writer for tests and benchmarks: 24-bit or 8-bit paletted
// pictures, with or without the file header, core or 40-byte info header,
// bottom-up or top-down.
#pragma once

#include <cstdint>
#include <vector>

namespace testing_bmp {

struct Options {
    bool fileHeader = true;
    bool coreHeader = false;
    bool topDown = false;
    int bits = 24;  // 24, or 8 with a grey palette (the red value is the index)
};

// `rgb` holds red, green, blue per pixel, bottom row first, no padding.
inline std::vector<std::uint8_t> write(int width, int height, const std::vector<std::uint8_t>& rgb,
                                       Options options = {}) {
    std::vector<std::uint8_t> out;
    auto u16 = [&](unsigned v) {
        out.push_back(static_cast<std::uint8_t>(v)),
            out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    const int paletteEntries = options.bits == 8 ? 256 : 0;
    const std::uint32_t infoSize = options.coreHeader ? 12 : 40;
    const std::uint32_t paletteBytes =
        static_cast<std::uint32_t>(paletteEntries * (options.coreHeader ? 3 : 4));
    const std::uint32_t stride = static_cast<std::uint32_t>((width * options.bits / 8 + 3) & ~3);
    const std::uint32_t offset = (options.fileHeader ? 14 : 0) + infoSize + paletteBytes;
    if (options.fileHeader) {
        out.push_back('B'), out.push_back('M');
        u32(offset + stride * static_cast<std::uint32_t>(height));
        u32(0);
        u32(offset);
    }
    u32(infoSize);
    if (options.coreHeader) {
        u16(static_cast<unsigned>(width)), u16(static_cast<unsigned>(height)), u16(1),
            u16(static_cast<unsigned>(options.bits));
    } else {
        u32(static_cast<std::uint32_t>(width));
        u32(static_cast<std::uint32_t>(options.topDown ? -height : height));
        u16(1), u16(static_cast<unsigned>(options.bits));
        u32(0), u32(stride * static_cast<std::uint32_t>(height)), u32(2835), u32(2835), u32(0),
            u32(0);
    }
    for (int i = 0; i < paletteEntries; ++i) {
        out.push_back(static_cast<std::uint8_t>(i)), out.push_back(static_cast<std::uint8_t>(i)),
            out.push_back(static_cast<std::uint8_t>(i));
        if (!options.coreHeader) out.push_back(0);
    }
    for (int row = 0; row < height; ++row) {
        const int sourceRow = options.topDown ? height - 1 - row : row;
        const std::uint8_t* pixel =
            rgb.data() + 3 * static_cast<std::size_t>(width) * static_cast<std::size_t>(sourceRow);
        const std::size_t start = out.size();
        for (int x = 0; x < width; ++x, pixel += 3) {
            if (options.bits == 8) {
                out.push_back(pixel[0]);
            } else {
                out.push_back(pixel[2]), out.push_back(pixel[1]), out.push_back(pixel[0]);
            }
        }
        while (out.size() - start < stride) out.push_back(0);
    }
    return out;
}

// A picture whose every pixel differs: red from x, green from y, blue from both.
inline std::vector<std::uint8_t> pattern(int width, int height) {
    std::vector<std::uint8_t> rgb;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            rgb.push_back(static_cast<std::uint8_t>(x * 7 + 3));
            rgb.push_back(static_cast<std::uint8_t>(y * 11 + 5));
            rgb.push_back(static_cast<std::uint8_t>((x ^ y) * 13));
        }
    }
    return rgb;
}

}  // namespace testing_bmp
