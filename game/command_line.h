// The game's command line: --help and --version, each answered on standard
// output before anything starts, and --window. Any other option is refused;
// other arguments are ignored, as they always have been.
#pragma once

#include <string>

struct CommandLineAnswer {
    enum class Action { Play, Print, Refuse } action = Action::Play;
    std::string text;       // for standard output (Print) or standard error (Refuse)
    int exitCode = 0;       // 0 for Print, 2 for Refuse
    bool inWindow = false;  // --window: start in a window rather than full-screen
};

CommandLineAnswer readCommandLine(int argc, const char* const* argv);
