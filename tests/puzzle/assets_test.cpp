// The picture scan and the picture succession of new puzzles, in a folder of
// the test's own; and the render's new-puzzle hand-shake without a window.
#include "puzzle/assets.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "puzzle/scene.h"
#include "puzzle_fixture.h"
#include "tests/puzzle/game_folder.h"

namespace {

namespace fs = std::filesystem;

class AssetsTest : public PuzzleTest {
protected:
    void SetUp() override {
        PuzzleTest::SetUp();
        original_ = fs::current_path();
        folder_ = fs::temp_directory_path() /
                  ("quillmere-assets-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder_ / "data");
        fs::current_path(folder_);
    }
    void TearDown() override {
        fs::current_path(original_);
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
        PuzzleTest::TearDown();
    }
    void makePictures(std::initializer_list<int> numbers) {
        for (int n : numbers) {
            char name[32];
            std::snprintf(name, sizeof name, "data/Game%02d.bmp", n);
            std::ofstream(folder_ / name) << "BM";
        }
    }
    fs::path original_, folder_;
};

TEST_F(AssetsTest, ScanStopsAtTheFirstMissingNumber) {
    struct Case {
        const char* name;
        std::vector<int> files;
        int expectCount;
    };
    std::vector<int> hundred(100);
    for (int n = 0; n < 100; ++n) hundred[n] = n;
    const Case cases[] = {
        {"none", {}, 0},
        {"one", {0}, 1},
        {"a gap after five", {0, 1, 2, 3, 4, 6}, 5},
        {"no 00", {1, 2}, 0},
        {"a hundred: 99 at most", hundred, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder_ / "data");
        fs::create_directories(folder_ / "data");
        for (int n : c.files) makePictures({n});
        gameState.shownPicture = 5;
        gameState.pictureIndex = 6;
        scanPictures();
        EXPECT_EQ(gameState.pictureCount, c.expectCount);
        EXPECT_EQ(gameState.shownPicture, 0);
        EXPECT_EQ(gameState.pictureIndex, 0);
        ASSERT_EQ(gameState.pictureNames.size(), static_cast<std::size_t>(c.expectCount));
        for (int n = 0; n < c.expectCount; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "Game%02d.bmp", n);
            EXPECT_EQ(gameState.pictureNames[n], name) << n;
        }
    }
}

// A FIFO, a device or a folder in a picture's place is a missing picture,
// found without waiting on it.
TEST_F(AssetsTest, ScanTakesWhatIsNoRegularFileAsMissing) {
    makePictures({0, 1});
    ASSERT_EQ(::mkfifo("data/Game02.bmp", 0600), 0);
    makePictures({3});
    scanPictures();
    EXPECT_EQ(gameState.pictureCount, 2);

    fs::remove("data/Game02.bmp");
    fs::create_directory("data/Game02.bmp");
    scanPictures();
    EXPECT_EQ(gameState.pictureCount, 2);

    fs::remove("data/Game02.bmp");
    fs::create_symlink("/dev/zero", "data/Game02.bmp");
    scanPictures();
    EXPECT_EQ(gameState.pictureCount, 2);
}

TEST_F(AssetsTest, EachNewPuzzleShowsTheNextPictureAndWraps) {
    makePictures({0, 1, 2});
    scanPictures();
    const int expectShown[] = {0, 1, 2, 0, 1};
    for (int shown : expectShown) {
        startNewPuzzle();
        EXPECT_EQ(gameState.shownPicture, shown);
        EXPECT_EQ(gameState.pictureIndex, (shown + 1) % 3);
    }
}

TEST_F(AssetsTest, ResumedPuzzleKeepsItsBoardAndMovesOnToThePicture) {
    makePictures({0, 1});
    scanPictures();
    moveGapTo(0, 0);
    gameState.pictureIndex = 1;  // as the saved game leaves it
    gameState.shownPicture = 0;
    gameState.solved = 1;
    gameState.sliding = 1;
    gameState.newPuzzleRequested = 1;
    resumePuzzle();
    EXPECT_EQ(gameState.blankX, 0);
    EXPECT_EQ(gameState.board[0][0], -1);
    EXPECT_EQ(gameState.solved, 0);
    EXPECT_EQ(gameState.sliding, 0);
    EXPECT_EQ(gameState.lastShuffleDir, -1);
    EXPECT_EQ(gameState.newPuzzleRequested, 0);
    EXPECT_EQ(gameState.shownPicture, 1);
    EXPECT_EQ(gameState.pictureIndex, 0);
}

TEST_F(AssetsTest, FrameWithoutAWindowStillStartsTheRequestedPuzzle) {
    makePictures({0, 1});
    scanPictures();
    renderScene();  // nothing asked: nothing changes
    EXPECT_EQ(gameState.fadingIn, 0);
    EXPECT_EQ(gameState.board[3][3], -1);

    gameState.newPuzzleRequested = 1;
    gameState.solved = 1;
    renderScene();
    EXPECT_EQ(gameState.newPuzzleRequested, 0);
    EXPECT_EQ(gameState.newPuzzleBusy, 0);
    EXPECT_EQ(gameState.fadingIn, 1);
    EXPECT_EQ(gameState.solved, 0);
    EXPECT_EQ(gameState.shownPicture, 0);
    EXPECT_EQ(gameState.pictureIndex, 1);
}

}  // namespace

namespace {

using testing_game::GameFolder;

// The picture names a model carries: its texture names that look like "GameNN.bmp", in any case.
std::vector<std::string> pictureTextureNames(const Model& model) {
    std::vector<std::string> names;
    for (int i = 0; i < model.materialCount; ++i) {
        std::string name = model.materials[i].textureFileName;
        std::string lower = name;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower.size() == 10 && lower.rfind("game", 0) == 0 && lower.substr(6) == ".bmp")
            names.push_back(name);
    }
    return names;
}

std::vector<std::string> allTextureNames(const Model& model) {
    std::vector<std::string> names;
    for (int i = 0; i < model.materialCount; ++i) {
        names.push_back(model.materials[i].textureFileName);
        names.push_back(model.materials[i].alphaMapFileName);
    }
    return names;
}

// The succession of puzzles on the game's real models: which picture each
// model names after each step. No window: only names change.
class PuzzleModelsTest : public PuzzleTest {
protected:
    void SetUp() override {
        PuzzleTest::SetUp();
        ASSERT_FALSE(folder_.path().empty());
        if (!folder_.copyModels(QUILLMERE_RUN_DATA))
            GTEST_SKIP() << "the build made no models in " << QUILLMERE_RUN_DATA;
    }

    // Every tile and the tray name `picture` (and only that picture).
    static void expectPictureEverywhere(const std::string& picture) {
        GameModels& models = gameModels();
        for (int n = 0; n < kTileCount; ++n)
            EXPECT_EQ(pictureTextureNames(models.tileModels[n]), std::vector{picture})
                << "tile " << n;
        EXPECT_EQ(pictureTextureNames(models.trayModel), std::vector{picture}) << "tray";
    }

    GameFolder folder_;
};

TEST_F(PuzzleModelsTest, TrayAndTilesCarryThePictureOnShowAndTheSignKeepsItsOwn) {
    folder_.writeCodedPictures(3);
    scanPictures();
    createGameModels();
    MS3DModel freshSign;
    ASSERT_TRUE(freshSign.load("data/YourDone.ms3d"));
    const auto signNames = allTextureNames(freshSign);
    ASSERT_TRUE(pictureTextureNames(freshSign).empty()) << "the sign must not name a picture";

    // Straight after loading: the tiles name the first picture found, the
    // tray the same name in lower case; both count as picture 0.
    GameModels& models = gameModels();
    for (int n = 0; n < kTileCount; ++n)
        EXPECT_EQ(pictureTextureNames(models.tileModels[n]),
                  std::vector<std::string>{"Game00.bmp"});
    EXPECT_EQ(pictureTextureNames(models.trayModel), std::vector<std::string>{"game00.bmp"});

    // A fresh start, then puzzle changes past the last picture.
    const char* expectShown[] = {"Game00.bmp", "Game01.bmp", "Game02.bmp", "Game00.bmp",
                                 "Game01.bmp", "Game02.bmp", "Game00.bmp"};
    for (const char* shown : expectShown) {
        startNewPuzzle();
        expectPictureEverywhere(shown);
        EXPECT_EQ(allTextureNames(models.signModel), signNames);
    }
}

TEST_F(PuzzleModelsTest, AResumedPuzzleShowsThePictureTheSavedGameNames) {
    folder_.writeCodedPictures(3);
    scanPictures();
    createGameModels();
    gameState.pictureIndex = 2;  // as the saved game leaves it
    gameState.shownPicture = 0;
    resumePuzzle();
    expectPictureEverywhere("Game02.bmp");
    EXPECT_EQ(gameState.pictureIndex, 0);
    startNewPuzzle();
    expectPictureEverywhere("Game00.bmp");
}

TEST_F(PuzzleModelsTest, WithOnePictureEveryPuzzleShowsIt) {
    folder_.writeCodedPictures(1);
    scanPictures();
    createGameModels();
    for (int puzzle = 0; puzzle < 3; ++puzzle) {
        startNewPuzzle();
        expectPictureEverywhere("Game00.bmp");
        EXPECT_EQ(gameState.shownPicture, 0);
        EXPECT_EQ(gameState.pictureIndex, 0);
    }
}

TEST_F(PuzzleModelsTest, ANewPuzzleShufflesFromTheGapInTheCornerWhateverTheBoardWas) {
    folder_.writeCodedPictures(1);
    scanPictures();
    createGameModels();
    moveGapTo(0, 0);
    gameState.solved = 1;
    gameState.sliding = 1;
    seedRandom(7);
    startNewPuzzle();
    const GameState shuffled = gameState;
    EXPECT_EQ(shuffled.solved, 0);
    EXPECT_EQ(shuffled.sliding, 0);
    EXPECT_GE(shuffled.lastShuffleDir, 0);
    EXPECT_LE(shuffled.lastShuffleDir, 3);

    // The same 1000 steps from the solved arrangement give the same board.
    seedRandom(7);
    resetBoard();
    for (int step = 0; step < kShuffleSteps; ++step) shuffleStep();
    EXPECT_EQ(std::memcmp(gameState.board, shuffled.board, sizeof shuffled.board), 0);
    EXPECT_EQ(gameState.lastShuffleDir, shuffled.lastShuffleDir);
    EXPECT_EQ(gameState.blankX, shuffled.blankX);
    EXPECT_EQ(gameState.blankY, shuffled.blankY);
}

}  // namespace
