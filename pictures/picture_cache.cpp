#include "pictures/picture_cache.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xxhash.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <vector>

#include "photo/reply.h"
#include "platform/atomic_file.h"
#include "platform/file_bytes.h"
#include "platform/file_name_text.h"
#include "platform/helper_run.h"
#include "platform/own_folder.h"
#include "platform/regular_file.h"
#include "platform/say.h"

namespace fs = std::filesystem;

namespace {

// What a file was when its bytes were last hashed in this run, so that a
// puzzle change only looks at the photo's size and time, not its bytes.
struct HashesSeen {
    std::mutex mutex;
    std::map<std::string, std::pair<FileIdentity, std::string>> byPath;
};

HashesSeen& hashesSeen() {
    static HashesSeen seen;
    return seen;
}

fs::path& photoReaderProgram() {
    static fs::path program;
    return program;
}

FileIdentity identityOf(const struct stat& status) {
    return {status.st_dev, status.st_ino, status.st_size,
            status.st_mtim.tv_sec * 1'000'000'000LL + status.st_mtim.tv_nsec};
}

// Said once per folder: the game plays on without a cache there.
void sayCacheRefused(const fs::path& folder, const char* why) {
    static std::mutex saying;
    static std::set<std::string> said;
    const std::lock_guard lock(saying);
    if (!said.insert(folder.string()).second) return;
    platform::say(
        "the picture cache %s %s: photos are not kept ready there (it must be the player's own, "
        "writable by the player alone: chmod go-w, or delete it).",
        platform::quotedName(folder.string()).c_str(), why);
}

// The cache folder, open, when it is the player's own; none otherwise. It is
// judged once open, so a link in its place is judged by where it leads, and
// entries are then found through it, never by a path another user could
// change meanwhile.
class CacheFolder {
public:
    // `make`: made (mode 0700, as the base directory rules make folders) when missing.
    CacheFolder(const fs::path& folder, bool make) {
        if (folder.empty()) return;
        if (make) {
            std::error_code ignored;
            fs::create_directories(folder.parent_path(), ignored);
            ::mkdir(folder.c_str(), 0700);
        }
        handle_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (handle_ < 0) return;  // none yet: nothing is cached
        if (const char* why = platform::whyNotPlayersOwnFolder(handle_)) {
            ::close(handle_);
            handle_ = -1;
            sayCacheRefused(folder, why);
        }
    }
    ~CacheFolder() {
        if (handle_ >= 0) ::close(handle_);
    }
    CacheFolder(const CacheFolder&) = delete;
    CacheFolder& operator=(const CacheFolder&) = delete;
    int handle() const { return handle_; }

private:
    int handle_ = -1;
};

// The picture an entry holds, or nullptr when it is missing or holds anything
// else (a link in its place included).
std::unique_ptr<RgbImage> readEntry(const fs::path& entry) {
    const CacheFolder folder(entry.parent_path(), /*make=*/false);
    if (folder.handle() < 0) return nullptr;
    const platform::FileBytes file(folder.handle(), entry.filename().c_str());
    if (!file.opened()) return nullptr;
    return pictureInCacheEntry(file.data(), file.size());
}

// Never through a link: an entry is made new beside the folder's other
// files, and a link in its place is left as it is. False when the cache
// could not take it.
bool writeEntry(const fs::path& entry, const RgbImage& image) {
    const CacheFolder folder(entry.parent_path(), /*make=*/true);
    if (folder.handle() < 0) return false;
    const std::vector<std::uint8_t> bytes = cacheEntryBytes(image);
    return platform::writeFileAtomicallyIn(folder.handle(), entry.filename().string(), bytes.data(),
                                           bytes.size());
}

// The hash of an open file's bytes, read a piece at a time so that a large
// photo never sits in the game's memory.
bool hashOf(int descriptor, std::string& hash) {
    XXH3_state_t* state = XXH3_createState();
    if (!state || XXH3_128bits_reset(state) != XXH_OK) {
        XXH3_freeState(state);
        return false;
    }
    std::vector<std::uint8_t> piece(256 * 1024);
    off_t at = 0;
    bool read = true;
    for (;;) {
        const ssize_t got = ::pread(descriptor, piece.data(), piece.size(), at);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) read = false;
        if (got <= 0) break;
        XXH3_128bits_update(state, piece.data(), static_cast<std::size_t>(got));
        at += got;
    }
    const XXH128_hash_t digest = XXH3_128bits_digest(state);
    XXH3_freeState(state);
    hash = contentHashText(digest.high64, digest.low64);
    return read;
}

// The photo's hash: remembered while the file stays as it was.
bool photoHash(const std::string& path, int descriptor, const FileIdentity& identity,
               std::string& hash) {
    HashesSeen& seen = hashesSeen();
    {
        std::lock_guard lock(seen.mutex);
        const auto known = seen.byPath.find(path);
        if (known != seen.byPath.end() && known->second.first == identity) {
            hash = known->second.second;
            return true;
        }
    }
    if (!hashOf(descriptor, hash)) return false;
    std::lock_guard lock(seen.mutex);
    seen.byPath[path] = {identity, hash};
    return true;
}

// Why a photo reader that did not answer gave no square, in the player's words.
std::string whyNoAnswer(const platform::HelperRun& run) {
    using Ended = platform::HelperRun::Ended;
    switch (run.ended) {
        case Ended::CouldNotStart:
            return "the photo reader " + photoReaderProgram().string() + " cannot be started (" +
                   std::strerror(run.code) + ")";
        case Ended::TimedOut:
            return "reading it took longer than " + std::to_string(kPhotoReaderTimeLimit.count()) +
                   " seconds";
        case Ended::Signalled:
            if (run.code == SIGXCPU) return "reading it took too long";
            return std::string("the photo reader stopped on it (") + ::strsignal(run.code) + ")";
        case Ended::ExitedWithCode:
            return "the photo reader failed on it (exit code " + std::to_string(run.code) + ")";
        case Ended::AnsweredTooMuch:
        case Ended::Answered:
            return "the photo reader's answer was damaged";
        case Ended::GivenUp:
            break;
    }
    return {};
}

// The square the photo reader makes of the open file, or why not.
std::unique_ptr<RgbImage> squareFromReader(int descriptor, const std::atomic<bool>& giveUp,
                                           std::string* failure) {
    // Only the reader beside the game is trusted: never one found through the
    // working folder.
    if (!photoReaderProgram().is_absolute()) {
        *failure = "the photo reader cannot be found (the game does not know where it stands)";
        return nullptr;
    }
    const platform::HelperRun run = platform::runHelper(
        photoReaderProgram().string(), {std::to_string(kLargestOwnPicture)}, descriptor,
        photo::largestReply(kLargestOwnPicture), kPhotoReaderTimeLimit, giveUp);
    photo::Reply reply;
    if (run.ended != platform::HelperRun::Ended::Answered ||
        !photo::parseReply(run.answer.data(), run.answer.size(), kLargestOwnPicture, reply)) {
        *failure = whyNoAnswer(run);
        return nullptr;
    }
    if (!reply.refusal.empty()) {
        *failure = reply.refusal;
        return nullptr;
    }
    auto square = std::make_unique<RgbImage>();
    square->width = square->height = reply.side;
    const std::size_t pixelBytes = static_cast<std::size_t>(reply.side) * reply.side * 3;
    square->data = std::make_unique_for_overwrite<std::uint8_t[]>(pixelBytes);
    std::memcpy(square->data.get(), reply.pixels, pixelBytes);
    return square;
}

struct Descriptor {
    int number = -1;
    ~Descriptor() {
        if (number >= 0) ::close(number);
    }
};

}  // namespace

fs::path pictureCacheFolder(const char* xdgCacheHome, const char* home) {
    // A relative XDG_CACHE_HOME is invalid and is ignored, as the base
    // directory rules say.
    if (xdgCacheHome && xdgCacheHome[0] == '/') return fs::path(xdgCacheHome) / "quillmere";
    if (home && home[0] == '/') return fs::path(home) / ".cache" / "quillmere";
    return {};
}

void usePhotoReader(fs::path program) { photoReaderProgram() = std::move(program); }

fs::path cacheEntryFor(const std::string& hash) {
    const fs::path folder = pictureCacheFolder(std::getenv("XDG_CACHE_HOME"), std::getenv("HOME"));
    if (folder.empty()) return {};
    return folder / (hash + ".picture");
}

bool identify(const std::string& path, FileIdentity& identity) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return false;
    identity = identityOf(status);
    return true;
}

std::unique_ptr<RgbImage> readCachedPicture(const std::string& hash) {
    const fs::path entry = cacheEntryFor(hash);
    return entry.empty() ? nullptr : readEntry(entry);
}

OwnPictureRead readOwnPicture(const std::string& path, const std::atomic<bool>& giveUp) {
    OwnPictureRead read;
    std::size_t size = 0;
    Descriptor file{platform::openRegularFile(path.c_str(), size)};
    struct stat status {};
    if (file.number < 0 || ::fstat(file.number, &status) != 0) {
        read.failure = "the file cannot be opened";
        return read;
    }
    if (!photoHash(path, file.number, identityOf(status), read.hash)) {
        read.hash.clear();
        read.failure = std::string("the file cannot be read (") + std::strerror(errno) + ")";
        return read;
    }
    const fs::path entry = cacheEntryFor(read.hash);
    if (!entry.empty()) {
        read.square = readEntry(entry);
        read.cached = read.square != nullptr;
        if (read.cached) return read;
    }
    read.square = squareFromReader(file.number, giveUp, &read.failure);
    // A damaged entry is replaced; a cache that cannot be written costs only time.
    if (read.square && !entry.empty()) read.cached = writeEntry(entry, *read.square);
    return read;
}

std::unique_ptr<RgbImage> readOwnPictureFile(const std::string& path, std::string* failure) {
    const std::atomic<bool> never{false};
    OwnPictureRead read = readOwnPicture(path, never);
    if (failure != nullptr) *failure = read.failure;
    return std::move(read.square);
}
