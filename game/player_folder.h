// The player's own folder. The game reads and writes every file relative to
// the working folder. It stays in the folder it was started from only when
// the game program itself stands there (the build's run folder, or a folder
// of links to the game); otherwise, and always when installed, it works in
// $XDG_DATA_HOME/quillmere, with links there to the installed data and
// settings program. That folder must be the player's own.
#pragma once

#include <filesystem>
#include <string>

// Where the installed data, settings program and photo reader lie for a game
// at `executable`: the installed layout (share/quillmere/data,
// libexec/quillmere/config, libexec/quillmere/photo-reader) when it is there,
// else data/, config and photo-reader beside the game (the run folder's layout).
struct InstalledPlaces {
    std::filesystem::path data;
    std::filesystem::path config;
    std::filesystem::path photoReader;
    bool installed = false;  // the installed layout, not the run folder's
};
InstalledPlaces installedPlaces(const std::filesystem::path& executable);

// The game program itself, as the system knows it (links followed); empty
// when that cannot be told.
std::filesystem::path gameProgram();

// True when the game program at `program` stands in `folder`: the folder is
// the program's own, or holds an entry of the program's name that is the
// program (a link to it, a hard link).
bool gameStandsIn(const std::filesystem::path& folder, const std::filesystem::path& program);

// $XDG_DATA_HOME/quillmere when XDG_DATA_HOME is an absolute path, else
// $HOME/.local/share/quillmere; empty when neither says where.
std::filesystem::path playerFolderPath(const char* xdgDataHome, const char* home);

// Creates `folder` (and any missing parents) with mode 0700, makes it the
// working folder and links `data` and `config` there to `places`, renewing
// links that point elsewhere and leaving real files alone. The folder (or
// the folder a link there leads to) must belong to the player and not be
// writable by group or others, as ssh asks of ~/.ssh: otherwise nothing in
// it is touched. False, with a sentence for the player in `failure`, when any
// of it fails.
bool enterPlayerFolder(const std::filesystem::path& folder, const InstalledPlaces& places,
                       std::string* failure);

// The whole choice, for the game at `program`: nothing when the game stands
// in the working folder and is not the installed one, else the player's
// folder from the environment. False, with `failure` set, when the folder
// cannot be made or entered, or is not the player's own.
bool choosePlayerFolder(const std::filesystem::path& program, std::string* failure);
// The same for this game program.
bool choosePlayerFolder(std::string* failure);

// The lock on the working folder that keeps a second game from playing in
// it while one runs there: a lock (flock) on this file in it, held for the
// game's whole life.
constexpr const char* kLockFile = ".quillmere.lock";
enum class FolderLock { Taken, HeldByAnother, NotTaken };
// Takes the lock on the working folder. HeldByAnother when a game running
// there holds it; NotTaken when the folder allows none (a read-only folder,
// a file system without locks), with why in `failure` either way.
FolderLock lockWorkingFolder(std::string* failure);
