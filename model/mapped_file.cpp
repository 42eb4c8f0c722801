#include "model/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Small files are read into memory in one go with the mapping: one fault
// instead of one per group of pages. Larger ones are left to fault in page by
// page, so that a huge file costs only what is looked at.
constexpr std::size_t kPopulateAtMost = std::size_t{4} << 20;

}  // namespace

MappedFile::MappedFile(const char* path) {
    if (!path) return;
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int descriptor = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) return;
    struct stat status {};
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_size >= 0) {
        size_ = static_cast<std::size_t>(status.st_size);
        if (size_ == 0) {
            opened_ = true;
        } else {
            const int flags = MAP_PRIVATE | (size_ <= kPopulateAtMost ? MAP_POPULATE : 0);
            void* mapped = ::mmap(nullptr, size_, PROT_READ, flags, descriptor, 0);
            if (mapped != MAP_FAILED) {
                data_ = static_cast<const std::uint8_t*>(mapped);
                opened_ = true;
            } else {
                size_ = 0;
            }
        }
    }
    ::close(descriptor);  // the mapping keeps the file
}

MappedFile::~MappedFile() {
    if (data_) ::munmap(const_cast<std::uint8_t*>(data_), size_);
}

bool isReadableFile(const char* path) {
    struct stat status {};
    return path && ::stat(path, &status) == 0 && S_ISREG(status.st_mode) &&
           ::access(path, R_OK) == 0;
}
