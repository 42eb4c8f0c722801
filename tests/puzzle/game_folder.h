// A working folder for tests that need the game's real models: the eighteen
// models copied from the build's run folder, and coded pictures
// (coded_picture.h) in place of the real ones.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/puzzle/coded_picture.h"

namespace testing_game {

namespace fs = std::filesystem;

// The folder, made current for the test and removed afterwards.
class GameFolder {
public:
    GameFolder() {
        char pattern[] = "/tmp/quillmere-game-XXXXXX";
        if (mkdtemp(pattern) == nullptr) return;
        path_ = pattern;
        fs::create_directories(path_ / "data");
        previous_ = fs::current_path();
        fs::current_path(path_);
    }
    ~GameFolder() {
        if (path_.empty()) return;
        fs::current_path(previous_);
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    const fs::path& path() const { return path_; }

    // The models the build made; false when the run folder has none.
    bool copyModels(const fs::path& runData) const {
        if (!fs::exists(runData / "Tray.ms3d")) return false;
        for (const auto& entry : fs::directory_iterator(runData)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("Game", 0) == 0 || !entry.is_regular_file()) continue;
            fs::copy_file(entry.path(), path_ / "data" / name,
                          fs::copy_options::overwrite_existing);
        }
        return true;
    }
    // data/Game00.bmp ... as coded pictures 0, 1, 0, 1, ...
    void writeCodedPictures(int count) const {
        for (int n = 0; n < count; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "data/Game%02d.bmp", n);
            writeCodedPicture(path_ / name, n % 2);
        }
    }

private:
    fs::path path_, previous_;
};

}  // namespace testing_game
