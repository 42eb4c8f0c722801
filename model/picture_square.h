// Pictures made fit for a tile texture: cut to their largest centred square
// and scaled to a power-of-two side with a filter that keeps a large
// downscale from aliasing (stb_image_resize: Mitchell down, Catmull-Rom up,
// in linear light).
#pragma once

#include <cstdint>
#include <memory>

#include "model/rgb_image.h"

/// The side a picture whose centred square is `side` pixels gets: a power of
/// two, at most `largest` (itself a power of two) and never more than the
/// power of two at or above `side`.
int squareTextureSide(int side, int largest);

/// The largest centred square of a picture of `width` x `height` RGB pixels,
/// rows of 3 x width bytes from the top, scaled to squareTextureSide; rows
/// bottom first, as textures take them. nullptr for an empty picture.
std::unique_ptr<RgbImage> squarePicture(const std::uint8_t* topRowFirst, int width, int height,
                                        int largest);

/// `image` scaled down, keeping its shape, until neither side exceeds
/// `largest`; unchanged when it already fits.
std::unique_ptr<RgbImage> shrinkToFit(const RgbImage& image, int largest);
