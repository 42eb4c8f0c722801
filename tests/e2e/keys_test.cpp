// Keys held longer than a press, on the real game in Xvfb: Enter leaned on
// through the turn, Escape held over the end of the fade-in, an arrow held
// while the keyboard goes to another window and comes back. What the game
// did shows in the saved game it writes and in when it ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <thread>

#include "tests/e2e/x_session.h"
#include "tests/puzzle/saved_game_bytes.h"

namespace {

using namespace e2e;
namespace fs = std::filesystem;
using saved_bytes::Fields;

const fs::path kGame = QUILLMERE_GAME;
const fs::path kRunData = QUILLMERE_RUN_DATA;

class HeldKeys : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.running()) << server_.failure();
        ASSERT_FALSE(folder_.path().empty());
        prepareGameFolder(folder_.path(), kRunData, settingsFile(0, 2, 1, 3));
    }

    void resumeFrom(const Fields& fields) {
        saved_bytes::writeFile(folder_.path() / "Quillmere.sav", saved_bytes::encode(fields));
    }
    void start() {
        game_ = std::make_unique<GameProcess>(kGame, folder_.path(), server_.name());
        ASSERT_TRUE(game_->started());
        window_ = server_.findWindow("Quillmere", 10s).value_or(0);
        ASSERT_NE(window_, 0u) << "no window; the game said:\n" << game_->errors();
    }
    void waitUntilFadedIn() const {
        ASSERT_TRUE(server_.waitUntilLit(window_)) << "the screen stayed black";
        std::this_thread::sleep_for(600ms);
    }
    void key(const char* action, const char* name) const {
        runTool({"xdotool", action, name}, server_.name());
    }
    // Ends the game the orderly way and reads what it saved.
    Fields closeAndReadSave() {
        game_->signal(SIGTERM);
        const auto ended = game_->waitForExit(6s);
        EXPECT_EQ(ended, std::optional<int>(0)) << game_->errors();
        const auto saved =
            saved_bytes::decode(saved_bytes::readFile(folder_.path() / "Quillmere.sav"));
        EXPECT_TRUE(saved.has_value()) << "no saved game";
        return saved.value_or(Fields{});
    }

    TempFolder folder_;
    XServer server_;
    std::unique_ptr<GameProcess> game_;
    XWindowId window_ = 0;
};

TEST_F(HeldKeys, EnterHeldThroughTheTurnGivesExactlyTheNextPicture) {
    resumeFrom(Fields{});  // the solved puzzle on picture 0: the sign shows
    start();
    waitUntilFadedIn();
    key("keydown", "Return");
    std::this_thread::sleep_for(2500ms);  // well past the half turn
    key("keyup", "Return");
    std::this_thread::sleep_for(2500ms);  // the turn ends at 3.6 s
    const Fields saved = closeAndReadSave();
    EXPECT_EQ(saved.shownPicture, 1) << "one Enter, one new puzzle";
    EXPECT_NE(saved.board, saved_bytes::solvedGrid()) << "the new puzzle is shuffled";
}

TEST_F(HeldKeys, EscapeHeldOverTheEndOfTheFadeInEndsTheGame) {
    start();
    // The game takes the keyboard just after its window shows.
    const auto giveUp = std::chrono::steady_clock::now() + 4s;
    while (server_.focusedWindow() != window_ && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(10ms);
    key("keydown", "Escape");
    // Let go just after the first lit frame (on a busy machine the game may
    // already have faded in and out by the time a screenshot shows it).
    const auto litBy = std::chrono::steady_clock::now() + 20s;
    while (!server_.waitUntilLit(window_, 100ms) && !game_->waitForExit(0ms) &&
           std::chrono::steady_clock::now() < litBy) {
    }
    key("keyup", "Escape");
    // The fade-in ends within 0.4 s, the exit fade follows and takes 0.4 s more.
    const auto ended = game_->waitForExit(4s);
    ASSERT_TRUE(ended.has_value()) << "the Escape was lost: the game plays on";
    EXPECT_EQ(*ended, 0) << game_->errors();
}

TEST_F(HeldKeys, AnArrowHeldWhileTheFocusLeavesAndComesBackMovesOneTile) {
    // The gap at (2, 1): Right can move a tile twice in a row.
    Fields fields;
    std::swap(fields.board[3][3], fields.board[2][1]);
    fields.blankX = 2;
    fields.blankY = 1;
    resumeFrom(fields);
    start();
    waitUntilFadedIn();
    key("keydown", "Right");
    std::this_thread::sleep_for(400ms);  // the first tile slides and lands
    server_.focus(0);                    // the keyboard goes nowhere, then back
    std::this_thread::sleep_for(400ms);
    server_.focus(window_);
    std::this_thread::sleep_for(600ms);
    key("keyup", "Right");
    std::this_thread::sleep_for(200ms);
    const Fields saved = closeAndReadSave();
    EXPECT_EQ(saved.blankX, 1) << "the held arrow counted as a second press";
    EXPECT_EQ(saved.blankY, 1);
}

}  // namespace
