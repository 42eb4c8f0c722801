#include "config/settings_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace fs = std::filesystem;

namespace config {
namespace {

// The game program's name, as it stands beside this program in the run folder.
constexpr const char* kGameName = "quillmere";

bool sameFile(const fs::path& one, const fs::path& other) {
    struct stat a {};
    struct stat b {};
    return ::stat(one.c_str(), &a) == 0 && ::stat(other.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

std::string describe(const char* what, const fs::path& path, int error) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(error);
}

}  // namespace

fs::path ownProgram() {
    std::error_code failed;
    fs::path program = fs::read_symlink("/proc/self/exe", failed);
    return failed ? fs::path() : program;
}

fs::path playerFolderPath(const char* xdgDataHome, const char* home) {
    if (xdgDataHome != nullptr && xdgDataHome[0] == '/') return fs::path(xdgDataHome) / kGameName;
    if (home == nullptr || home[0] == '\0') {
        const passwd* account = ::getpwuid(::getuid());
        if (account == nullptr || account->pw_dir == nullptr) return {};
        home = account->pw_dir;
    }
    return fs::path(home) / ".local" / "share" / kGameName;
}

bool enterSettingsFolder(const fs::path& program, std::string& error) {
    // The game stands beside this program, and in the working folder too
    // (the folder is theirs, or holds a link to that game): the files stay here.
    const fs::path game = program.parent_path() / kGameName;
    const bool gameBeside = !program.empty() && sameFile(game, game);
    if (gameBeside && (sameFile(".", program.parent_path()) || sameFile(kGameName, game))) {
        return true;
    }
    const fs::path folder = playerFolderPath(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (folder.empty()) {
        error = "Cannot find the folder for the player's files: HOME is not set.";
        return false;
    }
    // Made as the game makes it: private from the start.
    fs::path partial;
    for (const fs::path& part : folder) {
        partial /= part;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
            error = describe("Cannot create the folder", partial, errno);
            return false;
        }
    }
    if (::chdir(folder.c_str()) != 0) {
        error = describe("Cannot enter the folder", folder, errno);
        return false;
    }
    struct stat info {};
    if (::stat(".", &info) != 0) {
        error = describe("Cannot use the folder", folder, errno);
        return false;
    }
    const char* why = info.st_uid != ::getuid()                   ? "belongs to another user"
                      : (info.st_mode & (S_IWGRP | S_IWOTH)) != 0 ? "can be written by other users"
                                                                  : nullptr;
    if (why == nullptr) return true;
    error = "The folder for the player's files, " + folder.string() + ", " + why +
            ": the settings are not kept there. It must be the player's own, writable by the "
            "player alone (chmod go-w).";
    return false;
}

}  // namespace config
