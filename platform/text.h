// Text made into pixels: the system's sans-serif font (DejaVu Sans, found
// through fontconfig) rendered by SDL2_ttf. Main thread only. Without a font
// every call answers false and the game plays without text; that is said
// once, on standard error.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// One rendered string: white, its shape in the alpha channel; rows top first,
// 4 bytes (R, G, B, A) per pixel, no padding.
struct TextPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

/// True when a font was found; the first call looks for it.
bool textAvailable();

/// Renders UTF-8 `text` with lines `pixelHeight` pixels high. False (and
/// `out` left empty) without a font, for an empty text or a size below 4.
bool renderText(const std::string& text, int pixelHeight, TextPixels& out);

}  // namespace platform
