// Own pictures made ready for the tiles once, and kept: the photo reader
// (a program of its own, photo/) turns a photo into its upright, centred
// square of a power-of-two side (at most kLargestOwnPicture), and the result
// is kept in the cache folder under the hash of the photo's bytes, so that
// later puzzles and later runs read a small ready picture instead of
// decoding the photo again. Entries are written whole or not at all; one
// that does not hold what it should is thrown away and made again. The cache
// folder must be the player's own, as the player's folder must: in any other
// the game plays without a cache and says so once; and no entry is ever
// written through a link. Safe to use from more than one thread.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "model/rgb_image.h"
#include "pictures/cache_entry.h"

// A photo reader that takes longer than this is stopped (it limits its own
// processor time to less).
constexpr std::chrono::seconds kPhotoReaderTimeLimit{30};
// The photo reader's program name, beside the game program.
constexpr const char* kPhotoReaderName = "photo-reader";

/// $XDG_CACHE_HOME/quillmere when XDG_CACHE_HOME is an absolute path, else
/// $HOME/.cache/quillmere; empty when neither says where.
std::filesystem::path pictureCacheFolder(const char* xdgCacheHome, const char* home);

/// The photo reader program to run; set once, before any photo is read.
void usePhotoReader(std::filesystem::path program);

/// What reading an own picture gave.
struct OwnPictureRead {
    std::unique_ptr<RgbImage> square;  // nullptr when there is none
    std::string hash;                  // of the photo's bytes; empty when they could not be read
    bool cached = false;               // the cache holds the square
    std::string failure;               // why there is no square; empty when the read was given up
};

/// The picture at `path`, ready for a texture: from the cache when it holds
/// it, else made by the photo reader and put in the cache (a cache that
/// cannot be written only costs the time). The file is opened only when it
/// is a regular file, and never waited on. `giveUp` stops a read under way.
OwnPictureRead readOwnPicture(const std::string& path, const std::atomic<bool>& giveUp);

/// The same for a caller that never gives up: nullptr, with why in
/// `failure`, when the file cannot be read or is no picture.
std::unique_ptr<RgbImage> readOwnPictureFile(const std::string& path, std::string* failure);

/// The square the cache holds for a photo whose bytes hash to `hash`;
/// nullptr when it holds none, or not whole.
std::unique_ptr<RgbImage> readCachedPicture(const std::string& hash);

/// The cache file a picture whose bytes hash to `hash` is kept in.
std::filesystem::path cacheEntryFor(const std::string& hash);

/// What a file is, as far as telling a changed file from the same one goes.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long modifiedNs = 0;
    bool operator==(const FileIdentity&) const = default;
};
/// The identity of the file at `path` (links followed); false when there is none.
bool identify(const std::string& path, FileIdentity& identity);
