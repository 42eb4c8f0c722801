// Quillmere: a full-screen 3D sliding-tile picture puzzle. Everything it
// reads and writes lies in the working folder: the one it was started in when
// the game program stands there, else the player's own folder.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "game/command_line.h"
#include "game/display.h"
#include "game/driver.h"
#include "game/player_folder.h"
#include "pictures/own_pictures.h"
#include "pictures/picture_cache.h"
#include "platform/platform.h"
#include "platform/say.h"
#include "play/picture_succession.h"

namespace {

// The settings program for the player's folder, without the game: its exit
// code is the game's.
int runSettingsOnly() {
    int exitCode = 0;
    switch (runSettingsProgramSaying(&exitCode)) {
        case platform::RunResult::Finished:
            return exitCode;
        case platform::RunResult::Interrupted:
            return 0;
        case platform::RunResult::CouldNotStart:
        case platform::RunResult::WaitFailed:
            return 1;
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const CommandLineAnswer answer = readCommandLine(argc, argv);
    const bool settingsOnly = answer.action == CommandLineAnswer::Action::Settings;
    if (answer.action != CommandLineAnswer::Action::Play && !settingsOnly) {
        std::fputs(answer.text.c_str(),
                   answer.action == CommandLineAnswer::Action::Print ? stdout : stderr);
        return answer.exitCode;
    }
    startInWindow(answer.inWindow);
    // Picture files are named from where the game was started, which may not
    // be the folder it works in.
    std::vector<std::filesystem::path> pictureFiles;
    for (const std::string& file : answer.pictureFiles) {
        std::error_code ignored;
        pictureFiles.push_back(std::filesystem::absolute(file, ignored));
    }
    std::string error;
    if (!choosePlayerFolder(&error)) {
        platform::showMessage("Error", error.c_str(), platform::MessageIcon::Error);
        return 1;
    }
    // The settings program only writes ZEK.cfg, which a game running here
    // read at its start and never writes: it may change the settings for the
    // next start whenever it likes.
    if (settingsOnly) return runSettingsOnly();
    // One game at a time in a folder: a second would save over the first's
    // saved game and records. The one refused touches nothing there, not
    // even the pictures named to it: only the game holding the lock writes
    // in the folder, so no two copies race for one free name. The player
    // names them again once that game has ended, or copies them in by hand.
    switch (lockWorkingFolder(&error)) {
        case FolderLock::Taken:
            break;
        case FolderLock::HeldByAnother:
            if (!pictureFiles.empty()) error += " The pictures named were not copied.";
            platform::showMessage("Error", error.c_str(), platform::MessageIcon::Error);
            return 1;
        case FolderLock::NotTaken:
            platform::say("%s; a second game started here would not be stopped.", error.c_str());
            break;
    }
    usePhotoReader(installedPlaces(gameProgram()).photoReader);
    // The pictures asked for go into pictures/ and the first puzzle shows the
    // first of them; when none could be taken there is nothing new to show.
    bool allTaken = true;
    if (!pictureFiles.empty()) {
        const AddedPictures added = addOwnPictures(pictureFiles);
        if (added.names.empty()) return 1;
        showPictureNext(added.names.front());
        allTaken = added.allTaken;
    }
    const int exitCode = runGame();
    return exitCode == 0 && !(allTaken && addedPicturesReadable()) ? 1 : exitCode;
}
