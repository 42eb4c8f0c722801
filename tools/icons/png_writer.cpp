#include "tools/icons/png_writer.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

bool writePng(const std::string& path, int width, int height,
              const std::vector<unsigned char>& rgba) {
    // The strongest compression stb offers; the output depends on the pixels alone.
    stbi_write_png_compression_level = 9;
    return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}
