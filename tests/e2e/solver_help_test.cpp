// The solver's help in the real game in Xvfb, played with real key presses:
// H from one move away makes the picture whole with a count of one and no
// record, Shift+H lets a shuffled tray solve itself, and a key stops it. The
// solver's tables are kept in one cache folder under the build folder.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "solver/background_solver.h"
#include "tests/e2e/game_fixture.h"

namespace {

using namespace e2e;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using saved_bytes::Grid;

const fs::path kCache = QUILLMERE_TEST_SOLVER_CACHE;

// Pixels brighter than mid-grey in rows [top, bottom): the prompt along the
// bottom edge shows once the picture is whole.
int brightPixelsInRows(const Screenshot& shot, int top, int bottom) {
    int count = 0;
    for (int y = std::max(0, top); y < std::min(bottom, shot.height); ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const unsigned p = shot.at(x, y);
            if (((p >> 16) & 0xff) > 200 && ((p >> 8) & 0xff) > 200 && (p & 0xff) > 200) ++count;
        }
    }
    return count;
}

// A board `steps` gap moves from solved, the same every run.
Grid walkedBoard(int steps, int& gapX, int& gapY) {
    Grid board = saved_bytes::solvedGrid();
    gapX = gapY = 3;
    std::mt19937 random(27);
    int last = -1;
    constexpr int kDx[] = {1, -1, 0, 0}, kDy[] = {0, 0, 1, -1};
    for (int n = 0; n < steps;) {
        const int d = static_cast<int>(random() % 4);
        const int x = gapX + kDx[d], y = gapY + kDy[d];
        if (x < 0 || x > 3 || y < 0 || y > 3 || (last >= 0 && d == (last ^ 1))) continue;
        std::swap(board[gapX][gapY], board[x][y]);
        gapX = x;
        gapY = y;
        last = d;
        ++n;
    }
    return board;
}

class SolverHelpOnXvfb : public GameFixture {
protected:
    // The tables are in the cache before the first game starts, as after a
    // player's first game: a game still building them shows that it is
    // thinking along the bottom edge, where the tests look for the prompt of
    // a whole picture.
    static void SetUpTestSuite() {
        solver::TableSource tables(kCache / "quillmere");
        tables.prepare();
        const std::atomic<bool> never{false};
        ASSERT_TRUE(tables.get(never)) << tables.note();
    }
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameFixture::SetUp());
        if (!fs::exists(runData() / "Tray.ms3d")) GTEST_SKIP() << "the build made no models";
        prepareFolder();
    }
    void start() {
        GameStart start;
        start.environment = {"XDG_CACHE_HOME=" + kCache.string()};
        ASSERT_NO_FATAL_FAILURE(startAndWaitUntilFadedIn(start));
    }
    bool wholeWithin(std::chrono::milliseconds limit) const {
        return waitForScreen(
            [](const Screenshot& shot) {
                return brightPixelsInRows(shot, shot.height - 64, shot.height) > 400;
            },
            limit);
    }
    // The tables are there: built by this game in the background, or by an earlier one.
    static bool tablesWithin(std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!fs::exists(kCache / "quillmere" / "pattern-tables-4x4.bin")) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(100ms);
        }
        return true;
    }
    nlohmann::json companionAfterTheEnd() {
        expectEnd(0, Close::Sigterm);
        return readJson("Quillmere.sav.json", 5s);
    }
};

TEST_F(SolverHelpOnXvfb, HFromOneMoveAwayMakesThePictureWholeWithOneMoveAndNoRecord) {
    Grid board = saved_bytes::solvedGrid();
    board[2][3] = -1;
    board[3][3] = 14;
    writeSavedGame(board, 2, 3, 0);
    ASSERT_NO_FATAL_FAILURE(start());

    press("h");
    EXPECT_TRUE(wholeWithin(30s)) << "the hint did not make the picture whole";
    std::this_thread::sleep_for(1s);
    EXPECT_FALSE(fs::exists(file("records.json"))) << "a hint's puzzle set a record";

    const nlohmann::json kept = companionAfterTheEnd();
    ASSERT_TRUE(kept.is_object());
    EXPECT_EQ(kept["moves"], 1);
    EXPECT_EQ(kept["helped"], 1);
    EXPECT_EQ(savedGame()->board, saved_bytes::solvedGrid());
}

TEST_F(SolverHelpOnXvfb, ShiftHLetsAShuffledTraySolveItself) {
    int gapX = 0, gapY = 0;
    writeSavedGame(walkedBoard(40, gapX, gapY), gapX, gapY, 0);
    ASSERT_NO_FATAL_FAILURE(start());

    press("shift+h");
    EXPECT_TRUE(wholeWithin(60s)) << "the tray did not solve itself";
    std::this_thread::sleep_for(1s);
    EXPECT_FALSE(fs::exists(file("records.json")));
    const nlohmann::json kept = companionAfterTheEnd();
    ASSERT_TRUE(kept.is_object());
    EXPECT_GT(kept["moves"].get<int>(), 0);
    EXPECT_EQ(savedGame()->board, saved_bytes::solvedGrid());
}

TEST_F(SolverHelpOnXvfb, AKeyStopsTheTrayAndGivesTheBoardBack) {
    int gapX = 0, gapY = 0;
    writeSavedGame(walkedBoard(300, gapX, gapY), gapX, gapY, 0);
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(tablesWithin(60s));

    press("shift+h");
    std::this_thread::sleep_for(1500ms);
    press("q");
    // Had it gone on, some fifty glides would have made the picture whole by now.
    EXPECT_FALSE(wholeWithin(8s)) << "the key did not stop the tray";
    const nlohmann::json kept = companionAfterTheEnd();
    ASSERT_TRUE(kept.is_object());
    EXPECT_GT(kept["moves"].get<int>(), 3) << "the tray made no slides before the key";
    EXPECT_NE(savedGame()->board, saved_bytes::solvedGrid());
}

}  // namespace
