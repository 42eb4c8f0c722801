// The player's own pictures through the game's real models and a real GL
// context: made ready in the background by the photo reader, turned upright
// and cut to their centre square, kept in the cache, skipped with one line
// when they cannot be read, found again by name when a saved puzzle resumes,
// found when copied in during play and shown before those played already.
#include "pictures/own_pictures.h"

#include <GL/gl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "game/display.h"
#include "pictures/photo_imports.h"
#include "pictures/picture_cache.h"
#include "play/picture_succession.h"
#include "play/saved_game_companion.h"
#include "puzzle/assets.h"
#include "puzzle/saved_game.h"
#include "tests/game/offscreen_environment.h"
#include "tests/photo/photo_files.h"
#include "tests/play/play_fixture.h"
#include "tests/puzzle/game_folder.h"
#include "tests/said_lines.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_photo;
using namespace std::chrono_literals;
using testing_game::GameFolder;

// The game's working folder with its real models, no built-in pictures
// unless asked for, the build's photo reader and a cache folder of its own.
class OwnPicturesTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        ASSERT_FALSE(folder_.path().empty());
        if (!folder_.copyModels(QUILLMERE_RUN_DATA))
            GTEST_SKIP() << "the build made no models in " << QUILLMERE_RUN_DATA;
        if (!haveTool("convert")) GTEST_SKIP() << "ImageMagick's convert is not installed";
        setenv("XDG_CACHE_HOME", (folder_.path() / "cache").c_str(), 1);
        usePhotoReader(QUILLMERE_PHOTO_READER);
        makeOwnPicturesFolder();
    }
    void TearDown() override {
        stopPhotoImports();
        usePhotoReader(QUILLMERE_PHOTO_READER);
        unsetenv("XDG_CACHE_HOME");
        PlayTest::TearDown();
    }

    // The start-up's picture work: scan, models, the first puzzle.
    static void startGame() {
        scanPictures();
        createGameModels();
        loadSavedGame();
    }
    // The window's textures, once the photos asked for so far are made ready:
    // from here on puzzle changes are the player's.
    static void startPlaying() {
        ASSERT_TRUE(waitForPhotoImports(std::chrono::steady_clock::now() + 60s));
        loadGameTextures();
    }
    // A puzzle change as the frame makes it: asked again until the picture is ready.
    static void changePuzzle() {
        const auto giveUp = std::chrono::steady_clock::now() + 60s;
        while (!nextPuzzlePictureReady() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(10ms);
        startNewPuzzle();
    }

    static std::string shownName() {
        return gameState.pictureNames.at(static_cast<std::size_t>(gameState.shownPicture));
    }

    GameFolder folder_;
};

// A phone's portrait photo, stored sideways with EXIF orientation 6: every
// tile and the tray show one texture, the upright centre square of it.
TEST_F(OwnPicturesTest, APhotoStoredSidewaysShowsUprightOnEveryTile) {
    keepGlLoaded();
    cellsPpm("upright.ppm", 1200, 1600);
    ASSERT_TRUE(run("convert upright.ppm -rotate -90 -quality 95 sideways.jpg"));
    writeBytes("pictures/photo.jpg", withExifOrientation(fileBytes("sideways.jpg"), 6));

    startGame();
    ASSERT_EQ(shownName(), "pictures/photo.jpg");
    ASSERT_TRUE(createRenderWindow("Quillmere", DisplayMode{320, 240, 32, 60}));
    startPlaying();
    ASSERT_EQ(shownName(), "pictures/photo.jpg");

    GameModels& models = gameModels();
    std::uint32_t texture = 0;
    for (int i = 0; i < models.trayModel.materialCount; ++i) {
        if (models.trayModel.materials[i].textureFileName == "pictures/photo.jpg")
            texture = models.trayModel.materials[i].texture;
    }
    ASSERT_NE(texture, 0u);
    for (MS3DModel& tile : models.tileModels) {
        bool showsIt = false;
        for (int i = 0; i < tile.materialCount; ++i)
            showsIt = showsIt || tile.materials[i].texture == texture;
        EXPECT_TRUE(showsIt);
    }
    RgbImage image;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &image.width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &image.height);
    EXPECT_EQ(image.width, 1024);  // 1200 is cut to 1024, never raised to 2048
    image.data =
        std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(image.width) * image.height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, image.data.get());
    expectCells(image, 24);
    closeDisplay();
}

// Own photos play in file name order, before the built-in pictures.
TEST_F(OwnPicturesTest, OwnPhotosComeFirstInNameOrder) {
    for (const char* name : {"c.webp", "a.jpg", "b.png"})
        ASSERT_TRUE(run(std::string("convert -size 64x64 xc:teal pictures/") + name));
    folder_.writeCodedPictures(2);
    startGame();
    startPlaying();
    std::vector<std::string> shown{shownName()};
    for (int puzzle = 0; puzzle < 5; ++puzzle) {
        changePuzzle();
        shown.push_back(shownName());
    }
    EXPECT_EQ(shown,
              (std::vector<std::string>{"pictures/a.jpg", "pictures/b.png", "pictures/c.webp",
                                        "Game00.bmp", "Game01.bmp", "pictures/a.jpg"}));
}

using test_text::linesNaming;

// A photo cut short, a PNG damaged inside and a text file named like a
// picture (with a line break in its name): one line each on standard error,
// quoting the name, and no
// library's own; however often their turn comes, the tiles never name them,
// and the next picture plays.
TEST_F(OwnPicturesTest, FilesThatAreNoPicturesAreSkippedWithOneLineEach) {
    cellsPpm("whole.ppm", 256, 256);
    ASSERT_TRUE(run("convert whole.ppm pictures/b-good.jpg"));
    const std::vector<std::uint8_t> jpeg = fileBytes("pictures/b-good.jpg");
    writeBytes("pictures/a-damaged.jpg", {jpeg.begin(), jpeg.begin() + jpeg.size() / 2});
    writeBytes("pictures/c-notes\nby hand.png", {'n', 'o', 't', 'e', 's', '\n'});
    ASSERT_TRUE(run("convert whole.ppm -define png:compression-level=0 stored.png"));
    writeBytes("pictures/d-filter.png", withBadFilter(fileBytes("stored.png")));
    folder_.writeCodedPictures(1);

    testing::internal::CaptureStderr();
    startGame();
    startPlaying();
    std::vector<std::string> shown{shownName()};
    for (int puzzle = 0; puzzle < 5; ++puzzle) {
        changePuzzle();
        shown.push_back(shownName());
        for (const MS3DModel& tile : gameModels().tileModels) {
            for (int i = 0; i < tile.materialCount; ++i)
                EXPECT_EQ(tile.materials[i].textureFileName.find("-damaged"), std::string::npos);
        }
    }
    stopPhotoImports();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(shown,
              (std::vector<std::string>{"pictures/b-good.jpg", "Game00.bmp", "pictures/b-good.jpg",
                                        "Game00.bmp", "pictures/b-good.jpg", "Game00.bmp"}));
    EXPECT_EQ(linesNaming(errors, "'pictures/a-damaged.jpg': the JPEG data is cut short"), 1)
        << errors;
    EXPECT_EQ(linesNaming(errors, "'pictures/c-notes\\nby hand.png'"), 1) << errors;
    EXPECT_EQ(linesNaming(errors,
                          "'pictures/d-filter.png': the PNG data cannot be read (bad "
                          "adaptive filter value)"),
              1)
        << errors;
    EXPECT_EQ(linesNaming(errors, "filter"), 1) << "libpng's own line: " << errors;
    EXPECT_EQ(linesNaming(errors, "b-good"), 0) << errors;
}

// The cache keeps the ready picture under the hash of the photo's bytes; an
// entry that does not hold what it should is made again.
TEST_F(OwnPicturesTest, TheCacheKeepsTheReadyPictureAndRemakesADamagedOne) {
    cellsPpm("big.ppm", 1000, 700);
    ASSERT_TRUE(run("convert big.ppm pictures/photo.png"));
    const std::vector<std::uint8_t> photo = fileBytes("pictures/photo.png");
    const fs::path entry = cacheEntryFor(contentHash(photo.data(), photo.size()));
    ASSERT_EQ(entry.parent_path(), folder_.path() / "cache" / "quillmere");

    std::string failure;
    const std::unique_ptr<RgbImage> first = readOwnPictureFile("pictures/photo.png", &failure);
    ASSERT_TRUE(first) << failure;
    EXPECT_EQ(first->width, 1024);  // the 700-pixel square rises to the next power of two
    expectCells(*first, 2);
    const std::vector<std::uint8_t> good = fileBytes(entry);
    ASSERT_FALSE(good.empty());

    struct Damage {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> apply;
    };
    const Damage damages[] = {
        {"cut short", [](auto& bytes) { bytes.resize(bytes.size() / 2); }},
        {"a pixel changed", [](auto& bytes) { bytes[bytes.size() - 7] ^= 0x40; }},
        {"another mark", [](auto& bytes) { bytes[0] = 'X'; }},
        {"empty", [](auto& bytes) { bytes.clear(); }},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        std::vector<std::uint8_t> bytes = good;
        damage.apply(bytes);
        writeBytes(entry, bytes);
        const std::unique_ptr<RgbImage> again = readOwnPictureFile("pictures/photo.png", &failure);
        ASSERT_TRUE(again) << failure;
        expectCells(*again, 2);
        EXPECT_EQ(fileBytes(entry), good);
    }
}

// Own pictures added in front move the numbers the 76-byte saved game
// keeps; the puzzle resumes on the picture it was saved with, by its name.
TEST_F(OwnPicturesTest, ASavedPuzzleResumesOnItsPictureByName) {
    cellsPpm("cells.ppm", 64, 64);
    for (const char* name : {"pictures/m.png", "pictures/n.png"})
        ASSERT_TRUE(run(std::string("convert cells.ppm ") + name));
    folder_.writeCodedPictures(2);
    startGame();
    startNewPuzzle();
    ASSERT_EQ(shownName(), "pictures/n.png");
    saveGame();

    for (const char* name : {"pictures/a.png", "pictures/b.png"})
        ASSERT_TRUE(run(std::string("convert cells.ppm ") + name));
    startGame();
    EXPECT_EQ(shownName(), "pictures/n.png");
    EXPECT_EQ(gameState.pictureNames.at(static_cast<std::size_t>(gameState.pictureIndex)),
              "Game00.bmp");
    saveGame();

    // Gone: picture 0, as before names were kept.
    fs::remove("pictures/n.png");
    startGame();
    EXPECT_EQ(gameState.shownPicture, 0);
}

// The command line's pictures: copied in, a copy already there with the same
// bytes taken as it is, another of the same name kept beside it, and a file
// that is no picture named and left out. The first shows at once, in a fresh
// puzzle, even where a saved puzzle waits.
TEST_F(OwnPicturesTest, PicturesNamedOnTheCommandLineAreCopiedInAndShownAtOnce) {
    fs::create_directory("elsewhere");
    cellsPpm("cells.ppm", 64, 64);
    ASSERT_TRUE(run("convert cells.ppm elsewhere/photo.png"));
    ASSERT_TRUE(run("convert cells.ppm -negate elsewhere/other.png"));
    writeBytes("elsewhere/notes.png", {'n', 'o', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e', '\n'});

    testing::internal::CaptureStderr();
    const AddedPictures first =
        addOwnPictures({fs::absolute("elsewhere/photo.png"), fs::absolute("elsewhere/notes.png")});
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(first.names, std::vector<std::string>{"pictures/photo.png"});
    EXPECT_FALSE(first.allTaken);
    EXPECT_NE(errors.find("notes.png' is not copied"), std::string::npos) << errors;
    EXPECT_FALSE(fs::exists("pictures/notes.png"));
    EXPECT_EQ(fileBytes("pictures/photo.png"), fileBytes("elsewhere/photo.png"));

    // The same picture again: taken as it is, no second copy.
    const AddedPictures second = addOwnPictures({fs::absolute("elsewhere/photo.png")});
    EXPECT_EQ(second.names, std::vector<std::string>{"pictures/photo.png"});
    EXPECT_TRUE(second.allTaken);

    // Another picture of a name already taken goes in beside it.
    fs::create_directory("another");
    fs::copy_file("elsewhere/other.png", "another/photo.png");
    const AddedPictures third = addOwnPictures({fs::absolute("another/photo.png")});
    EXPECT_EQ(third.names, std::vector<std::string>{"pictures/photo-2.png"});
    EXPECT_EQ(fileBytes("pictures/photo-2.png"), fileBytes("another/photo.png"));
    EXPECT_EQ(std::distance(fs::directory_iterator("pictures"), fs::directory_iterator()), 2);

    // A saved puzzle on a built-in picture, a few moves into it.
    folder_.writeCodedPictures(2);
    startGame();
    ASSERT_EQ(shownName(), "pictures/photo-2.png");
    startNewPuzzle();
    startNewPuzzle();
    ASSERT_EQ(shownName(), "Game00.bmp");
    std::array<std::int16_t, 16> savedBoard;
    std::copy(&gameState.board[0][0], &gameState.board[0][0] + 16, savedBoard.begin());
    saveGame();
    // Opened with photo.png: a fresh puzzle of it at once.
    showPictureNext("pictures/photo.png");
    startGame();
    EXPECT_EQ(shownName(), "pictures/photo.png");
    EXPECT_EQ(playState.moveCount, 0);
    EXPECT_FALSE(std::equal(savedBoard.begin(), savedBoard.end(), &gameState.board[0][0]))
        << "the saved board was resumed";
}

// A photo given on the command line that the photo reader then finds damaged
// is said once and taken out again; the game's exit code will say so.
TEST_F(OwnPicturesTest, ANamedPhotoFoundDamagedIsTakenOutAgain) {
    fs::create_directory("elsewhere");
    cellsPpm("cells.ppm", 256, 256);
    ASSERT_TRUE(run("convert cells.ppm elsewhere/whole.jpg"));
    const std::vector<std::uint8_t> jpeg = fileBytes("elsewhere/whole.jpg");
    writeBytes("elsewhere/half.jpg", {jpeg.begin(), jpeg.begin() + jpeg.size() / 2});
    const AddedPictures added = addOwnPictures({fs::absolute("elsewhere/half.jpg")});
    ASSERT_EQ(added.names, std::vector<std::string>{"pictures/half.jpg"});
    showPictureNext(added.names.front());
    folder_.writeCodedPictures(1);
    testing::internal::CaptureStderr();
    startGame();
    startPlaying();
    stopPhotoImports();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(linesNaming(errors, "'pictures/half.jpg'"), 1) << errors;
    EXPECT_FALSE(fs::exists("pictures/half.jpg"));
    EXPECT_FALSE(addedPicturesReadable());
    EXPECT_EQ(shownName(), "Game00.bmp");
}

// A photo copied into pictures/ while the game runs is found at the next
// puzzle change and, never played before, comes next; one added while the
// game was closed comes next after the resumed puzzle.
TEST_F(OwnPicturesTest, PhotosNeverPlayedBeforeComeNext) {
    cellsPpm("cells.ppm", 64, 64);
    ASSERT_TRUE(run("convert cells.ppm pictures/b.png"));
    folder_.writeCodedPictures(4);
    startGame();
    startPlaying();
    changePuzzle();
    changePuzzle();
    ASSERT_EQ(shownName(), "Game01.bmp");
    ASSERT_TRUE(run("convert cells.ppm pictures/a.png"));  // sorts before everything
    changePuzzle();
    EXPECT_EQ(shownName(), "pictures/a.png");
    changePuzzle();
    EXPECT_EQ(shownName(), "Game02.bmp") << "after the new one, the succession goes on";
    saveGame();
    stopPhotoImports();

    // Closed; a photo added; started again: the saved puzzle, then the new photo.
    ASSERT_TRUE(run("convert cells.ppm pictures/c.png"));
    startGame();
    startPlaying();
    EXPECT_EQ(shownName(), "Game02.bmp");
    changePuzzle();
    EXPECT_EQ(shownName(), "pictures/c.png");
    changePuzzle();
    EXPECT_EQ(shownName(), "Game03.bmp");
}

// A change of picture never waits for a photo to be decoded: a photo not
// made ready yet is passed over for a picture that is (here the photo
// reader never answers at all), and a photo seen before comes from the cache.
TEST_F(OwnPicturesTest, APictureChangeNeverWaitsForADecode) {
    cellsPpm("cells.ppm", 64, 64);
    ASSERT_TRUE(run("convert cells.ppm pictures/seen.png"));
    std::string failure;
    ASSERT_TRUE(readOwnPictureFile("pictures/seen.png", &failure)) << failure;  // in the cache now
    ASSERT_TRUE(run("convert cells.ppm -negate pictures/unseen.png"));
    folder_.writeCodedPictures(2);
    const fs::path sleeper = folder_.path() / "sleeping-reader";
    std::ofstream(sleeper) << "#!/bin/sh\nexec sleep 600\n";
    fs::permissions(sleeper, fs::perms::owner_all);
    usePhotoReader(sleeper);

    startGame();
    ASSERT_EQ(shownName(), "pictures/seen.png");
    ASSERT_EQ(waitForPhoto("pictures/seen.png", std::chrono::steady_clock::now() + 60s),
              PhotoState::Ready);
    loadGameTextures();
    EXPECT_EQ(shownName(), "pictures/seen.png") << "from the cache";
    startNewPuzzle();
    EXPECT_EQ(shownName(), "Game00.bmp") << "the unseen photo is passed over";
}

// The cache folder must be the player's own, as the player's folder must:
// one another user may write in (made beforehand, mode 0777) could hold a
// link planted at an entry's name. The game then plays without a cache, says
// so once, and neither the link nor what it leads to changes.
TEST_F(OwnPicturesTest, ACacheFolderThatIsNotThePlayersOwnIsNotUsed) {
    cellsPpm("cells.ppm", 64, 64);
    ASSERT_TRUE(run("convert cells.ppm pictures/photo.png"));
    const std::vector<std::uint8_t> photo = fileBytes("pictures/photo.png");
    writeBytes("notes.txt", {'n', 'o', 't', 'e', 's', '\n'});
    fs::path entry, cache;

    struct Case {
        const char* name;
        std::function<bool()> make;  // false when it cannot be made here
        const char* said;
    };
    const Case cases[] = {
        {"writable by others",
         [&] { return fs::create_directories(cache) && ::chmod(cache.c_str(), 0777) == 0; },
         "can be written by other users"},
        {"writable by the group",
         [&] { return fs::create_directories(cache) && ::chmod(cache.c_str(), 0770) == 0; },
         "can be written by other users"},
        {"another user's",
         [&] {
             return fs::create_directories(cache) &&
                    ::chown(cache.c_str(), ::getuid() + 1, ::getgid()) == 0;
         },
         "belongs to another user"},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A cache of its own for each case: each is said once.
        setenv("XDG_CACHE_HOME", (folder_.path() / ("cache-" + std::to_string(++number))).c_str(),
               1);
        entry = cacheEntryFor(contentHash(photo.data(), photo.size()));
        cache = entry.parent_path();
        if (!c.make()) {
            std::printf("skipped '%s': only root can give a folder to another user\n", c.name);
            continue;
        }
        fs::create_symlink(folder_.path() / "notes.txt", entry);
        testing::internal::CaptureStderr();
        std::string failure;
        for (int read = 0; read < 2; ++read) {
            const std::unique_ptr<RgbImage> image =
                readOwnPictureFile("pictures/photo.png", &failure);
            ASSERT_TRUE(image) << failure;
            expectCells(*image, 2);
        }
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(fs::read_symlink(entry), folder_.path() / "notes.txt");
        EXPECT_EQ(fileBytes("notes.txt").size(), 6u);
        EXPECT_EQ(std::distance(fs::directory_iterator(cache), fs::directory_iterator()), 1);
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_EQ(said.find("picture cache"), said.rfind("picture cache"))
            << "said twice: " << said;
    }
}

// Even in the player's own cache no entry is written through a link: the
// link stays, what it leads to is unchanged, and the picture still plays.
TEST_F(OwnPicturesTest, NoCacheEntryIsWrittenThroughALink) {
    cellsPpm("cells.ppm", 64, 64);
    ASSERT_TRUE(run("convert cells.ppm pictures/photo.png"));
    const std::vector<std::uint8_t> photo = fileBytes("pictures/photo.png");
    const fs::path entry = cacheEntryFor(contentHash(photo.data(), photo.size()));
    fs::create_directories(entry.parent_path());
    ::chmod(entry.parent_path().c_str(), 0700);
    writeBytes("notes.txt", {'n', 'o', 't', 'e', 's', '\n'});
    fs::create_symlink(folder_.path() / "notes.txt", entry);

    std::string failure;
    const std::unique_ptr<RgbImage> image = readOwnPictureFile("pictures/photo.png", &failure);
    ASSERT_TRUE(image) << failure;
    expectCells(*image, 2);
    EXPECT_TRUE(fs::is_symlink(entry));
    EXPECT_EQ(fileBytes("notes.txt").size(), 6u);
}

// A name that is not UTF-8, as old cameras and Windows shares write them:
// kept beside the saved game in a form JSON holds, and found again by it.
TEST_F(OwnPicturesTest, APictureWhoseNameIsNotUtf8ResumesByItsName) {
    cellsPpm("cells.ppm", 64, 64);
    const std::string latin1 = "pictures/caf\xe9.png";
    ASSERT_TRUE(run("convert cells.ppm pictures/m.png"));
    fs::copy_file("pictures/m.png", latin1);
    folder_.writeCodedPictures(1);
    startGame();
    ASSERT_EQ(shownName(), latin1);
    EXPECT_EQ(saveGame(), "");
    const std::vector<std::uint8_t> text = fileBytes(kSavedGameCompanionFile);
    const auto kept = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    ASSERT_TRUE(kept.is_object()) << std::string(text.begin(), text.end());
    EXPECT_EQ(kept.value("picture", ""), std::string("\0pictures/caf%E9.png", 20));

    // Another picture in front moves the numbers; the name still finds it.
    ASSERT_TRUE(run("convert cells.ppm pictures/a.png"));
    startGame();
    EXPECT_EQ(shownName(), latin1);
}

}  // namespace
