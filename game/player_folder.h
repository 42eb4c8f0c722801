// The player's own folder. The game reads and writes every file relative to
// the working folder; started where there is no data/ (an installed game,
// started from anywhere), it works in $XDG_DATA_HOME/quillmere instead, with
// links there to the installed data and settings program. Started from a
// folder with data/ (the build's run folder), nothing changes.
#pragma once

#include <filesystem>
#include <string>

// Where the installed data and settings program lie for a game at `executable`:
// the installed layout (share/quillmere/data, libexec/quillmere/config) when it
// is there, else data/ and config beside the game (the run folder's layout).
struct InstalledPlaces {
    std::filesystem::path data;
    std::filesystem::path config;
};
InstalledPlaces installedPlaces(const std::filesystem::path& executable);

// $XDG_DATA_HOME/quillmere when XDG_DATA_HOME is an absolute path, else
// $HOME/.local/share/quillmere; empty when neither says where.
std::filesystem::path playerFolderPath(const char* xdgDataHome, const char* home);

// Creates `folder` (and any missing parents) with mode 0700, makes it the
// working folder and links `data` and `config` there to `places`, renewing
// links that point elsewhere and leaving real files alone. False, with a
// sentence for the player in `error`, when any of it fails.
bool enterPlayerFolder(const std::filesystem::path& folder, const InstalledPlaces& places,
                       std::string& error);

// The whole choice, for the game's start: nothing when the working folder has
// data/, else the player's folder from the environment and the game's own
// path. False, with `error` set, when the folder cannot be made or entered.
bool choosePlayerFolder(std::string& error);
