// Which folder the settings program keeps ZEK.cfg in, on real folders under
// /tmp: the working folder only where the game beside the program stands,
// else the player's folder, which must be the player's own.
#include "config/settings_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh tree under /tmp: a run folder with the game beside the settings program,
// an installed program with no game beside it, and an empty folder to start in. A test enters a
// folder, calls enterSettingsFolder with a program path, then checks the working folder or the
// error text and what exists on disk. The working folder and XDG_DATA_HOME belong to the whole
// process, so both are dealt with again in TearDown.
class SettingsFolder : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quillmere-settings-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        previous_ = fs::current_path();
        fs::create_directories(root_ / "run");
        std::ofstream(root_ / "run/quillmere") << "the game";
        std::ofstream(root_ / "run/config") << "this program";
        fs::create_directories(root_ / "prefix/libexec/quillmere");
        std::ofstream(root_ / "prefix/libexec/quillmere/config") << "installed";
        fs::create_directories(root_ / "terminal");
        setenv("XDG_DATA_HOME", (root_ / "xdg").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("XDG_DATA_HOME");
        // The test may still stand inside root_, so the process steps out before the tree is
        // deleted.
        fs::current_path(previous_);
        fs::remove_all(root_);
    }

    fs::path root_, previous_;
};

TEST_F(SettingsFolder, IsTheWorkingFolderOnlyWhereTheGameBesideItStands) {
    struct Case {
        const char* name;
        const char* startIn;
        fs::path program;
        std::function<void()> make;  // in the folder it starts in
        const char* keptIn;          // relative to the test's root
    };
    const Case cases[] = {
        {"the run folder", "run", root_ / "run/config", [] {}, "run"},
        {"a folder of links to the run folder", "terminal", root_ / "run/config",
         [&] { fs::create_symlink(root_ / "run/quillmere", "quillmere"); }, "terminal"},
        {"a folder with data/ alone", "terminal", root_ / "run/config",
         [] { fs::create_directory("data"); }, "xdg/quillmere"},
        {"the installed program, whatever the folder holds", "terminal",
         root_ / "prefix/libexec/quillmere/config",
         [&] { fs::create_symlink(root_ / "run/quillmere", "quillmere"); }, "xdg/quillmere"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root_ / "xdg");
        fs::current_path(root_ / c.startIn);
        // A quillmere link left by the second case would give the data/ case a game to find, and
        // would make the last case's create_symlink throw.
        for (const auto& entry : fs::directory_iterator(root_ / "terminal"))
            fs::remove_all(entry.path());
        // The paths made here are relative, so this must follow the change of folder and precede
        // the call that may change it again.
        c.make();
        std::string error;
        EXPECT_TRUE(config::enterSettingsFolder(c.program, error)) << error;
        EXPECT_EQ(fs::current_path(), root_ / c.keptIn);
        EXPECT_EQ(fs::exists(root_ / "xdg"), std::string(c.keptIn) == "xdg/quillmere");
    }
    // This relies on the last case ending in xdg/quillmere, since each round deletes xdg first.
    struct stat info {};
    ASSERT_EQ(::stat((root_ / "xdg/quillmere").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u) << "the player's folder is made private";
}

TEST_F(SettingsFolder, APlayersFolderOthersCanWriteIsRefused) {
    // The umask can narrow the mode of a new folder, so 0777 is set separately.
    fs::create_directories(root_ / "xdg/quillmere");
    ::chmod((root_ / "xdg/quillmere").c_str(), 0777);
    fs::current_path(root_ / "terminal");
    std::string error;
    EXPECT_FALSE(config::enterSettingsFolder(root_ / "prefix/libexec/quillmere/config", error));
    EXPECT_NE(error.find("can be written by other users"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(root_ / "xdg/quillmere/ZEK.cfg"));
}

}  // namespace
