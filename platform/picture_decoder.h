// Pictures in the formats cameras and phones write (PNG, JPEG, WebP, TIFF,
// GIF's first frame, BMP), decoded by SDL2_image and turned upright as
// their EXIF orientation says (libexif). Transparent parts are laid over
// white. Nothing here includes SDL for its callers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct DecodedPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // red, green, blue; rows of 3 x width bytes from the top
};

/// The picture in a file's bytes, upright; false with a few words of why in
/// `failure` when the bytes are no picture SDL2_image can read.
bool decodePicture(const std::uint8_t* bytes, std::size_t size, DecodedPicture& picture,
                   std::string& failure);

/// The EXIF orientation (1 to 8) the bytes carry; 1, upright, when they carry none.
int exifOrientation(const std::uint8_t* bytes, std::size_t size);

/// `picture` turned as EXIF orientation `orientation` asks, so that it shows upright.
void applyOrientation(DecodedPicture& picture, int orientation);

}  // namespace platform
