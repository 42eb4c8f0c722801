#include "platform/picture_decoder.h"

#include <SDL.h>
#include <SDL_image.h>
#include <libexif/exif-data.h>

#include <limits>
#include <memory>

namespace platform {

namespace {

// The largest picture decoded, in pixels: a 100-megapixel camera's.
constexpr long long kMostPixels = 120'000'000;

struct SurfaceFree {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

// Where the upright picture's pixel (x, y) lies in the stored one of
// `width` x `height`, for the eight EXIF orientations.
void storedPixel(int orientation, int x, int y, int width, int height, int& fromX, int& fromY) {
    switch (orientation) {
        case 2:
            fromX = width - 1 - x, fromY = y;
            break;  // mirrored
        case 3:
            fromX = width - 1 - x, fromY = height - 1 - y;
            break;  // upside down
        case 4:
            fromX = x, fromY = height - 1 - y;
            break;  // mirrored, upside down
        case 5:
            fromX = y, fromY = x;
            break;  // transposed
        case 6:
            fromX = y, fromY = height - 1 - x;
            break;  // stored a quarter turn left
        case 7:
            fromX = width - 1 - y, fromY = height - 1 - x;
            break;  // transversed
        case 8:
            fromX = width - 1 - y, fromY = x;
            break;  // stored a quarter turn right
        default:
            fromX = x, fromY = y;
            break;
    }
}

// Whether a JPEG's bytes run through to its end-of-image marker. The JPEG
// reader fills a file that was cut short with grey and calls it a picture;
// the player should hear that the file is damaged instead. Segments are
// skipped by their lengths (an embedded thumbnail's own end marker does not
// count); scan data runs up to the next marker that is not a stuffed byte or
// a restart.
bool jpegRunsToItsEnd(const std::uint8_t* bytes, std::size_t size) {
    std::size_t at = 2;
    while (at + 1 < size) {
        if (bytes[at] != 0xFF) return false;
        const std::uint8_t marker = bytes[at + 1];
        if (marker == 0xFF) {  // fill bytes before a marker
            ++at;
            continue;
        }
        if (marker == 0xD9) return true;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        if (at + 3 >= size) return false;
        const std::size_t length = static_cast<std::size_t>(bytes[at + 2]) << 8 | bytes[at + 3];
        at += 2 + length;
        if (marker != 0xDA) continue;
        // Scan data: up to a marker other than a stuffed 0xFF00 or a restart.
        while (at + 1 < size && !(bytes[at] == 0xFF && bytes[at + 1] != 0x00 &&
                                  !(bytes[at + 1] >= 0xD0 && bytes[at + 1] <= 0xD7)))
            ++at;
    }
    return false;
}

bool isJpeg(const std::uint8_t* bytes, std::size_t size) {
    return size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

}  // namespace

int exifOrientation(const std::uint8_t* bytes, std::size_t size) {
    if (!bytes || size == 0 || size > std::numeric_limits<unsigned int>::max()) return 1;
    ExifData* exif = exif_data_new_from_data(bytes, static_cast<unsigned int>(size));
    if (!exif) return 1;
    int orientation = 1;
    if (ExifEntry* entry = exif_content_get_entry(exif->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
        entry && entry->format == EXIF_FORMAT_SHORT && entry->components >= 1 && entry->data &&
        entry->size >= 2) {
        orientation = exif_get_short(entry->data, exif_data_get_byte_order(exif));
    }
    exif_data_unref(exif);
    return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

void applyOrientation(DecodedPicture& picture, int orientation) {
    if (orientation <= 1 || orientation > 8) return;
    const int width = picture.width, height = picture.height;
    const bool turned = orientation >= 5;
    DecodedPicture upright;
    upright.width = turned ? height : width;
    upright.height = turned ? width : height;
    upright.rgb.resize(picture.rgb.size());
    for (int y = 0; y < upright.height; ++y) {
        for (int x = 0; x < upright.width; ++x) {
            int fromX = 0, fromY = 0;
            storedPixel(orientation, x, y, width, height, fromX, fromY);
            const std::size_t from = (static_cast<std::size_t>(fromY) * width + fromX) * 3;
            const std::size_t to = (static_cast<std::size_t>(y) * upright.width + x) * 3;
            upright.rgb[to] = picture.rgb[from];
            upright.rgb[to + 1] = picture.rgb[from + 1];
            upright.rgb[to + 2] = picture.rgb[from + 2];
        }
    }
    picture = std::move(upright);
}

bool decodePicture(const std::uint8_t* bytes, std::size_t size, DecodedPicture& picture,
                   std::string& failure) {
    if (!bytes || size == 0 || size > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        failure = size == 0 ? "the file is empty" : "the file is too large";
        return false;
    }
    if (isJpeg(bytes, size) && !jpegRunsToItsEnd(bytes, size)) {
        failure = "the JPEG file is cut short or damaged";
        return false;
    }
    SDL_RWops* stream = SDL_RWFromConstMem(bytes, static_cast<int>(size));
    Surface decoded(stream ? IMG_Load_RW(stream, 1) : nullptr);
    if (!decoded) {
        failure = std::string("not a picture that can be read (") + IMG_GetError() + ")";
        return false;
    }
    if (static_cast<long long>(decoded->w) * decoded->h > kMostPixels) {
        failure = "the picture has too many pixels";
        return false;
    }
    Surface rgba(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) {
        failure = std::string("its pixels cannot be converted (") + SDL_GetError() + ")";
        return false;
    }
    decoded.reset();
    picture.width = rgba->w;
    picture.height = rgba->h;
    picture.rgb.resize(static_cast<std::size_t>(rgba->w) * rgba->h * 3);
    if (SDL_MUSTLOCK(rgba.get())) SDL_LockSurface(rgba.get());
    const auto* pixels = static_cast<const std::uint8_t*>(rgba->pixels);
    std::uint8_t* into = picture.rgb.data();
    for (int y = 0; y < rgba->h; ++y) {
        const std::uint8_t* from = pixels + static_cast<std::size_t>(y) * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x, from += 4, into += 3) {
            // Over white: what shows through a transparent part is paper, not noise.
            const unsigned alpha = from[3];
            for (int c = 0; c < 3; ++c)
                into[c] = static_cast<std::uint8_t>(
                    (from[c] * alpha + 255u * (255u - alpha) + 127u) / 255u);
        }
    }
    if (SDL_MUSTLOCK(rgba.get())) SDL_UnlockSurface(rgba.get());
    applyOrientation(picture, exifOrientation(bytes, size));
    return true;
}

}  // namespace platform
