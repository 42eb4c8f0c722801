#include "game/player_folder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "platform/file_name_text.h"
#include "platform/own_folder.h"

namespace fs = std::filesystem;

namespace {

// The installed places relative to the game's own folder, set by the build
// from the install layout, so that a moved prefix still finds them.
#ifndef QUILLMERE_DATA_FROM_GAME
#define QUILLMERE_DATA_FROM_GAME "../share/quillmere/data"
#endif
#ifndef QUILLMERE_CONFIG_FROM_GAME
#define QUILLMERE_CONFIG_FROM_GAME "../libexec/quillmere/config"
#endif
#ifndef QUILLMERE_PHOTO_READER_FROM_GAME
#define QUILLMERE_PHOTO_READER_FROM_GAME "../libexec/quillmere/photo-reader"
#endif

constexpr const char* kFolderName = "quillmere";

std::string describe(const char* what, const fs::path& path, int error) {
    return std::string(what) + " " + platform::quotedName(path.string()) + ": " +
           std::strerror(error);
}

// mkdir -p with mode 0700 for every folder it makes; existing ones keep theirs.
bool makeFolders(const fs::path& folder, std::string* failure) {
    fs::path partial;
    for (const fs::path& part : folder) {
        partial /= part;
        if (::mkdir(partial.c_str(), 0700) == 0 || errno == EEXIST) continue;
        *failure = describe("Cannot create the folder", partial, errno);
        return false;
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        *failure = describe("Cannot use the folder", folder, ENOTDIR);
        return false;
    }
    return true;
}

// `name` in the working folder as a link to `target`. A link that points
// elsewhere is renewed; a real file or folder of that name is the player's
// and stays as it is.
bool linkTo(const char* name, const fs::path& target, std::string* failure) {
    std::error_code ignored;
    const fs::file_status status = fs::symlink_status(name, ignored);
    if (fs::is_symlink(status)) {
        if (fs::read_symlink(name, ignored) == target) return true;
        if (::unlink(name) != 0) {
            *failure = describe("Cannot replace the link", fs::absolute(name, ignored), errno);
            return false;
        }
    } else if (fs::exists(status)) {
        return true;
    }
    if (::symlink(target.c_str(), name) != 0) {
        *failure = describe("Cannot make the link", fs::absolute(name, ignored), errno);
        return false;
    }
    return true;
}

bool sameFile(const fs::path& one, const fs::path& other) {
    struct stat a {};
    struct stat b {};
    return ::stat(one.c_str(), &a) == 0 && ::stat(other.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

// The working folder just entered is the player's own: theirs, and nobody
// else may write in it (a link to another user's folder, or a folder others
// can write, could hold anything).
bool workingFolderIsPlayers(const fs::path& folder, std::string* failure) {
    const int here = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (here < 0) {
        *failure = describe("Cannot use the folder", folder, errno);
        return false;
    }
    const char* why = platform::whyNotPlayersOwnFolder(here);
    ::close(here);
    if (why == nullptr) return true;
    *failure = "The folder for the player's files, " + platform::quotedName(folder.string()) +
               ", " + why +
               ": the game uses nothing in it. It must be the player's own, writable by the "
               "player alone (chmod go-w).";
    return false;
}

}  // namespace

InstalledPlaces installedPlaces(const fs::path& executable) {
    const fs::path gameFolder = executable.parent_path();
    InstalledPlaces installed{(gameFolder / QUILLMERE_DATA_FROM_GAME).lexically_normal(),
                              (gameFolder / QUILLMERE_CONFIG_FROM_GAME).lexically_normal(),
                              (gameFolder / QUILLMERE_PHOTO_READER_FROM_GAME).lexically_normal(),
                              true};
    std::error_code ignored;
    if (fs::is_directory(installed.data, ignored)) return installed;
    return {gameFolder / "data", gameFolder / "config", gameFolder / "photo-reader", false};
}

fs::path gameProgram() {
    std::error_code failed;
    fs::path executable = fs::read_symlink("/proc/self/exe", failed);
    return failed ? fs::path() : executable;
}

bool gameStandsIn(const fs::path& folder, const fs::path& program) {
    if (program.empty()) return false;
    return sameFile(folder, program.parent_path()) ||
           sameFile(folder / program.filename(), program);
}

fs::path playerFolderPath(const char* xdgDataHome, const char* home) {
    // A relative XDG_DATA_HOME is invalid and is ignored, as the base
    // directory rules say.
    if (xdgDataHome != nullptr && xdgDataHome[0] == '/') return fs::path(xdgDataHome) / kFolderName;
    if (home == nullptr || home[0] == '\0') {
        const passwd* account = ::getpwuid(::getuid());
        if (account == nullptr || account->pw_dir == nullptr) return {};
        home = account->pw_dir;
    }
    return fs::path(home) / ".local" / "share" / kFolderName;
}

bool enterPlayerFolder(const fs::path& folder, const InstalledPlaces& places,
                       std::string* failure) {
    if (folder.empty() || !folder.is_absolute()) {
        *failure = "Cannot find the folder for the player's files: HOME is not set.";
        return false;
    }
    if (!makeFolders(folder, failure)) return false;
    std::error_code ignored;
    const fs::path previous = fs::current_path(ignored);
    if (::chdir(folder.c_str()) != 0) {
        *failure = describe("Cannot enter the folder", folder, errno);
        return false;
    }
    if (!workingFolderIsPlayers(folder, failure)) {
        // Back where it was started, as if the folder had never been entered.
        if (!previous.empty()) {
            [[maybe_unused]] const int back = ::chdir(previous.c_str());
        }
        return false;
    }
    return linkTo("data", places.data, failure) && linkTo("config", places.config, failure);
}

bool choosePlayerFolder(const fs::path& program, std::string* failure) {
    const InstalledPlaces places = installedPlaces(program);
    // The run folder, or a folder of links to the game: its files stay there.
    if (!places.installed && gameStandsIn(".", program)) return true;
    return enterPlayerFolder(playerFolderPath(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")),
                             places, failure);
}

bool choosePlayerFolder(std::string* failure) { return choosePlayerFolder(gameProgram(), failure); }

FolderLock lockWorkingFolder(std::string* failure) {
    // Made by the first game and left there: a lock file that came and went
    // could let two games each lock a file of its own.
    int lock = ::open(kLockFile, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    // A folder the game may not write in: the file may still be there to lock.
    if (lock < 0 && (errno == EACCES || errno == EROFS)) {
        lock = ::open(kLockFile, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (lock < 0) {
        const int why = errno;
        std::error_code ignored;
        *failure = describe("Cannot make the lock file", fs::absolute(kLockFile, ignored), why);
        return FolderLock::NotTaken;
    }
    while (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        const int why = errno;
        ::close(lock);
        std::error_code ignored;
        if (why == EWOULDBLOCK) {
            *failure = "Quillmere is already running in " +
                       platform::quotedName(fs::current_path(ignored).string()) +
                       ": this game ends and leaves every file there as it is.";
            return FolderLock::HeldByAnother;
        }
        *failure = describe("Cannot lock", fs::absolute(kLockFile, ignored), why);
        return FolderLock::NotTaken;
    }
    // Held until the game ends: the system lets go when the process does.
    return FolderLock::Taken;
}
