// Which folder holds the player's ZEK.cfg, by the game's own rule: the
// working folder when the game program that stands beside this program
// stands there too (the build's run folder, or a folder of links to it);
// otherwise, and always for the installed program, the player's folder,
// $XDG_DATA_HOME/quillmere or ~/.local/share/quillmere. That folder must be
// the player's own, as the game asks of it.
#pragma once

#include <filesystem>
#include <string>

namespace config {

/// The player's folder for the given environment values; empty when
/// neither says where (and the account has no home folder).
std::filesystem::path playerFolderPath(const char* xdgDataHome, const char* home);

/// Makes the folder that holds the settings the working folder, for the
/// settings program at `program`: the working folder as it is when the game
/// beside `program` stands there, else the player's folder, made (mode 0700)
/// when missing. False, with a sentence for the player in `error`, when it
/// cannot be made or entered, or belongs to someone else or is writable by
/// others.
bool enterSettingsFolder(const std::filesystem::path& program, std::string& error);

/// This program's own path, links followed; empty when it cannot be told.
std::filesystem::path ownProgram();

}  // namespace config
