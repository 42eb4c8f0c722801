#include "game/command_line.h"

#include <cstring>

#ifndef QUILLMERE_VERSION
#define QUILLMERE_VERSION "unknown"
#endif

namespace {

constexpr const char* kHelp =
    "Usage: quillmere [--help | --version | --settings]\n"
    "A full-screen 3D sliding-tile picture puzzle.\n"
    "\n"
    "Slide the tiles with the arrow keys (or a gamepad's D-pad or left stick)\n"
    "until the picture is whole again. Enter (A) then turns the tray to the next\n"
    "picture; Escape (B or Start) darkens the screen and ends the game.\n"
    "\n"
    "  --help      show this help and exit\n"
    "  --version   show the version and exit\n"
    "  --settings  open the settings program (screen size, colour depth, refresh\n"
    "              rate, sound) instead of the game, and exit when it closes\n"
    "\n"
    "The game keeps its settings (ZEK.cfg) and saved game (Quillmere.sav) in\n"
    "$XDG_DATA_HOME/quillmere (~/.local/share/quillmere when that is not set),\n"
    "a folder that must be the player's own and writable by the player alone.\n"
    "A game started in the folder where its program stands (a build's run\n"
    "folder) keeps them there instead. When the settings are missing the\n"
    "settings program opens first.\n";

}  // namespace

CommandLineAnswer readCommandLine(int argc, const char* const* argv) {
    for (int index = 1; index < argc; ++index) {
        const char* argument = argv[index];
        if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
            return {CommandLineAnswer::Action::Print, kHelp, 0};
        }
        if (std::strcmp(argument, "--settings") == 0) {
            return {CommandLineAnswer::Action::Settings, {}, 0};
        }
        if (std::strcmp(argument, "--version") == 0) {
            return {CommandLineAnswer::Action::Print,
                    std::string("quillmere ") + QUILLMERE_VERSION + "\n", 0};
        }
        if (argument[0] == '-' && argument[1] != '\0') {
            return {CommandLineAnswer::Action::Refuse,
                    std::string("quillmere: unknown option '") + argument +
                        "'\nTry 'quillmere --help' for more information.\n",
                    2};
        }
    }
    return {};
}
