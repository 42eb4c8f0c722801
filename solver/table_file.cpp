// The header, all numbers little-endian:
//   0  "QMPTABLE"        8 bytes
//   8  format version    4 bytes
//  12  board size (4)    4 bytes
//  16  the partition     32 bytes: the number of groups, then each group's
//                        size and tiles in order, zero-padded
//  48  table bytes       8 bytes
//  56  checksum          8 bytes: FNV-1a over the table bytes
#include "solver/table_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace solver {

namespace {

constexpr std::size_t kHeaderBytes = 64;
constexpr std::uint32_t kFormatVersion = 1;
constexpr char kMagic[8] = {'Q', 'M', 'P', 'T', 'A', 'B', 'L', 'E'};

using Header = std::array<std::uint8_t, kHeaderBytes>;

void putNumber(std::uint8_t* at, std::uint64_t value, int bytes) {
    for (int index = 0; index < bytes; ++index)
        at[index] = static_cast<std::uint8_t>(value >> (8 * index));
}
std::uint64_t getNumber(const std::uint8_t* at, int bytes) {
    std::uint64_t value = 0;
    for (int index = 0; index < bytes; ++index) value |= std::uint64_t{at[index]} << (8 * index);
    return value;
}

std::uint64_t checksum(std::span<const std::uint8_t> bytes) {
    std::uint64_t hash = 0xcbf29ce484222325;
    for (std::uint8_t byte : bytes) hash = (hash ^ byte) * 0x100000001b3;
    return hash;
}

Header headerFor(const Partition& partition, const std::span<const std::uint8_t>* bytes) {
    Header header{};
    std::memcpy(header.data(), kMagic, sizeof kMagic);
    putNumber(&header[8], kFormatVersion, 4);
    putNumber(&header[12], 4, 4);
    std::size_t at = 16;
    header[at++] = static_cast<std::uint8_t>(partition.groups.size());
    for (const auto& group : partition.groups) {
        header[at++] = static_cast<std::uint8_t>(group.size());
        for (int tile : group) header[at++] = static_cast<std::uint8_t>(tile);
    }
    putNumber(&header[48], PatternTables::byteCount(partition), 8);
    if (bytes) putNumber(&header[56], checksum(*bytes), 8);
    return header;
}

std::string systemError(const std::string& what) { return what + ": " + std::strerror(errno); }

// A file descriptor closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Temporary files that writers killed half way left behind: those whose
// process no longer runs.
void clearStaleTemporaries(int directory) {
    const int listing = ::dup(directory);
    DIR* entries = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!entries) {
        if (listing >= 0) ::close(listing);
        return;
    }
    const std::string prefix = std::string(kTableFileName) + ".tmp.";
    while (const dirent* entry = ::readdir(entries)) {
        const std::string name = entry->d_name;
        if (name.rfind(prefix, 0) != 0) continue;
        const long process = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
        if (process <= 0 || process == ::getpid()) continue;
        if (::kill(static_cast<pid_t>(process), 0) != 0 && errno == ESRCH)
            ::unlinkat(directory, name.c_str(), 0);
    }
    ::closedir(entries);
}

}  // namespace

bool makeCacheFolder(const std::filesystem::path& folder, std::string* why) {
    std::filesystem::path sofar;
    for (const auto& part : folder) {
        sofar /= part;
        if (::mkdir(sofar.c_str(), 0700) == 0 || errno == EEXIST) continue;
        *why = systemError("cannot make the folder " + sofar.string());
        return false;
    }
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        *why = folder.string() + " is not a folder";
        return false;
    }
    return true;
}

std::shared_ptr<const std::uint8_t> mapTableFile(const std::filesystem::path& folder,
                                                 const Partition& partition, std::string* why) {
    const std::filesystem::path path = folder / kTableFileName;
    // O_NONBLOCK: opening a fifo put there must not hang; it is refused below.
    Descriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0) {
        *why = errno == ENOENT ? "" : systemError("cannot open " + path.string());
        return nullptr;
    }
    struct stat status {};
    const std::size_t tableBytes = PatternTables::byteCount(partition);
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        *why = path.string() + " is not a regular file";
        return nullptr;
    }
    if (status.st_uid != ::geteuid() || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        *why = path.string() + " belongs to another user, or others may write to it";
        return nullptr;
    }
    const std::size_t fileBytes = kHeaderBytes + tableBytes;
    if (static_cast<std::uint64_t>(status.st_size) != fileBytes) {
        *why = path.string() + " has the wrong size (cut short, or not a table file)";
        return nullptr;
    }
    void* mapped = ::mmap(nullptr, fileBytes, PROT_READ, MAP_PRIVATE, file.get(), 0);
    if (mapped == MAP_FAILED) {
        *why = systemError("cannot read " + path.string());
        return nullptr;
    }
    const auto* start = static_cast<const std::uint8_t*>(mapped);
    const std::shared_ptr<const std::uint8_t> whole(start, [fileBytes](const std::uint8_t* at) {
        ::munmap(const_cast<std::uint8_t*>(at), fileBytes);
    });
    const Header expected = headerFor(partition, nullptr);
    if (std::memcmp(start, expected.data(), 56) != 0) {
        *why = path.string() + " is not a table file of this version";
        return nullptr;
    }
    if (getNumber(start + 56, 8) != checksum({start + kHeaderBytes, tableBytes})) {
        *why = path.string() + " is damaged (its checksum does not match)";
        return nullptr;
    }
    // The tables after the header; the mapping goes with the last owner.
    return {whole, start + kHeaderBytes};
}

std::optional<std::vector<std::uint8_t>> readTableFile(const std::filesystem::path& folder,
                                                       const Partition& partition,
                                                       std::string* why) {
    const auto mapped = mapTableFile(folder, partition, why);
    if (!mapped) return std::nullopt;
    return std::vector<std::uint8_t>(mapped.get(),
                                     mapped.get() + PatternTables::byteCount(partition));
}

bool writeTableFile(const std::filesystem::path& folder, const Partition& partition,
                    std::span<const std::uint8_t> bytes, std::string* why) {
    Descriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() < 0) {
        *why = systemError("cannot open the folder " + folder.string());
        return false;
    }
    // A name of our own beside the file; O_EXCL and O_NOFOLLOW never reuse
    // or follow anything already there.
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = std::string(kTableFileName) + ".tmp." + std::to_string(::getpid()) + "." +
                    std::to_string(attempt);
        fd = ::openat(directory.get(), temporary.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) {
            *why = systemError("cannot write in " + folder.string());
            return false;
        }
    }
    if (fd < 0) {
        *why = "cannot find a free temporary name in " + folder.string();
        return false;
    }
    Descriptor file(fd);
    const Header header = headerFor(partition, &bytes);
    const bool written = writeAll(file.get(), header.data(), header.size()) &&
                         writeAll(file.get(), bytes.data(), bytes.size()) &&
                         ::fsync(file.get()) == 0;
    const bool closed = ::close(file.release()) == 0;
    if (!written || !closed ||
        ::renameat(directory.get(), temporary.c_str(), directory.get(), kTableFileName) != 0) {
        *why = systemError("cannot write " + (folder / kTableFileName).string());
        ::unlinkat(directory.get(), temporary.c_str(), 0);
        return false;
    }
    ::fsync(directory.get());  // the rename itself on disk
    clearStaleTemporaries(directory.get());
    return true;
}

LoadedTables loadOrBuildTables(const std::filesystem::path& folder, const Partition& partition,
                               const std::atomic<bool>* stop) {
    LoadedTables loaded;
    std::string why;
    if (auto bytes = mapTableFile(folder, partition, &why)) {
        loaded.tables = PatternTables::fromShared(partition, std::move(bytes),
                                                  PatternTables::byteCount(partition));
        loaded.inFile = loaded.tables != nullptr;
        if (loaded.tables) return loaded;
    }
    loaded.note = why;
    loaded.tables = PatternTables::build(partition, stop);
    if (!loaded.tables) {
        if (!stop || !stop->load()) loaded.note = "there was not enough memory to build the tables";
        return loaded;
    }
    loaded.built = true;
    std::string unsaved;
    if (!makeCacheFolder(folder, &unsaved) ||
        !writeTableFile(folder, partition, loaded.tables->bytes(), &unsaved)) {
        loaded.note = "the tables were built but not saved: " + unsaved;
    } else {
        loaded.inFile = true;
    }
    return loaded;
}

}  // namespace solver
