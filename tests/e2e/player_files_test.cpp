// The player's files as a careless or a hostile user leaves them, with the
// real game in a real X server: a picture whose name is not UTF-8, moves
// beside the saved game at the edge of what a count holds, a records file
// nested 100,000 deep or one the player cannot read, a second game started
// in the same folder, and a link planted in a picture cache another user
// may write in. The game plays on, ends as always, and loses nothing.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>

#include "tests/e2e/game_fixture.h"
#include "tests/file_contents.h"
#include "tests/model/bmp_writer.h"

namespace {

using namespace e2e;
namespace fs = std::filesystem;
using test_files::contentsOf;
using Board = std::array<std::array<std::int16_t, 4>, 4>;

void writeText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Tile 14 one cell left of its place: Left makes the picture whole.
Board oneMoveFromSolved() {
    Board board{};
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 4; ++y) board[x][y] = static_cast<std::int16_t>(x + 4 * y);
    }
    board[2][3] = -1;
    board[3][3] = 14;
    return board;
}

// Every entry under `folder` but the harness's own record of what the game
// said: its kind, size, mode and time of change.
std::map<std::string, std::string> listing(const fs::path& folder) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.path().filename() == "game-errors.txt") continue;
        struct stat info {};
        ::lstat(entry.path().c_str(), &info);
        std::ostringstream text;
        text << std::oct << info.st_mode << std::dec << " " << info.st_size << " "
             << info.st_mtim.tv_sec << "." << info.st_mtim.tv_nsec;
        entries[entry.path().string()] = text.str();
    }
    return entries;
}

class PlayerFilesOnXvfb : public GameFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameFixture::SetUp());
        if (!fs::exists(runData() / "Tray.ms3d")) GTEST_SKIP() << "the build made no models";
        prepareFolder();
    }

    // Starts the game and waits for its lit window and the end of the fade-in.
    void start(const std::vector<std::string>& environment = {},
               const std::vector<std::string>& launcher = {}) {
        ASSERT_NO_FATAL_FAILURE(
            startAndWaitUntilFadedIn({.environment = environment, .launcher = launcher}));
    }
    // Escape, and the game's end with exit code 0; what it said is kept.
    void endWithEscape() { said_ = expectEnd(0, Close::Escape); }
    // A JSON file once it is there (waiting up to five seconds); null when it never came.
    nlohmann::json jsonOnceWritten(const std::string& name) const { return readJson(name, 5s); }

    std::string said_;
};

// A photo named as an old camera or a Windows share names it (Latin-1): it
// plays, the solve is recorded and the game saved, and the name is kept as
// its bytes in a form JSON holds.
TEST_F(PlayerFilesOnXvfb, APictureWhoseNameIsNotUtf8IsSolvedAndSaved) {
    fs::create_directory(file("pictures"));
    const auto bmp = testing_bmp::write(64, 64, testing_bmp::pattern(64, 64));
    std::ofstream(file("pictures/caf\xe9.bmp"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
    // Own pictures come first: picture 0 is the photo.
    writeSavedGame(oneMoveFromSolved(), 2, 3, 0);

    ASSERT_NO_FATAL_FAILURE(start());
    press("Left");
    const nlohmann::json records = jsonOnceWritten("records.json");
    ASSERT_NO_FATAL_FAILURE(endWithEscape());

    const std::string kept("\0pictures/caf%E9.bmp", 20);
    ASSERT_TRUE(records.is_object()) << contentsOf(file("records.json"));
    EXPECT_EQ(records.value(kept, nlohmann::json()).value("fewestMoves", 0), 1) << records;
    const auto companion = jsonOnceWritten("Quillmere.sav.json");
    ASSERT_TRUE(companion.is_object()) << contentsOf(file("Quillmere.sav.json"));
    EXPECT_EQ(companion.value("picture", ""), kept);
    EXPECT_EQ(contentsOf(file("Quillmere.sav")).size(), 76u);
}

// Moves kept beside the saved game at the edge of what an int32 holds are
// no count a game reaches: the puzzle goes on from none. At the most a game
// reaches, a move leaves the count where it is.
TEST_F(PlayerFilesOnXvfb, MovesBesideTheSavedGameAreBoundedAndNeverOverflow) {
    struct Case {
        long long kept;
        int afterOneMove;
    };
    for (const Case c : {Case{2147483647, 1}, Case{99999999, 99999999}}) {
        SCOPED_TRACE(c.kept);
        writeSavedGame(oneMoveFromSolved(), 2, 3, 0);
        writeCompanion({{"moves", c.kept}, {"time", 5.0}});
        fs::remove(file("records.json"));

        ASSERT_NO_FATAL_FAILURE(start());
        press("Left");
        const nlohmann::json records = jsonOnceWritten("records.json");
        ASSERT_NO_FATAL_FAILURE(endWithEscape());
        EXPECT_EQ(records["Game00.bmp"].value("fewestMoves", 0), c.afterOneMove) << records;
        EXPECT_EQ(jsonOnceWritten("Quillmere.sav.json").value("moves", -1), c.afterOneMove);
    }
}

// A records file nested 100,000 deep (200 KB) is no records file: refused at
// once, kept aside as it is, and the solve's record goes into a new one.
TEST_F(PlayerFilesOnXvfb, ARecordsFileNestedDeepIsKeptAsideAndANewRecordWritten) {
    const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
    writeText(file("records.json"), deep);
    writeSavedGame(oneMoveFromSolved(), 2, 3, 0);

    ASSERT_NO_FATAL_FAILURE(start());
    press("Left");
    const nlohmann::json records = jsonOnceWritten("records.json");
    ASSERT_NO_FATAL_FAILURE(endWithEscape());

    ASSERT_TRUE(records.is_object()) << "no new records file";
    EXPECT_EQ(records["Game00.bmp"].value("fewestMoves", 0), 1) << records;
    EXPECT_EQ(contentsOf(file("records.json.bad")), deep);
    EXPECT_NE(said_.find("records.json is damaged; kept as records.json.bad"), std::string::npos)
        << said_;
}

// Two games in one folder would each save over the other's saved game and
// records. The second is refused at once, in a box and on standard error,
// ends with exit code 1, and touches no file there (nor copies a picture).
TEST_F(PlayerFilesOnXvfb, ASecondGameInTheSameFolderIsRefusedAndTouchesNothing) {
    writeSavedGame(oneMoveFromSolved(), 2, 3, 0);
    fs::create_directory(file("pictures"));
    ASSERT_NO_FATAL_FAILURE(start());
    const auto before = listing(gameFolder());
    const TempFolder elsewhere;  // the second game's errors and photo lie here
    const auto bmp = testing_bmp::write(8, 8, testing_bmp::pattern(8, 8));
    std::ofstream(elsewhere.path() / "photo.bmp", std::ios::binary)
        .write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));

    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        bool boxes;
        const char* said;
    };
    const Case cases[] = {
        {"plain", {}, false, "already running in '"},
        {"with a picture",
         {(elsewhere.path() / "photo.bmp").string()},
         false,
         "The pictures named were not copied."},
        {"with message boxes", {}, true, "already running in '"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Started in the first game's folder, with its errors kept elsewhere.
        const auto second = startAnother(
            {.environment = c.boxes ? std::vector<std::string>{"QUILLMERE_NO_MESSAGE_BOXES"}
                                    : std::vector<std::string>{},
             .arguments = c.arguments,
             .launcher = {"env", "-C", gameFolder().string()},
             .program = file(builtGame().filename()),
             .folder = elsewhere.path(),
             .standInFolder = false});
        if (c.boxes) {
            const auto box = server().findWindow("Error", 10s);
            ASSERT_TRUE(box.has_value()) << "no message box; it said:\n" << second->errors();
            server().focus(*box);
            std::this_thread::sleep_for(100ms);
            xdotool({"key", "Return"});
        }
        const auto ended = second->waitForExit(10s);
        ASSERT_TRUE(ended.has_value()) << "the second game did not end:\n" << second->errors();
        EXPECT_EQ(*ended, 1) << second->errors();
        EXPECT_NE(second->errors().find(c.said), std::string::npos) << second->errors();
        EXPECT_EQ(listing(gameFolder()), before);
    }
    EXPECT_FALSE(game().waitForExit(0ms).has_value()) << "the first game ended";
    ASSERT_NO_FATAL_FAILURE(endWithEscape());
}

// Another user plants <hash>.picture -> the player's notes in a cache folder
// made in advance that anyone may write in. The game plays without the
// cache, says so once, and neither the link nor the notes change.
TEST_F(PlayerFilesOnXvfb, ALinkPlantedInACacheOthersMayWriteIsLeftUntouched) {
    fs::create_directory(file("pictures"));
    const auto bmp = testing_bmp::write(64, 64, testing_bmp::pattern(64, 64));
    std::ofstream(file("pictures/photo.bmp"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
    const fs::path cache = file("cache") / "quillmere";
    const std::vector<std::string> environment = {"XDG_CACHE_HOME=" + file("cache").string()};

    // A first game shows what the entry's name is, as anyone can see it.
    ASSERT_NO_FATAL_FAILURE(start(environment));
    ASSERT_NO_FATAL_FAILURE(endWithEscape());
    std::string entry;
    for (const auto& found : fs::directory_iterator(cache)) entry = found.path().filename();
    ASSERT_NE(entry.find(".picture"), std::string::npos) << "no cache entry was made";

    fs::remove_all(cache);
    fs::create_directory(cache);
    fs::permissions(cache, fs::perms::all);
    writeText(file("notes.txt"), "the victim's notes\n");
    fs::create_symlink(file("notes.txt"), cache / entry);

    ASSERT_NO_FATAL_FAILURE(start(environment));
    ASSERT_NO_FATAL_FAILURE(endWithEscape());
    EXPECT_EQ(contentsOf(file("notes.txt")), "the victim's notes\n");
    EXPECT_TRUE(fs::is_symlink(cache / entry));
    EXPECT_EQ(fs::read_symlink(cache / entry), file("notes.txt"));
    EXPECT_EQ(std::distance(fs::directory_iterator(cache), fs::directory_iterator()), 1);
    EXPECT_NE(said_.find("can be written by other users"), std::string::npos) << said_;
    EXPECT_EQ(said_.find("picture cache"), said_.rfind("picture cache")) << said_;
}

// As a player who is not root (root reads every file): a records file the
// player made unreadable is left exactly as it is, and the end says why.
TEST_F(PlayerFilesOnXvfb, ARecordsFileThePlayerCannotReadIsKeptAsItIs) {
    const std::string earlier = R"({"Game00.bmp": {"fewestMoves": 12, "shortestTime": 60.0}})";
    writeText(file("records.json"), earlier);
    writeSavedGame(oneMoveFromSolved(), 2, 3, 0);
    std::vector<std::string> player;
    if (geteuid() == 0) {
        const passwd* nobody = getpwnam("nobody");
        if (nobody == nullptr) GTEST_SKIP() << "no user 'nobody' to play as";
        player = {"setpriv", "--reuid=" + std::to_string(nobody->pw_uid),
                  "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups", "--"};
        // The folder and all in it handed to the player.
        fs::create_symlink(builtGame(), file(builtGame().filename()));
        for (const auto& entry : fs::recursive_directory_iterator(gameFolder()))
            ASSERT_EQ(lchown(entry.path().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        ASSERT_EQ(chown(gameFolder().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    fs::permissions(file("records.json"), fs::perms::none);

    ASSERT_NO_FATAL_FAILURE(start({}, player));
    press("Left");
    std::this_thread::sleep_for(1s);
    ASSERT_NO_FATAL_FAILURE(endWithEscape());

    EXPECT_EQ(fs::status(file("records.json")).permissions(), fs::perms::none);
    fs::permissions(file("records.json"), fs::perms::owner_read);
    EXPECT_EQ(contentsOf(file("records.json")), earlier);
    EXPECT_FALSE(fs::exists(file("records.json.bad")));
    EXPECT_NE(said_.find("records.json: the records of this game are not kept: it cannot be read"),
              std::string::npos)
        << said_;
}

}  // namespace
