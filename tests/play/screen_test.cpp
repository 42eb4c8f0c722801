// What the screen shows over the scene, drawn in a real GL context (Mesa,
// through SDL's offscreen driver) with the game's models and coded pictures,
// and read back: text lands where it is placed, a string's texture is made
// once, the whole picture shows its sixteenth tile. Built a second time with
// QUILLMERE_WITHOUT_FONT, where fontconfig is given no fonts at all: then the
// frame is the same pixel for pixel as with the overlay off.
#include <GL/gl.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "game/display.h"
#include "platform/text.h"
#include "puzzle/assets.h"
#include "puzzle/scene.h"
#include "play/screen_overlay.h"
#include "play/screen_tick.h"
#include "play/text_pass.h"
#include "tests/play/play_fixture.h"
#include "tests/game/offscreen_environment.h"
#include "tests/model/gl_context.h"
#include "tests/puzzle/game_folder.h"
#include "tests/puzzle/scene_window.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// RGB pixels, top row first, as the screen shows them.
struct Frame {
    std::vector<std::array<int, 3>> pixels;
    const std::array<int, 3>& at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * kWidth + x];
    }
    bool lit(int x, int y) const {
        const auto& p = at(x, y);
        return std::max({p[0], p[1], p[2]}) > 40;
    }
};

Frame readFrame() {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kWidth) * kHeight * 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    Frame frame;
    frame.pixels.resize(static_cast<std::size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const std::uint8_t* p =
                &rgba[(static_cast<std::size_t>(kHeight - 1 - y) * kWidth + x) * 4];
            frame.pixels[static_cast<std::size_t>(y) * kWidth + x] = {p[0], p[1], p[2]};
        }
    }
    return frame;
}

class ScreenTest : public PlayTest {
protected:
    void SetUp() override {
#ifdef QUILLMERE_WITHOUT_FONT
        // A fontconfig that knows no font folder: the system has no font to give.
        const std::filesystem::path config = folder_.path() / "no-fonts.conf";
        std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
        setenv("FONTCONFIG_FILE", config.c_str(), 1);
#endif
        PlayTest::SetUp();
        keepGlLoaded();
        ASSERT_FALSE(folder_.path().empty());
        if (!folder_.copyModels(QUILLMERE_RUN_DATA))
            GTEST_SKIP() << "the build made no models in " << QUILLMERE_RUN_DATA;
        ASSERT_TRUE(testing_game::openCodedScene(folder_, kWidth, kHeight));
        setScreenOverlayShown(true);
    }
    void TearDown() override {
        closeDisplay();
        PlayTest::TearDown();
    }

    // A solved board with everything the overlay can show on it.
    static void showEverything() {
        resetBoard();
        GameState& s = gameState;
        s.solved = 1;
        playState.wholeTicks = kSixteenthTileSettleTicks;
        playState.moveCount = 123;
        playState.playTicks = 61 * kTicksPerSecond;
        playState.helpShown = 1;
        playState.hintTicks = kHintTicks;
    }

    static Frame drawScene() {
        renderScene();
        return readFrame();
    }

    testing_game::GameFolder folder_;
};

#ifndef QUILLMERE_WITHOUT_FONT

// The box of lit pixels, left, top, right, bottom; nothing when none is lit.
std::optional<std::array<int, 4>> litBox(const Frame& frame) {
    std::optional<std::array<int, 4>> box;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (!frame.lit(x, y)) continue;
            if (!box) box = std::array<int, 4>{x, y, x, y};
            auto& b = *box;
            b = {std::min(b[0], x), std::min(b[1], y), std::max(b[2], x), std::max(b[3], y)};
        }
    }
    return box;
}

TEST_F(ScreenTest, AStringLandsWhereItIsPlaced) {
    ASSERT_TRUE(platform::textAvailable());
    struct Case {
        TextAlign align;
        int x;
    };
    for (const Case& c :
         {Case{TextAlign::Left, 100}, Case{TextAlign::Centre, 320}, Case{TextAlign::Right, 600}}) {
        SCOPED_TRACE(c.x);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const TextExtent window = beginScreenPass();
        EXPECT_EQ(window.width, kWidth);
        EXPECT_EQ(window.height, kHeight);
        const TextExtent text = placeText("probe", "Quillmere 15", 32);
        drawText("probe", "Quillmere 15", 32, c.x, 200, c.align);
        endScreenPass();
        const auto box = litBox(readFrame());
        ASSERT_TRUE(box.has_value()) << "nothing drawn";
        const int left = c.align == TextAlign::Left     ? c.x
                         : c.align == TextAlign::Centre ? c.x - text.width / 2
                                                        : c.x - text.width;
        // Inside the string's own rectangle, and filling most of its width.
        EXPECT_GE((*box)[0], left);
        EXPECT_LE((*box)[2], left + text.width);
        EXPECT_GE((*box)[1], 200);
        EXPECT_LE((*box)[3], 200 + text.height);
        EXPECT_GT((*box)[2] - (*box)[0], text.width * 3 / 4);
        GLint depth = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
        EXPECT_EQ(depth, 1);
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING)) << "the pass must give back the scene's switches";
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    }
}

TEST_F(ScreenTest, AStringIsUploadedOnlyWhenItsTextChanges) {
    showEverything();
    gameState.solved = 0;  // the clock runs
    // The atlas grows to hold the help card in the first frames; the strings
    // drawn before it grew are made again in the next.
    long first = -1;
    for (int frame = 0; frame < 5 && textUploads() != first; ++frame) {
        first = textUploads();
        drawScene();
    }
    first = textUploads();
    drawScene();
    drawScene();
    EXPECT_EQ(textUploads(), first) << "frames with the same text upload nothing";
    {
        std::lock_guard lock(gameMutex);
        playState.playTicks += kTicksPerSecond;  // the clock's next second
    }
    drawScene();
    EXPECT_EQ(textUploads(), first + 1) << "only the clock is made again";
}

TEST_F(ScreenTest, TheCornerShowsMovesAndTimeAndTheSolvedBoardItsPrompt) {
    setScreenOverlayShown(false);
    const Frame bare = drawScene();
    setScreenOverlayShown(true);
    showEverything();
    playState.helpShown = 0;
    const Frame shown = drawScene();
    // Lit pixels in the top-left corner and along the bottom edge, where the
    // scene alone has none.
    auto litIn = [](const Frame& frame, int left, int top, int right, int bottom) {
        int count = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) count += frame.lit(x, y) ? 1 : 0;
        }
        return count;
    };
    EXPECT_EQ(litIn(bare, 0, 0, 100, 40), 0);
    EXPECT_GT(litIn(shown, 0, 0, 100, 40), 50) << "no moves or time in the corner";
    EXPECT_EQ(litIn(bare, 100, 445, 540, 480), 0);
    EXPECT_GT(litIn(shown, 100, 445, 540, 480), 200) << "no prompt under the tray";
}

// The box of pixels that differ between two frames, left, top, right, bottom.
std::optional<std::array<int, 4>> changedBox(const Frame& before, const Frame& after) {
    std::optional<std::array<int, 4>> box;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (before.at(x, y) == after.at(x, y)) continue;
            if (!box) box = std::array<int, 4>{x, y, x, y};
            auto& b = *box;
            b = {std::min(b[0], x), std::min(b[1], y), std::max(b[2], x), std::max(b[3], y)};
        }
    }
    return box;
}

// N's question names the board sizes too, and still fits a 4:3 window's
// width with room to spare on either side.
TEST_F(ScreenTest, NsQuestionWithTheBoardSizesFitsTheWindow) {
    resetBoard();
    const Frame bare = drawScene();
    playState.nextPictureAskTicks = 100;
    const Frame asked = drawScene();
    playState.nextPictureAskTicks = 0;
    const auto box = changedBox(bare, asked);
    ASSERT_TRUE(box.has_value()) << "no question shown";
    EXPECT_GT((*box)[1], kHeight * 3 / 4) << "not along the bottom edge";
    EXPECT_GT((*box)[0], kWidth / 40) << "cut at the left edge";
    EXPECT_LT((*box)[2], kWidth - kWidth / 40) << "cut at the right edge";
}

TEST_F(ScreenTest, ThePictureOnSpaceIsAThirdOfTheHeightClearOfTheEdgesAndTheText) {
    // Every text there is at once: the corner, the hint, the solved puzzle's
    // lines along the top and its prompt along the bottom.
    showEverything();
    playState.helpShown = 0;
    setScreenOverlayShown(false);
    const Frame bare = drawScene();
    setScreenOverlayShown(true);
    const Frame text = drawScene();
    inputState.keys[VK_SPACE] = 1;
    const Frame picture = drawScene();
    inputState.keys[VK_SPACE] = 0;

    const auto box = changedBox(text, picture);
    ASSERT_TRUE(box.has_value()) << "no picture while Space is held";
    const auto [left, top, right, bottom] = *box;
    EXPECT_NEAR(bottom - top + 1, kHeight / 3, 2) << "a third of the window's height";
    EXPECT_NEAR(right - left, bottom - top, 2) << "square, as the picture is";
    const int margin = kHeight / 40;
    EXPECT_GE(left, margin);
    EXPECT_GE(top, margin);
    EXPECT_LE(right, kWidth - 1 - margin) << "clear of the right edge";
    EXPECT_LE(bottom, kHeight - 1 - margin);
    int textUnderPicture = 0;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) textUnderPicture += bare.at(x, y) != text.at(x, y);
    }
    EXPECT_EQ(textUnderPicture, 0) << "the picture covers text";
}

// The coded tile the frame just drawn shows in cell (x, y), read from the screen.
std::optional<int> tileInCell(int x, int y) {
    return testing_game::codedTileAt(
        [](double bx, double by) {
            const auto [wx, wy] = testing_gl::windowPointSeenByTheGame(
                bx - 6.0 + gameState.trayOffsetX, by + 6.0 + gameState.trayOffsetY, 0.5);
            std::uint8_t rgba[4] = {};
            glReadPixels(static_cast<int>(wx + 0.5), static_cast<int>(wy + 0.5), 1, 1, GL_RGBA,
                         GL_UNSIGNED_BYTE, rgba);
            return std::array<int, 3>{rgba[0], rgba[1], rgba[2]};
        },
        4.0 * x, -4.0 * y, 0);
}

TEST_F(ScreenTest, TheWholePictureShowsItsSixteenthTileInTheGap) {
    showEverything();
    playState.helpShown = 0;
    renderScene();
    EXPECT_EQ(tileInCell(3, 3), 15);
    EXPECT_EQ(tileInCell(2, 3), 14);

    // Moved out of the whole picture, the gap is empty again.
    gameState.solved = 0;
    playState.wholeTicks = 0;
    renderScene();
    EXPECT_EQ(tileInCell(3, 3), std::nullopt);
}

#else

TEST_F(ScreenTest, WithoutAFontTheGamePlaysOnAndNothingElseChanges) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(platform::textAvailable());
    EXPECT_FALSE(platform::textAvailable());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;

    showEverything();
    const Frame withOverlay = drawScene();
    setScreenOverlayShown(false);
    const Frame without = drawScene();
    EXPECT_TRUE(withOverlay.pixels == without.pixels);
    EXPECT_EQ(textUploads(), 0);
}

#endif

}  // namespace
