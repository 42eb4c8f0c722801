// Textures of the model library: pictures made into GL textures. Names from
// model files stand for files under data/ (findTextureFile); names the game
// gives its own pictures are read by the picture source it sets. Models that
// name the same file at a time share one decoded picture and one GL texture.
// Calls made while no GL context is current make no GL call (the game
// prepares its first puzzle before its window exists).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "model/rgb_image.h"

/// The GL texture made from the file under data/ that `name` stands for
/// (findTextureFile), or from the picture source's picture of that name; 0
/// when none could be made. Each call makes a texture of its own.
std::uint32_t loadTexture(const char* name);

/// The picture at `path`, or nullptr: silently for a missing or unreadable
/// file and for anything but a regular file (a FIFO is never waited on),
/// after the reader's own "Error" box for a file it refuses.
std::unique_ptr<RgbImage> loadBmp(const char* path);

/// The BMP reader on a file: the picture, or nullptr after an "Error" box
/// naming the file and the reason (also stored in `failure` when given).
std::unique_ptr<RgbImage> readBmp(const char* path, std::string* failure = nullptr);

/// Reads the picture a texture name stands for; nullptr when there is none
/// (the reader says why itself, if it must).
using PictureReader = std::function<std::unique_ptr<RgbImage>(const std::string& name)>;

/// Begins reading and decoding the file under data/ that `name` stands for on
/// a thread of its own; the next texture made from that file takes the
/// picture from there instead of reading it (the game reads its first puzzle's
/// pictures while its window is being shown). Nothing is said from there: a
/// file that cannot be read ahead is read again, and reported, when its
/// texture is made. Names of the picture source's pictures are left alone.
/// Main thread only, as is everything here that reads.
void readPictureAhead(const std::string& name);

/// Lets go of pictures read ahead that no texture took (waiting for reads
/// still under way).
void dropPicturesAhead();

/// Texture names that begin with `prefix` are the game's own pictures, read
/// by `reader` and never looked for under data/. A model file that names
/// one gets no more than a picture the game shows anyway: the reader knows
/// only the pictures the game has found. An empty reader ends the source.
void setPictureSource(std::string prefix, PictureReader reader);

/// Uploads a picture as a new GL texture (linear filters, no mipmaps) and
/// returns its name; 0 without a current context or without pixels. A picture
/// larger than the GL takes is scaled down to fit first.
std::uint32_t uploadTexture(const RgbImage& image);
