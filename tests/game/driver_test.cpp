// The whole game in this process, on a real offscreen GL context: start-up,
// the tick thread against the render loop, and how each way of ending it
// sets the exit code. A helper thread plays the player through SDL's own
// (thread-safe) event queue. Also run under ThreadSanitizer.
#include "game/driver.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "puzzle/game_state.h"
#include "puzzle/shared_state.h"
#include "tests/game/game_folder.h"
#include "tests/game/offscreen_environment.h"
#include "tests/puzzle/saved_game_bytes.h"

namespace {

using namespace std::chrono_literals;

class Driver : public testing::Test {
protected:
    void SetUp() override { gameFolder_.enter(QUILLMERE_RUN_DATA); }
    void TearDown() override {
        if (player_.joinable()) player_.join();
        gameFolder_.leave();
    }

    // Once the tick runs, and `delay` later, pushes `events` one after
    // another, as a player would.
    void play(std::chrono::milliseconds delay, std::vector<SDL_Event> events) {
        // SDL's event queue exists before the player's thread starts.
        keepGlLoaded();
        player_ = std::thread([delay, events]() mutable {
            for (;;) {
                {
                    std::lock_guard lock(gameMutex);
                    if (gameState.tickStep != 0) break;  // set just before the tick starts
                }
                std::this_thread::sleep_for(5ms);
            }
            std::this_thread::sleep_for(delay);
            for (SDL_Event& event : events) {
                SDL_PushEvent(&event);
                std::this_thread::sleep_for(20ms);
            }
        });
    }

    static SDL_Event key(Uint32 type, SDL_Keycode sym) {
        SDL_Event event{};
        event.type = type;
        event.key.keysym.sym = sym;
        return event;
    }

    GameFolder gameFolder_;
    std::thread player_;
};

TEST_F(Driver, CloseEndsItAtOnceWithExitCodeZero) {
    play(100ms, {key(SDL_KEYDOWN, SDLK_RIGHT), key(SDL_KEYUP, SDLK_RIGHT), SDL_Event{SDL_QUIT}});
    EXPECT_EQ(runGame(), 0);
    EXPECT_EQ(endGame.load(), 1);
    EXPECT_FALSE(SDL_GL_GetCurrentContext()) << "the display is closed";
}

TEST_F(Driver, AnArrowKeySlidesATile) {
    // A key travels from SDL's queue through the key table to the tick's move.
    keepGlLoaded();
    std::int16_t gapBefore[2] = {-1, -1};
    std::int16_t gapAfter[2] = {-1, -1};
    player_ = std::thread([&] {
        SDL_Keycode arrow = SDLK_UNKNOWN;
        while (arrow == SDLK_UNKNOWN) {
            std::this_thread::sleep_for(5ms);
            std::lock_guard lock(gameMutex);
            if (gameState.tickStep == 0) continue;
            gapBefore[0] = gameState.blankX;
            gapBefore[1] = gameState.blankY;
            // Right moves the tile left of the gap; at the left edge Left moves the one right of
            // it.
            arrow = gameState.blankX > 0 ? SDLK_RIGHT : SDLK_LEFT;
        }
        SDL_Event down = key(SDL_KEYDOWN, arrow);
        SDL_Event up = key(SDL_KEYUP, arrow);
        SDL_PushEvent(&down);
        // Held until the tick has seen it (a busy machine may take a while to
        // draw a frame, and a key that goes up before a tick looks at the key
        // table is never seen), then for longer than a slide.
        const auto giveUp = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(5ms);
            std::lock_guard lock(gameMutex);
            if (gameState.blankX != gapBefore[0] || gameState.blankY != gapBefore[1]) break;
        }
        std::this_thread::sleep_for(150ms);
        SDL_PushEvent(&up);
        std::this_thread::sleep_for(50ms);
        {
            std::lock_guard lock(gameMutex);
            gapAfter[0] = gameState.blankX;
            gapAfter[1] = gameState.blankY;
        }
        SDL_Event quit{SDL_QUIT};
        SDL_PushEvent(&quit);
    });
    EXPECT_EQ(runGame(), 0);
    player_.join();
    EXPECT_EQ(gapAfter[1], gapBefore[1]);
    EXPECT_EQ(std::abs(gapAfter[0] - gapBefore[0]), 1) << "the gap moved one column";
}

TEST_F(Driver, EscapeEndsItAfterTheFadeWithExitCodeZero) {
    // The tick fades to black and ends the loop: a normal quit, although the
    // last message taken was Escape's key-down.
    play(400ms, {key(SDL_KEYDOWN, SDLK_ESCAPE)});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(runGame(), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 400ms + 300ms) << "ended before the fade";
    std::lock_guard lock(gameMutex);
    EXPECT_GE(gameState.fadeAlpha, 1.0f) << "the screen is black at the end";
}

TEST_F(Driver, NoWindowEndsItWithExitCodeOneAndWritesNothing) {
    // SDL's dummy video driver offers no GL: the window cannot be made.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // A saved game the start resumes; the end that never came must not rewrite it.
    saved_bytes::Fields earlier;
    earlier.shownPicture = 7;
    const auto earlierBytes = saved_bytes::encode(earlier);
    saved_bytes::writeFile("Quillmere.sav", earlierBytes);
    testing::internal::CaptureStderr();
    EXPECT_EQ(runGame(), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "SHUTDOWN ERROR: AHH... It blew up creating the window!"),
              std::string::npos);
    EXPECT_EQ(saved_bytes::readFile("Quillmere.sav"), earlierBytes);
}

TEST_F(Driver, NoPictureEndsItBeforeAnyWindow) {
    std::filesystem::remove_all("data");
    std::filesystem::create_directory("data");
    testing::internal::CaptureStderr();
    EXPECT_EQ(runGame(), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "No pictures found: data/Game00.bmp is missing."),
              std::string::npos);
    EXPECT_FALSE(SDL_GL_GetCurrentContext());
}

}  // namespace
