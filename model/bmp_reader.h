// The BMP reader proper: turns the bytes of a BMP file into an RgbImage,
// bottom row first whatever the file's row order, with no file or message
// box involved. Reads files with or without the 14-byte file header; core
// (12-byte), OS/2 2 (64-byte) and Windows (40- to 124-byte) info headers;
// 1, 4, 8, 16, 24 and 32 bits per pixel; RLE4, RLE8 and bit fields. Never
// reads outside the bytes it is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "model/rgb_image.h"

namespace bmp {

/// Whether `data` begins like a BMP file: "BM", or an info header of a size
/// the reader knows (a file without the file header).
bool looksLikeBmp(const std::uint8_t* data, std::size_t size);

/// Told, every few megabytes of a long run-length stream, the offset in the
/// data before which no byte will be looked at again.
using Passed = std::function<void(std::size_t offset)>;

/// The picture in `data`, or nullptr with the reason in `failure` (when given).
std::unique_ptr<RgbImage> decode(const std::uint8_t* data, std::size_t size,
                                 std::string* failure = nullptr, const Passed& passed = nullptr);

}  // namespace bmp
