// The player's own folder: where it lies, how it is made and entered, the
// links to the installed data and settings program, and what a folder that
// cannot be made leaves behind (nothing).
#include "game/player_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {

// Tries the player folder functions against real folders on disk. The path rule is checked with
// plain strings; the other tests share a fixture that makes a temporary root, moves the working
// folder into its empty start/ and undoes both afterwards. A test builds a situation under that
// root, calls the function in question, then compares the working folder, the links, the modes and
// the error text. The working folder and the environment belong to the whole process, so these
// tests cannot run side by side in one process.
struct PathCase {
    const char* name;
    // A nullptr stands for a variable that is not set, which is a different input from the empty
    // string, though both lead to the folder under home.
    const char* xdgDataHome;
    const char* home;
    const char* expected;
};

TEST(PlayerFolder, LiesUnderAnAbsoluteXdgDataHomeElseUnderHome) {
    // An absolute XDG_DATA_HOME gets only "quillmere" appended, home gets
    // ".local/share/quillmere". A relative value such as "data/home" would change its meaning with
    // the working folder, so it counts as not set and "/home/ann" decides.
    const PathCase cases[] = {
        {"absolute XDG_DATA_HOME", "/data/home", "/home/ann", "/data/home/quillmere"},
        {"relative XDG_DATA_HOME is ignored", "data/home", "/home/ann",
         "/home/ann/.local/share/quillmere"},
        {"empty XDG_DATA_HOME is ignored", "", "/home/ann", "/home/ann/.local/share/quillmere"},
        {"no XDG_DATA_HOME", nullptr, "/home/ann", "/home/ann/.local/share/quillmere"},
    };
    for (const PathCase& c : cases) {
        EXPECT_EQ(playerFolderPath(c.xdgDataHome, c.home), fs::path(c.expected)) << c.name;
    }
    // Without HOME the account's own home folder stands in.
    const fs::path withoutHome = playerFolderPath(nullptr, nullptr);
    // The account's home differs from machine to machine, so the test asks only for an absolute
    // path whose last part is quillmere.
    EXPECT_TRUE(withoutHome.is_absolute()) << withoutHome;
    EXPECT_EQ(withoutHome.filename(), "quillmere");
}

// Gives a test its own root, with the process standing in start/ when the body begins. Relative
// paths in the tests therefore mean start/ until something changes the working folder.
class Folders : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the six X's, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/quillmere-folder-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        // Must be read before the working folder changes below, or TearDown would go back into the
        // root it is about to remove.
        previous_ = fs::current_path();
        fs::create_directories(root_ / "start");
        fs::current_path(root_ / "start");
        // These are only names: nothing is made at them here. Links to them dangle unless a test
        // creates the target, and installedPlaces does not find the installed layout until
        // places_.data exists.
        places_ = {root_ / "prefix/share/quillmere/data", root_ / "prefix/libexec/quillmere/config",
                   root_ / "prefix/libexec/quillmere/photo-reader"};
    }
    void TearDown() override {
        // Leaves the root before removing it; a process standing in a deleted folder could not ask
        // for its current path in the next SetUp.
        fs::current_path(previous_);
        fs::remove_all(root_);
    }

    // Gives the permission bits without the file type: a folder's 040700 becomes 0700. A path that
    // cannot be examined gives 0, so a missing folder fails the comparison with 0700 instead of
    // passing unseen. Links are followed.
    static unsigned mode(const fs::path& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
    }

    fs::path root_;
    fs::path previous_;
    InstalledPlaces places_;
};

TEST_F(Folders, AreMadePrivateEnteredAndLinkedToTheInstalledPlaces) {
    // Two parents are missing as well, so the loop below can check that the folders made on the
    // way are as private as the last one.
    const fs::path folder = root_ / "xdg/deeper/quillmere";
    std::string error;
    ASSERT_TRUE(enterPlayerFolder(folder, places_, &error)) << error;
    EXPECT_EQ(fs::current_path(), folder);
    for (const fs::path& made : {root_ / "xdg", root_ / "xdg/deeper", folder}) {
        EXPECT_EQ(mode(made), 0700u) << made;
    }
    // read_symlink returns the text stored in the link without following it, so the comparison
    // works although the installed places do not exist in this test.
    EXPECT_EQ(fs::read_symlink(folder / "data"), places_.data);
    EXPECT_EQ(fs::read_symlink(folder / "config"), places_.config);
}

TEST_F(Folders, AnExistingFolderKeepsItsModeAndTheLinksAreRenewedWhenStale) {
    // The folder has 0755, which no one else can write to and which differs from the 0700 of a new
    // one, so a mode set again on entry would show.
    const fs::path folder = root_ / "quillmere";
    fs::create_directory(folder);
    ::chmod(folder.c_str(), 0755);
    // A stale link that also dangles. Code that asks whether "data" exists by following the link
    // would hear no, and then fail to make a new link over the old one.
    fs::create_symlink("/old/prefix/share/quillmere/data", folder / "data");
    fs::create_symlink(places_.config, folder / "config");
    // The unnamed stream closes at the end of the statement, so the file is on disk before the
    // folder is entered.
    std::ofstream(folder / "Quillmere.sav") << "the player's game";
    std::string error;
    ASSERT_TRUE(enterPlayerFolder(folder, places_, &error)) << error;
    EXPECT_EQ(mode(folder), 0755u);
    EXPECT_EQ(fs::read_symlink(folder / "data"), places_.data);
    EXPECT_EQ(fs::read_symlink(folder / "config"), places_.config);
    EXPECT_TRUE(fs::exists(folder / "Quillmere.sav"));
}

TEST_F(Folders, ARealDataFolderOfThePlayersIsLeftAlone) {
    const fs::path folder = root_ / "quillmere";
    fs::create_directories(folder / "data");
    std::ofstream(folder / "data/Game00.bmp") << "own picture";
    std::string error;
    ASSERT_TRUE(enterPlayerFolder(folder, places_, &error)) << error;
    // is_symlink looks at the entry itself, so this tells the player's real folder from a link
    // that leads to one.
    EXPECT_FALSE(fs::is_symlink(folder / "data"));
    EXPECT_TRUE(fs::exists(folder / "data/Game00.bmp"));
    // The two links are decided apart: a data folder that stays as it is does not keep config from
    // being linked.
    EXPECT_EQ(fs::read_symlink(folder / "config"), places_.config);
}

TEST_F(Folders, OneThatCannotBeMadeSaysWhyAndTouchesNothing) {
    // A file where a folder should be: not even root can make a folder in it.
    std::ofstream(root_ / "a-file") << "not a folder";
    struct Case {
        const char* name;
        fs::path folder;
        // Looked for as a part of the error text, so the wording around it may change but the path
        // or the variable at fault has to be named.
        const char* mentioned;
    };
    const Case cases[] = {
        {"a file on the way", root_ / "a-file/share/quillmere", "a-file/share"},
        {"a file in its place", root_ / "a-file", "a-file"},
        {"no home at all", fs::path(), "HOME"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(enterPlayerFolder(c.folder, places_, &error)) << c.name;
        EXPECT_NE(error.find(c.mentioned), std::string::npos) << c.name << ": " << error;
        // The move into the folder must come after everything that can fail; a case that moved
        // anyway would also start the next one from the wrong place.
        EXPECT_EQ(fs::current_path(), root_ / "start") << c.name;
    }
    // Counted once after the three cases and through all levels, so a folder or link left by any
    // of them, even inside start/, raises the sum above 2.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::recursive_directory_iterator(root_)) ++entries;
    EXPECT_EQ(entries, 2u) << "only start/ and a-file";
}

TEST_F(Folders, TheInstalledLayoutIsFoundFromTheGamesOwnPathElseTheRunFolders) {
    const fs::path game = root_ / "prefix/games/quillmere";
    // No data folder exists at the installed place yet, so the three paths are the program's
    // neighbours: prefix/games/quillmere gives prefix/games/data. The program itself was not made
    // either; its path is enough.
    const InstalledPlaces runFolder = installedPlaces(game);
    EXPECT_EQ(runFolder.data, root_ / "prefix/games/data");
    EXPECT_EQ(runFolder.config, root_ / "prefix/games/config");
    EXPECT_EQ(runFolder.photoReader, root_ / "prefix/games/photo-reader");
    // This one folder switches the whole answer. config and photoReader then point into
    // prefix/libexec/quillmere although nothing exists there.
    fs::create_directories(places_.data);
    const InstalledPlaces installed = installedPlaces(game);
    EXPECT_EQ(installed.data, places_.data);
    EXPECT_EQ(installed.config, places_.config);
    EXPECT_EQ(installed.photoReader, places_.photoReader);
}

// Where the game keeps its files, by where it was started: its own folder
// stays only when the game program stands there and is not the installed one.
TEST_F(Folders, TheWorkingFolderIsKeptOnlyWhereTheGameProgramStands) {
    const fs::path run = root_ / "run";
    fs::create_directories(run / "data");
    std::ofstream(run / "quillmere") << "the game";
    const fs::path installedGame = root_ / "prefix/games/quillmere";
    fs::create_directories(installedGame.parent_path());
    // With this folder present installedPlaces finds the installed layout for installedGame, as
    // the test above shows, while run/quillmere has no such layout near it.
    fs::create_directories(places_.data);
    std::ofstream(installedGame) << "the installed game";
    struct Case {
        const char* name;
        std::function<void()> make;  // in start/
        // The path handed in as the running game; the cases differ in whether an entry named
        // quillmere in start/ leads to this same file.
        fs::path program;
        bool staysHere;
    };
    // The name alone does not decide: a link to the program keeps the folder, another file called
    // quillmere does not. For the installed game even a link to it is not enough, and the player's
    // own folder is used.
    const Case cases[] = {
        {"a data folder without the game", [] { fs::create_directory("data"); }, run / "quillmere",
         false},
        {"a link to the game, as the tests make",
         [&] { fs::create_symlink(run / "quillmere", "quillmere"); }, run / "quillmere", true},
        {"another program of the same name", [] { std::ofstream("quillmere") << "someone else's"; },
         run / "quillmere", false},
        {"the installed game, even linked here",
         [&] { fs::create_symlink(installedGame, "quillmere"); }, installedGame, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path xdg = root_ / "xdg";
        // Removed in each round, so that its existence at the end speaks for this case alone.
        fs::remove_all(xdg);
        // The case before may have ended in xdg/quillmere, which is now gone. Return to start/
        // first, since the clearing and make() below use relative paths.
        fs::current_path(root_ / "start");
        // remove_all deletes a link and not what it points to, so the game files that the later
        // cases link to survive.
        for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
        c.make();
        // choosePlayerFolder is given no folder and takes this from the environment, so the
        // variable must be set before the call and taken away after it.
        setenv("XDG_DATA_HOME", xdg.c_str(), 1);
        std::string error;
        EXPECT_TRUE(choosePlayerFolder(c.program, &error)) << error;
        unsetenv("XDG_DATA_HOME");
        EXPECT_EQ(fs::current_path(), c.staysHere ? root_ / "start" : xdg / "quillmere");
        // Staying must also leave no trace: the player's own folder is made only when it is
        // chosen.
        EXPECT_EQ(fs::exists(xdg), !c.staysHere);
    }
    // The run folder itself.
    fs::current_path(run);
    std::string error;
    EXPECT_TRUE(choosePlayerFolder(run / "quillmere", &error)) << error;
    EXPECT_EQ(fs::current_path(), run);
}

// A folder that is not the player's own could hold anything: refused with a
// clear message, and nothing is made or linked in it.
TEST_F(Folders, OneThatIsNotThePlayersOwnIsRefused) {
    struct Case {
        const char* name;
        // Builds the folder and returns the path to enter, or an empty path where this account
        // cannot build the case.
        std::function<fs::path()> make;
        const char* said;
    };
    const Case cases[] = {
        {"writable by others",
         [&] {
             const fs::path folder = root_ / "open";
             // The mode of a new folder passes through the umask: 0777 under a umask of 022 ends
             // as 0755. Only the separate chmod is sure to set the write bits this case needs.
             fs::create_directory(folder);
             ::chmod(folder.c_str(), 0777);
             return folder;
         },
         "can be written by other users"},
        {"writable by the group",
         [&] {
             const fs::path folder = root_ / "shared";
             // With 0770 the group's write bit is the only thing wrong, so it has to be enough for
             // a refusal by itself.
             fs::create_directory(folder);
             ::chmod(folder.c_str(), 0770);
             return folder;
         },
         "can be written by other users"},
        {"a link to another user's folder",
         [&] {
             const fs::path theirs = root_ / "theirs";
             // With 0755 nobody but the owner can write here, so the refusal can only come from
             // who owns the folder.
             fs::create_directory(theirs);
             ::chmod(theirs.c_str(), 0755);
             if (::chown(theirs.c_str(), ::getuid() + 1, ::getgid()) != 0) return fs::path();
             // The path entered is the player's link, so the owner that counts is that of the
             // folder behind it. The message still has to name the link's path, as that is what
             // was asked for.
             fs::create_directory_symlink(theirs, root_ / "mine");
             return root_ / "mine";
         },
         "belongs to another user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = c.make();
        if (folder.empty()) {
            // Only this case is passed over; GTEST_SKIP would end the whole test and mark it as
            // skipped.
            std::printf("skipped '%s': only root can give a folder to another user\n", c.name);
            continue;
        }
        std::string error;
        EXPECT_FALSE(enterPlayerFolder(folder, places_, &error));
        EXPECT_NE(error.find(c.said), std::string::npos) << error;
        EXPECT_NE(error.find(folder.string()), std::string::npos) << error;
        EXPECT_EQ(fs::current_path(), root_ / "start");
        EXPECT_TRUE(fs::is_empty(folder)) << "something was made in it";
    }
}

// One game at a time in a folder: the second to lock it learns that one
// runs there, and the lock file is never followed through a link.
TEST_F(Folders, OneGameAtATimeLocksTheWorkingFolder) {
    std::string error;
    // The lock outlasts the call that took it: the second attempt below still finds it held.
    ASSERT_EQ(lockWorkingFolder(&error), FolderLock::Taken) << error;
    EXPECT_EQ(mode(kLockFile), 0600u);
    // Another game's lock is another open of the file: it conflicts, also in
    // one process.
    EXPECT_EQ(lockWorkingFolder(&error), FolderLock::HeldByAnother);
    // The message gives the folder's full path, though the lock file is opened relative to the
    // working folder.
    EXPECT_NE(error.find("already running in '" + (root_ / "start").string() + "'"),
              std::string::npos)
        << error;
    // The lock file is the only entry, so the refused attempt left nothing of its own behind.
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);

    // A fresh folder is needed, as the lock in start/ is still held and would hide the answer for
    // the link.
    fs::create_directory(root_ / "linked");
    fs::current_path(root_ / "linked");
    // The link's target is a real file that could be opened and locked, so NotTaken shows that the
    // link itself was the reason.
    std::ofstream(root_ / "notes.txt") << "notes";
    fs::create_symlink(root_ / "notes.txt", kLockFile);
    EXPECT_EQ(lockWorkingFolder(&error), FolderLock::NotTaken);
    EXPECT_NE(error.find(kLockFile), std::string::npos) << error;
    // The link must stay as it was found, not be replaced by a lock file of the game's own.
    EXPECT_TRUE(fs::is_symlink(kLockFile));
}

}  // namespace
