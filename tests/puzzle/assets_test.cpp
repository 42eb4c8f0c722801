// The picture scan and the picture succession of new puzzles, in a folder of
// the test's own; and the render's new-puzzle hand-shake without a window.
#include "puzzle/assets.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "puzzle/scene.h"
#include "puzzle_fixture.h"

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
        for (int n = 0; n < kMaxPictures; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "Game%02d.bmp", n);
            EXPECT_EQ(gameState.pictureNames[n], n < c.expectCount ? name : "") << n;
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
