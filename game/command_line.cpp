#include "game/command_line.h"

#include <cstring>

#ifndef QUILLMERE_VERSION
#define QUILLMERE_VERSION "unknown"
#endif

namespace {

constexpr const char* kHelp =
    "Usage: quillmere [--help | --version]\n"
    "A full-screen 3D sliding-tile picture puzzle.\n"
    "\n"
    "Slide the tiles with the arrow keys (or a gamepad's D-pad or left stick)\n"
    "until the picture is whole again. Enter (A) then turns the tray to the next\n"
    "picture; Escape (B or Start) darkens the screen and ends the game.\n"
    "A left click on a tile in the gap's row or column slides it and the tiles\n"
    "between. Backspace, U or Ctrl+Z (Y) undoes the last slide; N twice within\n"
    "three seconds turns to the next picture unsolved.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Started in a folder that holds data/, the game keeps its settings (ZEK.cfg)\n"
    "and saved game (Quillmere.sav) there. Started anywhere else, it keeps them in\n"
    "$XDG_DATA_HOME/quillmere (~/.local/share/quillmere when that is not set).\n"
    "When the settings are missing the settings program opens first.\n";

}  // namespace

CommandLineAnswer readCommandLine(int argc, const char* const* argv) {
    for (int index = 1; index < argc; ++index) {
        const char* argument = argv[index];
        if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
            return {CommandLineAnswer::Action::Print, kHelp, 0};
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
