#include "game/player_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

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

constexpr const char* kFolderName = "quillmere";

std::string describe(const char* what, const fs::path& path, int error) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(error);
}

// mkdir -p with mode 0700 for every folder it makes; existing ones keep theirs.
bool makeFolders(const fs::path& folder, std::string& error) {
    fs::path partial;
    for (const fs::path& part : folder) {
        partial /= part;
        if (::mkdir(partial.c_str(), 0700) == 0 || errno == EEXIST) continue;
        error = describe("Cannot create the folder", partial, errno);
        return false;
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        error = describe("Cannot use the folder", folder, ENOTDIR);
        return false;
    }
    return true;
}

// `name` in the working folder as a link to `target`. A link that points
// elsewhere is renewed; a real file or folder of that name is the player's
// and stays as it is.
bool linkTo(const char* name, const fs::path& target, std::string& error) {
    std::error_code ignored;
    const fs::file_status status = fs::symlink_status(name, ignored);
    if (fs::is_symlink(status)) {
        if (fs::read_symlink(name, ignored) == target) return true;
        if (::unlink(name) != 0) {
            error = describe("Cannot replace the link", fs::absolute(name, ignored), errno);
            return false;
        }
    } else if (fs::exists(status)) {
        return true;
    }
    if (::symlink(target.c_str(), name) != 0) {
        error = describe("Cannot make the link", fs::absolute(name, ignored), errno);
        return false;
    }
    return true;
}

fs::path ownExecutable() {
    std::error_code failed;
    fs::path executable = fs::read_symlink("/proc/self/exe", failed);
    return failed ? fs::path() : executable;
}

}  // namespace

InstalledPlaces installedPlaces(const fs::path& executable) {
    const fs::path gameFolder = executable.parent_path();
    InstalledPlaces installed{(gameFolder / QUILLMERE_DATA_FROM_GAME).lexically_normal(),
                              (gameFolder / QUILLMERE_CONFIG_FROM_GAME).lexically_normal()};
    std::error_code ignored;
    if (fs::is_directory(installed.data, ignored)) return installed;
    return {gameFolder / "data", gameFolder / "config"};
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

bool enterPlayerFolder(const fs::path& folder, const InstalledPlaces& places, std::string& error) {
    if (folder.empty() || !folder.is_absolute()) {
        error = "Cannot find the folder for the player's files: HOME is not set.";
        return false;
    }
    if (!makeFolders(folder, error)) return false;
    if (::chdir(folder.c_str()) != 0) {
        error = describe("Cannot enter the folder", folder, errno);
        return false;
    }
    return linkTo("data", places.data, error) && linkTo("config", places.config, error);
}

bool choosePlayerFolder(std::string& error) {
    std::error_code ignored;
    if (fs::exists("data", ignored)) return true;
    return enterPlayerFolder(playerFolderPath(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")),
                             installedPlaces(ownExecutable()), error);
}
