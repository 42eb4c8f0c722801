// Quillmere: a full-screen 3D sliding-tile picture puzzle. Everything it
// reads and writes lies in the working folder: the one it was started in when
// the game program stands there, else the player's own folder.
#include <cstdio>
#include <string>

#include "game/command_line.h"
#include "game/display.h"
#include "game/driver.h"
#include "game/player_folder.h"
#include "platform/platform.h"

namespace {

// The settings program for the player's folder, without the game: its exit
// code is the game's.
int runSettingsOnly() {
    int exitCode = 0;
    switch (runSettingsProgram(&exitCode)) {
        case platform::RunResult::Finished:
            return exitCode;
        case platform::RunResult::Interrupted:
            return 0;
        case platform::RunResult::CouldNotStart:
            platform::showMessage("WAIT FOR CONFIG ERROR", "Error executing config program",
                                  platform::MessageIcon::Information);
            return 1;
        case platform::RunResult::WaitFailed:
            platform::showMessage("WAIT FOR CONFIG ERROR", "Error waiting for program to start",
                                  platform::MessageIcon::Information);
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
    std::string error;
    if (!choosePlayerFolder(error)) {
        platform::showMessage("Error", error.c_str(), platform::MessageIcon::Error);
        return 1;
    }
    if (settingsOnly) return runSettingsOnly();
    return runGame();
}
