// The settings program: edits "ZEK.cfg" in the working directory. It answers
// --help and --version without opening a window and refuses other options;
// plain arguments are ignored, as they always were.
#include <cstdio>
#include <cstring>

#include "config/config_app.h"

#ifndef QUILLMERE_VERSION
#define QUILLMERE_VERSION "unknown"
#endif

namespace {

constexpr const char* kUsage =
    "Usage: config [--help | --version]\n"
    "The settings of the Quillmere puzzle: screen size, colour depth, refresh\n"
    "rate and sound, kept in ZEK.cfg in the working folder. OK writes them,\n"
    "Cancel leaves the file as it was. The game starts this program when its\n"
    "settings are missing.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n";

}  // namespace

int main(int argc, char** argv) {
    for (int index = 1; index < argc; ++index) {
        const char* argument = argv[index];
        if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argument, "--version") == 0) {
            std::printf("config (Quillmere) %s\n", QUILLMERE_VERSION);
            return 0;
        }
        if (argument[0] == '-' && argument[1] != '\0') {
            std::fprintf(stderr,
                         "config: unknown option '%s'\nTry 'config --help' for more information.\n",
                         argument);
            return 2;
        }
    }
    config::ConfigApp app(argc, argv);
    return app.run();
}
