#include "model/picture_square.h"

#include <stb_image_resize.h>

#include <algorithm>
#include <cstring>

namespace {

std::unique_ptr<RgbImage> blankImage(int width, int height) {
    auto image = std::make_unique<RgbImage>();
    image->width = width;
    image->height = height;
    image->data = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(width) *
                                                                 height * 3);
    return image;
}

// Scales `rows` (any row order, `stride` bytes apart) into `into`, which keeps the same order.
bool resize(const std::uint8_t* rows, int width, int height, int stride, RgbImage& into) {
    return stbir_resize_uint8_srgb(rows, width, height, stride, into.data.get(), into.width,
                                   into.height, into.width * 3, 3, STBIR_ALPHA_CHANNEL_NONE,
                                   0) != 0;
}

void flipRows(RgbImage& image) {
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 3;
    std::unique_ptr<std::uint8_t[]> spare(new std::uint8_t[rowBytes]);
    for (int top = 0, bottom = image.height - 1; top < bottom; ++top, --bottom) {
        std::uint8_t* a = image.data.get() + top * rowBytes;
        std::uint8_t* b = image.data.get() + bottom * rowBytes;
        std::memcpy(spare.get(), a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, spare.get(), rowBytes);
    }
}

}  // namespace

int squareTextureSide(int side, int largest) {
    int power = 1;
    while (power < side && power < largest) power *= 2;
    return power;
}

std::unique_ptr<RgbImage> squarePicture(const std::uint8_t* topRowFirst, int width, int height,
                                        int largest) {
    if (!topRowFirst || width <= 0 || height <= 0 || largest <= 0) return nullptr;
    const int side = std::min(width, height);
    const int left = (width - side) / 2, top = (height - side) / 2;
    const int stride = width * 3;
    const std::uint8_t* corner = topRowFirst + static_cast<std::size_t>(top) * stride + left * 3;
    const int textureSide = squareTextureSide(side, largest);
    std::unique_ptr<RgbImage> square = blankImage(textureSide, textureSide);
    if (!resize(corner, side, side, stride, *square)) return nullptr;
    flipRows(*square);
    return square;
}

std::unique_ptr<RgbImage> shrinkToFit(const RgbImage& image, int largest) {
    int width = image.width, height = image.height;
    while (width > largest || height > largest) {
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
    }
    std::unique_ptr<RgbImage> fitted = blankImage(width, height);
    if (width == image.width && height == image.height) {
        std::memcpy(fitted->data.get(), image.data.get(),
                    static_cast<std::size_t>(width) * height * 3);
        return fitted;
    }
    if (!resize(image.data.get(), image.width, image.height, image.width * 3, *fitted))
        return nullptr;
    return fitted;
}
