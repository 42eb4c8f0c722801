// Writes 8-bit RGBA pixels (rows top first) as a PNG file; false when the
// file cannot be written. Built on stb's image writer.
#pragma once

#include <string>
#include <vector>

bool writePng(const std::string& path, int width, int height,
              const std::vector<unsigned char>& rgba);
