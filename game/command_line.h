// The game's command line: --help and --version, each answered on standard
// output before anything starts, and --settings, which runs the settings
// program instead of the game. Any other option is refused; other arguments
// are ignored, as they always have been.
#pragma once

#include <string>

struct CommandLineAnswer {
    enum class Action { Play, Print, Refuse, Settings } action = Action::Play;
    std::string text;  // for standard output (Print) or standard error (Refuse)
    int exitCode = 0;  // 0 for Print, 2 for Refuse
};

CommandLineAnswer readCommandLine(int argc, const char* const* argv);
