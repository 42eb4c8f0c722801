// The game's command line: --help and --version, each answered on standard
// output before anything starts; --settings, which runs the settings program
// instead of the game; and --window. Any other option is refused; other
// arguments are picture files for the player's pictures folder.
#pragma once

#include <string>
#include <vector>

struct CommandLineAnswer {
    enum class Action { Play, Print, Refuse, Settings } action = Action::Play;
    std::string text;       // for standard output (Print) or standard error (Refuse)
    int exitCode = 0;       // 0 for Print, 2 for Refuse
    bool inWindow = false;  // --window: start in a window rather than full-screen
    std::vector<std::string> pictureFiles;  // for Play: pictures to copy in, as given
};

CommandLineAnswer readCommandLine(int argc, const char* const* argv);
