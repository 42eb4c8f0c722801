// Textures of the model library: BMP files under data/ made into GL textures.
// Calls made while no GL context is current make no GL call (the game
// prepares its first puzzle before its window exists).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "model/rgb_image.h"

/// The GL texture made from the file under data/ that `name` stands for
/// (findTextureFile), or 0 when none could be made.
std::uint32_t loadTexture(const char* name);

/// The picture at `path`, or nullptr: silently for a missing or unreadable
/// file and for anything but a regular file (a FIFO is never waited on),
/// after the reader's own "Error" box for a file it refuses.
std::unique_ptr<RgbImage> loadBmp(const char* path);

/// The BMP reader on a file: the picture, or nullptr after an "Error" box
/// naming the file and the reason (also stored in `failure` when given).
std::unique_ptr<RgbImage> readBmp(const char* path, std::string* failure = nullptr);
