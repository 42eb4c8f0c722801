// libFuzzer target: the BMP reader on any bytes. A picture it returns must
// hold width x height pixels: its first and last bytes are read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "model/bmp_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string failure;
    const auto image = bmp::decode(data, size, &failure);
    if (!image) {
        if (failure.empty()) std::abort();  // every refusal says why
        return 0;
    }
    if (image->width <= 0 || image->height <= 0) std::abort();
    const std::size_t bytes =
        3 * static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height);
    volatile unsigned sink = image->data[0] + image->data[bytes - 1];
    (void)sink;
    return 0;
}
