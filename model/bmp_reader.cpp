#include "model/bmp_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace bmp {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kOs2HeaderSize = 64;
// Larger than any texture the game could use (4096 x 4096); keeps a forged
// header of a few bytes from asking for hundreds of megabytes.
constexpr std::int64_t kMostPixels = std::int64_t{1} << 24;
constexpr std::int64_t kLongestSide = 1 << 16;

enum Compression : std::uint32_t {
    kRgb = 0,
    kRle8 = 1,
    kRle4 = 2,
    kBitFields = 3,
    kAlphaBitFields = 6
};

std::uint16_t u16(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | at[1] << 8); }
std::uint32_t u32(const std::uint8_t* at) {
    return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 |
           std::uint32_t{at[3]} << 24;
}

bool knownInfoHeaderSize(std::uint32_t size) {
    return size == kCoreHeaderSize || size == 40 || size == 52 || size == 56 ||
           size == kOs2HeaderSize || size == 108 || size == 124;
}

struct Failure {
    const char* reason;
};

// One colour channel of a bit-field pixel, widened to 8 bits by repeating
// its bits (5-bit 10101 becomes 10101101), or cut to its top 8 bits.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    explicit Channel(std::uint32_t fieldMask = 0) : mask(fieldMask) {
        if (mask == 0) return;
        while (!(mask >> shift & 1)) ++shift;
        while (shift + bits < 32 && (mask >> (shift + bits) & 1)) ++bits;
    }
    std::uint8_t operator()(std::uint32_t pixel) const {
        if (bits == 0) return 0;
        const std::uint32_t value = (pixel & mask) >> shift;
        if (bits >= 8) return static_cast<std::uint8_t>(value >> (bits - 8));
        std::uint32_t wide = 0;
        for (int at = 8 - bits; at > -bits; at -= bits)
            wide |= at >= 0 ? value << at : value >> -at;
        return static_cast<std::uint8_t>(wide);
    }
};

struct Header {
    std::int64_t width = 0;
    std::int64_t height = 0;  // rows, always positive
    bool topDown = false;
    int bitCount = 0;
    std::uint32_t compression = kRgb;
    std::uint32_t masks[3] = {};
    std::size_t pixelOffset = 0;
    std::uint8_t palette[256][3] = {};  // red, green, blue; unused entries black
};

Header readHeader(const std::uint8_t* data, std::size_t size) {
    Header header;
    std::size_t info = 0;
    bool hasFileHeader = false;
    std::uint32_t pixelOffset = 0;
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
        if (size < kFileHeaderSize + 4) throw Failure{"the file ends inside its header"};
        hasFileHeader = true;
        pixelOffset = u32(data + 10);
        info = kFileHeaderSize;
    }
    if (size - info < 4) throw Failure{"the file ends inside its header"};
    const std::uint32_t infoSize = u32(data + info);
    const bool core = infoSize == kCoreHeaderSize;
    if (!knownInfoHeaderSize(infoSize)) throw Failure{"its info header has an unknown size"};
    if (size - info < infoSize) throw Failure{"the file ends inside its header"};
    const std::uint8_t* h = data + info;

    int planes = 0;
    std::uint32_t colorsUsed = 0;
    if (core) {
        header.width = u16(h + 4);
        header.height = u16(h + 6);
        planes = u16(h + 8);
        header.bitCount = u16(h + 10);
    } else {
        header.width = static_cast<std::int32_t>(u32(h + 4));
        const std::int32_t height = static_cast<std::int32_t>(u32(h + 8));
        header.topDown = height < 0;
        header.height = height < 0 ? -std::int64_t{height} : height;
        planes = u16(h + 12);
        header.bitCount = u16(h + 14);
        header.compression = u32(h + 16);
        colorsUsed = u32(h + 32);
    }
    if (planes != 1) throw Failure{"its plane count is not 1"};
    if (header.width <= 0 || header.height <= 0 || header.width > kLongestSide ||
        header.height > kLongestSide || header.width * header.height > kMostPixels) {
        throw Failure{"its size is out of range"};
    }
    const int bits = header.bitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        throw Failure{"its bit count is not 1, 4, 8, 16, 24 or 32"};
    }

    // OS/2 2 headers number their compressions differently above RLE4.
    const bool os2 = infoSize == kOs2HeaderSize;
    switch (header.compression) {
        case kRgb:
            break;
        case kRle8:
            if (bits != 8) throw Failure{"RLE8 needs 8 bits per pixel"};
            break;
        case kRle4:
            if (bits != 4) throw Failure{"RLE4 needs 4 bits per pixel"};
            break;
        case kBitFields:
        case kAlphaBitFields:
            if (os2) throw Failure{"its compression is not supported"};
            if (bits != 16 && bits != 32)
                throw Failure{"its bit fields need 16 or 32 bits per pixel"};
            break;
        default:
            throw Failure{"its compression is not supported"};
    }
    const bool rle = header.compression == kRle8 || header.compression == kRle4;
    if (rle && header.topDown) throw Failure{"a top-down file cannot be run-length encoded"};

    // Bit-field masks: inside the later headers, or just after a 40-byte one.
    std::size_t after = info + infoSize;
    if (header.compression == kBitFields || header.compression == kAlphaBitFields) {
        const std::uint8_t* masks = h + 40;
        if (infoSize < 52) {
            const std::size_t maskBytes = header.compression == kAlphaBitFields ? 16 : 12;
            if (size - after < maskBytes) throw Failure{"the file ends inside its colour masks"};
            masks = data + after;
            after += maskBytes;
        }
        for (int i = 0; i < 3; ++i) header.masks[i] = u32(masks + 4 * i);
    } else if (bits == 16) {
        header.masks[0] = 0x7C00, header.masks[1] = 0x03E0, header.masks[2] = 0x001F;
    } else if (bits == 32) {
        header.masks[0] = 0xFF0000, header.masks[1] = 0xFF00, header.masks[2] = 0xFF;
    }

    if (bits <= 8) {
        const std::uint32_t most = 1u << bits;
        std::uint32_t entries = colorsUsed == 0 ? most : colorsUsed;
        if (entries > 256) throw Failure{"its palette is too large"};
        const std::size_t entrySize = core ? 3 : 4;
        if ((size - after) / entrySize < entries) throw Failure{"the file ends inside its palette"};
        for (std::uint32_t i = 0; i < entries; ++i) {
            const std::uint8_t* entry = data + after + entrySize * i;
            header.palette[i][0] = entry[2];
            header.palette[i][1] = entry[1];
            header.palette[i][2] = entry[0];
        }
        if (!hasFileHeader) pixelOffset = static_cast<std::uint32_t>(after + entrySize * entries);
    } else if (!hasFileHeader) {
        pixelOffset = static_cast<std::uint32_t>(after);
    }
    if (pixelOffset >= size) throw Failure{"its pixel data lies outside the file"};
    header.pixelOffset = pixelOffset;
    return header;
}

// How often a long run-length stream tells how far it has been read.
constexpr std::size_t kPassedStep = std::size_t{8} << 20;

// Pixels from the RLE8 or RLE4 data of the file in `data` into `out`, bottom
// row first. Pixels the data skips take palette entry 0.
void expandRunLengths(const Header& header, const std::uint8_t* data, std::size_t size,
                      std::uint8_t* out, const Passed& passed) {
    const std::uint8_t* at = data + header.pixelOffset;
    const std::uint8_t* const end = data + size;
    // The offset at which to tell next how far the stream has been read.
    std::size_t passedAt = passed ? header.pixelOffset + kPassedStep : SIZE_MAX;
    const std::size_t width = static_cast<std::size_t>(header.width);
    const std::size_t height = static_cast<std::size_t>(header.height);
    for (std::size_t i = 0; i < width * height; ++i) std::memcpy(out + 3 * i, header.palette[0], 3);
    const bool four = header.compression == kRle4;
    std::size_t x = 0, y = 0;
    // Encoders pad a row's last run to a whole byte or word, so a run may pass
    // the end of its row: what lies past it is dropped. Only a pixel above the
    // picture's last row is a fault.
    auto put = [&](std::uint8_t index) {
        if (y >= height) throw Failure{"its run-length data runs outside the picture"};
        if (x < width) std::memcpy(out + 3 * (y * width + x++), header.palette[index], 3);
    };
    while (end - at >= 2) {
        // A stream may go on far past the last row, where a run would still be
        // refused; the file's pages behind are given back as it is read.
        if (static_cast<std::size_t>(at - data) >= passedAt) {
            passed(static_cast<std::size_t>(at - data));
            passedAt += kPassedStep;
        }
        const std::uint8_t count = at[0];
        const std::uint8_t value = at[1];
        at += 2;
        if (count > 0) {
            for (int i = 0; i < count; ++i) put(four ? (i % 2 ? value & 0x0F : value >> 4) : value);
        } else if (value == 0) {  // end of line
            x = 0;
            ++y;
        } else if (value == 1) {  // end of picture
            break;
        } else if (value == 2) {  // move right and up
            if (end - at < 2) break;
            x += at[0];
            y += at[1];
            at += 2;
            if (x > width || y > height || (y == height && x > 0)) {
                throw Failure{"its run-length data runs outside the picture"};
            }
        } else {  // a literal run of `value` pixels, padded to a whole 16-bit word
            const std::size_t bytes = four ? (value + 1u) / 2 : value;
            const std::size_t padded = (bytes + 1) & ~std::size_t{1};
            if (static_cast<std::size_t>(end - at) < bytes)
                throw Failure{"its run-length data is cut short"};
            for (int i = 0; i < value; ++i)
                put(four ? (i % 2 ? at[i / 2] & 0x0F : at[i / 2] >> 4) : at[i]);
            at += std::min(padded, static_cast<std::size_t>(end - at));
        }
    }
}

}  // namespace

bool looksLikeBmp(const std::uint8_t* data, std::size_t size) {
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') return true;
    return size >= 4 && knownInfoHeaderSize(u32(data));
}

std::unique_ptr<RgbImage> decode(const std::uint8_t* data, std::size_t size, std::string* failure,
                                 const Passed& passed) try {
    if (!data) throw Failure{"there is no data"};
    const Header header = readHeader(data, size);
    const std::size_t width = static_cast<std::size_t>(header.width);
    const std::size_t height = static_cast<std::size_t>(header.height);

    auto image = std::make_unique<RgbImage>();
    image->width = static_cast<std::int32_t>(width);
    image->height = static_cast<std::int32_t>(height);
    image->data = std::make_unique_for_overwrite<std::uint8_t[]>(3 * width * height);
    const std::uint8_t* pixels = data + header.pixelOffset;
    const std::size_t available = size - header.pixelOffset;

    if (header.compression == kRle8 || header.compression == kRle4) {
        expandRunLengths(header, data, size, image->data.get(), passed);
        return image;
    }

    const int bits = header.bitCount;
    const std::size_t usedBytes = (width * static_cast<std::size_t>(bits) + 7) / 8;
    const std::size_t stride = (usedBytes + 3) & ~std::size_t{3};
    // The last row may go without its padding.
    if (available < usedBytes || (available - usedBytes) / stride < height - 1) {
        throw Failure{"the file ends before its last row"};
    }
    const Channel red(header.masks[0]), green(header.masks[1]), blue(header.masks[2]);

    for (std::size_t row = 0; row < height; ++row) {
        const std::size_t fileRow = header.topDown ? height - 1 - row : row;
        const std::uint8_t* in = pixels + fileRow * stride;
        std::uint8_t* out = image->data.get() + 3 * width * row;
        switch (bits) {
            case 24:
                for (std::size_t x = 0; x < width; ++x, in += 3, out += 3) {
                    out[0] = in[2];
                    out[1] = in[1];
                    out[2] = in[0];
                }
                break;
            case 32:
                for (std::size_t x = 0; x < width; ++x, in += 4, out += 3) {
                    const std::uint32_t pixel = u32(in);
                    out[0] = red(pixel);
                    out[1] = green(pixel);
                    out[2] = blue(pixel);
                }
                break;
            case 16:
                for (std::size_t x = 0; x < width; ++x, in += 2, out += 3) {
                    const std::uint32_t pixel = u16(in);
                    out[0] = red(pixel);
                    out[1] = green(pixel);
                    out[2] = blue(pixel);
                }
                break;
            default: {  // 1, 4 or 8 bits of palette index, high bits first
                const int perByte = 8 / bits;
                const unsigned indexMask = (1u << bits) - 1;
                for (std::size_t x = 0; x < width; ++x, out += 3) {
                    const int shift =
                        8 - bits * (1 + static_cast<int>(x % static_cast<std::size_t>(perByte)));
                    const unsigned index =
                        in[x / static_cast<std::size_t>(perByte)] >> shift & indexMask;
                    std::memcpy(out, header.palette[index], 3);
                }
            }
        }
    }
    return image;
} catch (const Failure& refused) {
    if (failure) *failure = refused.reason;
    return nullptr;
}

}  // namespace bmp
