// The game's models and the sign's textures, made from code. The tray and
// the tiles name their picture texture "game01.bmp", which the game swaps for
// the picture of each puzzle; tile n shows the sixteenth of the picture in
// column n mod 4, row n div 4 (row 0 at the top). The sign has textures of
// its own, painted here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/models/ms3d_writer.h"

namespace models {

// The texture name the game replaces with the puzzle picture.
constexpr const char* kPictureTexture = "game01.bmp";

// A tile fills its 4-unit cell but for a small gap; its front, at z = 0.5,
// faces the player.
constexpr double kTileHalfSize = 1.9;
constexpr double kTileFrontZ = 0.5;

// Tile `number` (0 to 15) of the 4 x 4 board, centred on its origin; or of a
// board `boardSize` cells a side (3 to 6), in a cell 16 / boardSize units
// wide, showing the picture's part in column number mod boardSize, row
// number div boardSize.
ms3d_writer::File makeTile(int number, int boardSize = 4);
// The sizes the player may choose besides 4 x 4, whose tiles are written as
// Block<size>x<size>_NN.ms3d.
constexpr int kOtherBoardSizes[] = {3, 5, 6};
// The tray, its board spanning -8 to 8 in x and y around its origin.
ms3d_writer::File makeTray();
// The completion sign, "WELL DONE" in solid letters before the board.
ms3d_writer::File makeSign();

// A picture to be written as a 24-bit BMP: rows of red, green, blue, bottom row first.
struct Texture {
    std::string fileName;
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
};

// The sign's textures, under the names its materials give them.
std::vector<Texture> makeSignTextures();

// The BMP file of a texture: 24 bits per pixel, rows padded to 4 bytes.
std::vector<std::uint8_t> bmpBytes(const Texture& texture);

}  // namespace models
