// A working folder for a whole game in a test process: a fresh folder under
// /tmp, entered for the test's length, with the build's data (or a single
// placeholder picture when the build made none) and settings with sound off
// at 1024 x 768, so the game neither starts the settings program nor plays.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

class GameFolder {
public:
    // Call from the fixture's SetUp (it asserts).
    void enter(const std::filesystem::path& runData) {
        char pattern[] = "/tmp/quillmere-game-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
        if (std::filesystem::exists(runData / "Game00.bmp")) {
            std::filesystem::create_directory_symlink(runData, "data");
        } else {
            std::filesystem::create_directory("data");
            std::ofstream("data/Game00.bmp") << "BM";
        }
        const char settings[13] = {0, 2, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0};
        std::ofstream("ZEK.cfg", std::ios::binary).write(settings, sizeof settings);
    }
    // Call from the fixture's TearDown.
    void leave() {
        if (folder_.empty()) return;
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(folder_);
        folder_.clear();
    }

private:
    std::filesystem::path folder_;
    std::filesystem::path previous_;
};
