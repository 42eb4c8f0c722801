// Quillmere: a full-screen 3D sliding-tile picture puzzle. Everything it
// reads and writes lies in the working folder: the one it was started in when
// that holds data/, else the player's own folder.
#include <cstdio>
#include <string>

#include "game/command_line.h"
#include "game/display.h"
#include "game/driver.h"
#include "game/player_folder.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    const CommandLineAnswer answer = readCommandLine(argc, argv);
    if (answer.action != CommandLineAnswer::Action::Play) {
        std::fputs(answer.text.c_str(),
                   answer.action == CommandLineAnswer::Action::Print ? stdout : stderr);
        return answer.exitCode;
    }
    startInWindow(answer.inWindow);
    std::string error;
    if (!choosePlayerFolder(error)) {
        platform::showMessage("Error", error.c_str(), platform::MessageIcon::Error);
        return 1;
    }
    return runGame();
}
