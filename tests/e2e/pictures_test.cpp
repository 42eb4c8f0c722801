// The player's own pictures and the picture's single read, with the real
// game in a real X server: a photo named on the command line from another
// folder is copied into the player's pictures and shown in the first puzzle,
// a photo copied in during play comes next, a photo the reader refuses or
// dies on costs one line and the game plays on, and a start with a
// 4096 x 4096 picture opens that file once (strace counts) and keeps one copy.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include <string>

#include "tests/e2e/game_fixture.h"
#include "tests/file_contents.h"
#include "tests/model/bmp_writer.h"
#include "tests/photo/photo_files.h"

namespace {

using namespace e2e;
namespace fs = std::filesystem;
using test_files::contentsOf;

// A shell script that starts the game its own way.
fs::path writeStarter(const fs::path& path, const std::string& body) {
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

// A memory figure in kB from /proc/<pid>/status: "VmRSS" (resident now) or
// "VmHWM" (the most it has been).
long memoryKb(pid_t pid, const std::string& field = "VmRSS") {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    }
    return -1;
}

// A photo of one colour found in no built-in picture, magenta, `width` x `height`.
bool writeMagentaPhoto(const fs::path& path, int width = 600, int height = 400) {
    return testing_photo::run("convert -size " + std::to_string(width) + "x" +
                              std::to_string(height) + " xc:'rgb(200,30,200)' '" + path.string() +
                              "'");
}

// The share of the window's pixels that show the magenta photo (even dim,
// while the screen fades in).
double photoShare(const std::vector<unsigned>& shot) {
    std::size_t photo = 0;
    for (unsigned pixel : shot) {
        const unsigned r = pixel >> 16 & 0xFF, g = pixel >> 8 & 0xFF, b = pixel & 0xFF;
        photo += r > 2 * g + 10 && b > 2 * g + 10;
    }
    return shot.empty() ? 0.0 : static_cast<double>(photo) / static_cast<double>(shot.size());
}

// Lines of `text` that hold `part`.
int linesWith(const std::string& text, const std::string& part) {
    int lines = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines += line.find(part) != std::string::npos;
    return lines;
}

class PicturesOnXvfb : public GameFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameFixture::SetUp());
        if (!fs::exists(runData() / "Tray.ms3d")) GTEST_SKIP() << "no models in " << runData();
    }

    // Starts the game, waits for its lit window, lets `look` see it, then
    // closes the window; how the game ended.
    template <typename Look>
    GameEnd play(const GameStart& start, Look&& look) {
        startGame(start);
        if (HasFatalFailure() || waitForWindow() == 0) return endGame(Close::Sigterm);
        EXPECT_TRUE(waitUntilLit()) << "the screen stayed black";
        look();
        const GameEnd end = endGame(Close::WindowManager);
        EXPECT_TRUE(end.exitCode.has_value()) << end.errors;
        return end;
    }

    // The game folder with the build's pictures, a window of 1024 x 768 and
    // a pictures folder.
    void prepareWithPicturesFolder() {
        prepareFolder();
        fs::create_directory(file("pictures"));
    }

    // Waits until the window shows the magenta photo over a good part of it.
    bool waitForPhoto(std::chrono::milliseconds limit) const {
        return waitForScreen([](const Screenshot& shot) { return photoShare(shot.pixels) > 0.1; },
                             limit);
    }
    double photoShareNow() const { return photoShare(server().capture(window())); }
};

TEST_F(PicturesOnXvfb, APhotoNamedFromAnotherFolderIsCopiedInAndShown) {
    if (std::system("command -v convert >/dev/null") != 0) GTEST_SKIP() << "no ImageMagick";
    const fs::path elsewhere = folder() / "photos";
    const fs::path player = folder() / "share" / "quillmere";
    fs::create_directories(elsewhere);
    fs::create_directories(player);
    const auto settings = settingsFile(0, 2, 1, 3);
    std::ofstream(player / "ZEK.cfg", std::ios::binary)
        .write(reinterpret_cast<const char*>(settings.data()),
               static_cast<std::streamsize>(settings.size()));
    // A saved puzzle on a built-in picture waits: the photo opened shows at
    // once all the same, in a fresh puzzle, and the saved one is given up.
    const std::array<std::array<std::int16_t, 4>, 4> savedBoard = {
        {{0, 4, 8, 12}, {1, 5, 9, 13}, {2, 6, 10, -1}, {3, 7, 11, 14}}};
    e2e::writeSavedGame(player, savedBoard, 2, 3, 1);
    ASSERT_TRUE(writeMagentaPhoto(elsewhere / "photo.png"));
    const fs::path starter = writeStarter(
        folder() / "start",
        "cd '" + elsewhere.string() + "' && exec '" + builtGame().string() + "' photo.png");

    const GameEnd end = play(
        {.environment = {"HOME=" + folder().string(),
                         "XDG_DATA_HOME=" + (folder() / "share").string(),
                         "XDG_CACHE_HOME=" + (folder() / "cache").string()},
         .program = starter},
        [&] {
            // The tiles and the tray carry the photo once the fade-in has
            // brought it up from black: a good part of the screen.
            EXPECT_TRUE(waitForPhoto(10s)) << photoShareNow();
        });
    EXPECT_EQ(end.exitCode, 0);
    const auto saved = saved_bytes::decode(saved_bytes::readFile(player / "Quillmere.sav"));
    ASSERT_TRUE(saved.has_value());
    EXPECT_NE(saved->board, savedBoard) << "the saved puzzle was resumed";
    EXPECT_EQ(contentsOf(player / "pictures" / "photo.png"), contentsOf(elsewhere / "photo.png"));
    const auto kept =
        nlohmann::json::parse(contentsOf(player / "Quillmere.sav.json"), nullptr, false);
    EXPECT_EQ(kept.value("picture", ""), "pictures/photo.png") << kept;
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(folder() / "cache" / "quillmere"))
        entries += entry.path().extension() == ".picture";
    EXPECT_EQ(entries, 1);
}

TEST_F(PicturesOnXvfb, APhotoCopiedInDuringPlayComesNext) {
    if (!testing_photo::haveTool("convert")) GTEST_SKIP() << "no ImageMagick";
    prepareWithPicturesFolder();
    const GameEnd end =
        play({.environment = {"XDG_CACHE_HOME=" + file("cache").string()}}, [&] {
            EXPECT_LT(photoShareNow(), 0.01);
            ASSERT_TRUE(writeMagentaPhoto(file("photo.png")));
            fs::rename(file("photo.png"), file("pictures/photo.png"));
            // N, held a moment, twice: the next picture.
            for (int times = 0; times < 2; ++times) {
                press("n");
                std::this_thread::sleep_for(200ms);
            }
            EXPECT_TRUE(waitForPhoto(15s)) << "the next puzzle is not the photo";
        });
    EXPECT_EQ(end.exitCode, 0) << end.errors;
}

// A PNG that declares 60,000 x 60,000 pixels, first in the succession, and a
// photo the photo reader dies on halfway (a stand-in reader beside a copy of
// the game kills itself): each costs one line, quoting the file; the game
// shows a built-in picture at once and plays on, its memory untouched.
TEST_F(PicturesOnXvfb, APhotoTheReaderRefusesOrDiesOnCostsOneLineAndTheGamePlaysOn) {
    if (!testing_photo::haveTool("convert")) GTEST_SKIP() << "no ImageMagick";
    prepareWithPicturesFolder();
    const fs::path small = file("small.png");
    ASSERT_TRUE(writeMagentaPhoto(small, 8, 8));
    testing_photo::writeBytes(
        file("pictures/huge.png"),
        testing_photo::declaringSize(testing_photo::fileBytes(small), 60000, 60000));
    const std::vector<std::string> cache = {"XDG_CACHE_HOME=" + file("cache").string()};
    long peakKb = -1;
    const GameEnd refused = play({.environment = cache}, [&] {
        EXPECT_LT(photoShareNow(), 0.01);
        EXPECT_TRUE(waitForErrors("60000 x 60000", 10s)) << game().errors();
        peakKb = memoryKb(game().pid(), "VmHWM");
    });
    EXPECT_EQ(refused.exitCode, 0);
    EXPECT_EQ(linesWith(refused.errors, "'pictures/huge.png'"), 1) << refused.errors;
    // A 60,000-pixel square in the game's memory would take 10 GB; the game
    // takes what it takes without the photo.
    EXPECT_GT(peakKb, 0);
    EXPECT_LT(peakKb, 300 * 1024) << "kB at most, with the huge PNG";

    fs::remove(file("pictures/huge.png"));
    fs::copy_file(small, file("pictures/photo.png"));
    fs::remove(file(builtGame().filename()));  // the link the first game was started from
    const fs::path copy = copyGameInto(builtGame(), gameFolder());
    {
        std::ofstream(file("photo-reader")) << "#!/bin/sh\nhead -c 100 >/dev/null\nkill -KILL $$\n";
        fs::permissions(file("photo-reader"), fs::perms::owner_all);
    }
    const GameEnd died = play({.environment = cache, .program = copy}, [&] {
        EXPECT_TRUE(waitForErrors("stopped on it", 10s)) << game().errors();
    });
    EXPECT_EQ(died.exitCode, 0);
    EXPECT_EQ(linesWith(died.errors, "'pictures/photo.png'"), 1) << died.errors;
}

TEST_F(PicturesOnXvfb, AStartWithAHugePictureReadsItOnceAndKeepsOneCopy) {
    if (std::system("command -v strace >/dev/null") != 0) GTEST_SKIP() << "no strace";
    prepareFolderWithoutPictures();
    constexpr int kSide = 4096;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kSide) * kSide * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 7 / 3);
    const auto bmp = testing_bmp::write(kSide, kSide, rgb);
    std::ofstream(file("data/Game00.bmp"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
    rgb = {};

    // The game keeps its files here only when it stands here itself.
    const fs::path game = file(builtGame().filename());
    fs::create_symlink(builtGame(), game);

    // The resident memory of the game itself, without strace.
    long resident = -1;
    const fs::path plain = writeStarter(file("plain"), "exec '" + game.string() + "'");
    EXPECT_EQ(play({.program = plain}, [&] { resident = memoryKb(this->game().pid()); }).exitCode,
              0);
    EXPECT_GT(resident, 0);
    EXPECT_LT(resident, 250 * 1024) << "kB resident with a 4096 x 4096 picture";

    const fs::path log = file("opens.txt");
    const fs::path traced = writeStarter(file("traced"), "exec strace -f -e trace=openat -o '" +
                                                             log.string() + "' '" + game.string() +
                                                             "'");
    EXPECT_EQ(play({.program = traced}, [] {}).exitCode, 0);
    int opens = 0;
    std::istringstream lines(contentsOf(log));
    for (std::string line; std::getline(lines, line);)
        opens +=
            line.find("Game00.bmp") != std::string::npos && line.find("= -1") == std::string::npos;
    EXPECT_EQ(opens, 1) << contentsOf(log).substr(0, 4000);
}

}  // namespace
