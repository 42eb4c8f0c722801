// A decoded picture: red, green, blue per pixel, rows of 3 x width bytes with
// no padding between them, bottom row first.
#pragma once

#include <cstdint>
#include <memory>

struct RgbImage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::unique_ptr<std::uint8_t[]> data;
};
