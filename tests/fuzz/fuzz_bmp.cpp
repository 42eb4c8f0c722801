// libFuzzer target: the BMP reader on any bytes. A picture it returns must
// hold exactly width x height pixels; every one of them is read.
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
    const std::size_t bytes = 3 * static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height);
    unsigned sum = 0;
    for (std::size_t i = 0; i < bytes; ++i) sum += image->data[i];
    volatile unsigned sink = sum;
    (void)sink;
    return 0;
}
