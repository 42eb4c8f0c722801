// What the offscreen scene benchmarks share: SDL's offscreen driver with
// messages on standard error only, the build's models, a scratch folder, and
// the process held to one core.
#pragma once

#include <sched.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

// Sets the environment up and makes /tmp/quillmere-<name>-XXXXXX; an empty
// path, said why on standard error, when the build has no models or no
// folder can be made.
inline std::filesystem::path offscreenBenchFolder(const char* name) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("QUILLMERE_NO_MESSAGE_BOXES", "1", 1);
    const std::filesystem::path runData = QUILLMERE_RUN_DATA;
    if (!std::filesystem::exists(runData / "Tray.ms3d")) {
        std::fprintf(stderr, "no models in %s: build the game first\n", runData.c_str());
        return {};
    }
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string("quillmere-") + name + "-XXXXXX"))
            .string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return {};
    }
    return pattern;
}

// Holds the process to the core it runs on now; false when the system refuses.
inline bool pinToOneCore() {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    return sched_setaffinity(0, sizeof one, &one) == 0;
}
