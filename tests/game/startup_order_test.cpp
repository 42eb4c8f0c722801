// The game's start-up, main loop and shutdown order, on the platform with no
// display (platform_null): every platform call is journalled, and at each
// one the test looks at what the earlier steps must already have done.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "game/driver.h"
#include "game/player_folder.h"
#include "platform/platform_null.h"
#include "puzzle/game_state.h"
#include "puzzle/shared_state.h"
#include "puzzle/sound.h"
#include "tests/puzzle/puzzle_fixture.h"

namespace {

using namespace std::chrono_literals;
using platform::Message;
using platform::MessageType;
namespace null = platform::null;

// Runs the whole game through runGame on the platform without a display and checks in which order
// things happen. A test writes ZEK.cfg, sets the platform's answers and installs an observer,
// which is called at the platform calls as they are journalled. The observer looks at the game
// state at that moment and queues the Close or Quit message that ends the main loop; without one
// runGame would not return. Afterwards the journal is compared by position. Journal, queue and
// game state are shared by the whole process, so the fixture resets the platform before and after
// a test.
class StartUpOrder : public testing::Test {
protected:
    void SetUp() override {
        null::reset();
        char pattern[] = "/tmp/quillmere-order-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
        // runGame is started in this folder, so its relative paths lead here. The one picture
        // below is what the first test expects pictureCount to find.
        std::filesystem::create_directory("data");
        std::ofstream("data/Game00.bmp") << "BM";
        // The build's models, so that the start-up reports nothing missing.
        const std::filesystem::path runData = QUILLMERE_RUN_DATA;
        if (std::filesystem::exists(runData)) {
            for (const auto& entry : std::filesystem::directory_iterator(runData)) {
                const auto name = entry.path().filename();
                // Only models are linked; pictures from the build's data would raise the count
                // above 1. The links lie in data/, where a relative target would be resolved, so
                // QUILLMERE_RUN_DATA has to be an absolute path.
                if (name.extension() == ".ms3d")
                    std::filesystem::create_symlink(entry.path(), "data" / name);
            }
        }
    }
    void TearDown() override {
        null::reset();
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(folder_);
    }

    static void writeSettings(std::initializer_list<char> bytes) {
        // Built from the list so that its length is kept; a C string would end at the first zero
        // byte, and most settings contain several.
        const std::string text(bytes);
        std::ofstream("ZEK.cfg", std::ios::binary) << text;
    }

    // Position of the first journal entry starting with `call`, or -1.
    static long find(const std::string& call) {
        const auto& journal = null::journal();
        const auto at = std::find_if(journal.begin(), journal.end(), [&](const std::string& entry) {
            // With a start position of 0 rfind can match only at the beginning, so this is a
            // prefix test: "openWindow" finds a window of whatever size.
            return entry.rfind(call, 0) == 0;
        });
        return at == journal.end() ? -1 : at - journal.begin();
    }

    // A board that is set up has 16 cells: one gap, stored as -1, and fifteen tiles with numbers
    // from 0 to 15. It reads gameState without locking, so the caller must hold gameMutex.
    static bool boardIsSetUp() {
        int gaps = 0;
        int tiles = 0;
        for (auto& column : gameState.board) {
            for (std::int16_t cell : column) {
                gaps += cell == -1 ? 1 : 0;
                tiles += cell >= 0 && cell < 16 ? 1 : 0;
            }
        }
        return gaps == 1 && tiles == 15;
    }

    std::filesystem::path folder_;
    std::filesystem::path previous_;
};

TEST_F(StartUpOrder, EachStepFindsWhatTheEarlierStepsLeft) {
    writeSettings({0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0});  // sound off, 640 x 480, 32 bits, 60 Hz
    int presents = 0;
    float swayAtFirstFrame = 0;
    null::setObserver([&](const std::string& call) {
        // The tick changes gameState while frames are drawn, so the observer reads it under the
        // mutex. It is a unique_lock because two branches below have to let go of it early.
        std::unique_lock lock(gameMutex);
        if (call.rfind("setPointerPosition", 0) == 0) {
            // The call is already in the journal when the observer hears of it, so 1 means this
            // call and none before it.
            EXPECT_EQ(null::journal().size(), 1u) << "the pointer is placed before anything else";
            EXPECT_EQ(gameState.pictureCount, 0) << "before the pictures are scanned";
        } else if (call.rfind("openWindow", 0) == 0) {
            EXPECT_EQ(gameState.pictureCount, 1) << "pictures scanned";
            EXPECT_FLOAT_EQ(gameState.fadeAlpha, 1.0f)
                << "tick state set: the first frames are black";
            EXPECT_TRUE(boardIsSetUp()) << "the puzzle exists before the display";
            EXPECT_FALSE(soundEnabled) << "the settings were read first";
            // The counterpart to the 4 at the first frame: the tick starts after the window has
            // opened and before anything is drawn.
            EXPECT_EQ(gameState.tickStep, 0) << "the tick has not started";
        } else if (call == "present") {
            if (++presents == 1) {
                EXPECT_EQ(gameState.tickStep, 4);
                swayAtFirstFrame = gameState.swayAngleX;
            }
            // A hundred frames give the tick time to move the sway away from the value noted at
            // the first one.
            if (presents == 100) {
                EXPECT_NE(gameState.swayAngleX, swayAtFirstFrame)
                    << "the tick runs while frames are drawn";
                lock.unlock();
                null::queueMessage(Message{MessageType::Close, 0, false, 0, 0});
            }
        } else if (call == "closeWindow") {
            const float sway = gameState.swayAngleX;
            lock.unlock();
            // The mutex is free during the pause, so a tick that still ran could take it and
            // change the sway. Sleeping with the lock held would make this check pass for any
            // game.
            std::this_thread::sleep_for(30ms);
            lock.lock();
            EXPECT_EQ(gameState.swayAngleX, sway) << "the tick stopped before the display closes";
        }
    });

    EXPECT_EQ(runGame(), 0);

    // The same 320 240 is expected in RefusedWindow, where the file asks for 1600x1200, so the
    // position does not come from the settings.
    EXPECT_EQ(find("setPointerPosition 320 240"), 0);
    EXPECT_EQ(find("runAndWait"), -1) << "the settings file was there";
    // Position 1 leaves no room for a call between placing the pointer and opening the window.
    EXPECT_EQ(find("openWindow Quillmere 640x480x32@60"), 1);
    const auto& journal = null::journal();
    // The negative indices below count back from the end and need at least four entries to stay
    // inside the journal.
    ASSERT_GE(journal.size(), 4u);
    // Close does not end the loop by itself: it posts a quit, the loop takes that Quit from the
    // queue, and only then is the window closed.
    EXPECT_EQ(journal.end()[-4], "peek Close 0");
    EXPECT_EQ(journal.end()[-3], "postQuit 0");
    EXPECT_EQ(journal.end()[-2], "peek Quit 0");
    EXPECT_EQ(journal.end()[-1], "closeWindow") << "nothing after the display closes";
}

TEST_F(StartUpOrder, PendingMessagesAreAllHandledBeforeTheNextFrame) {
    writeSettings({0, 2, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0});
    // Queued before the game starts, so the three keys are waiting when the loop first looks.
    for (std::uint32_t key : {37u, 38u, 39u})
        null::queueMessage(Message{MessageType::KeyDown, key, false, 0, 0});
    int presents = 0;
    null::setObserver([&](const std::string& call) {
        if (call == "present" && ++presents == 20) {
            // Both are queued during one frame, so the KeyUp and the Quit behind it must be taken
            // without another frame between them.
            null::queueMessage(Message{MessageType::KeyUp, 37, false, 0, 0});
            null::queueMessage(Message{MessageType::Quit, 9, false, 0, 0});
        }
    });
    EXPECT_EQ(runGame(), 9) << "the exit code is the Quit message's";
    const long firstPeek = find("peek KeyDown 37");
    // find gives -1 for no match, which as a std::size_t would be a huge index, so the test stops
    // here first.
    ASSERT_GE(firstPeek, 0);
    const auto& journal = null::journal();
    EXPECT_EQ(journal[static_cast<std::size_t>(firstPeek) + 1], "peek KeyDown 38");
    EXPECT_EQ(journal[static_cast<std::size_t>(firstPeek) + 2], "peek KeyDown 39");
    // The first frame comes only after the third key; a loop that took one message per frame would
    // show "present" right after KeyDown 37.
    EXPECT_EQ(journal[static_cast<std::size_t>(firstPeek) + 3], "present");
    const long keyUp = find("peek KeyUp 37");
    ASSERT_GE(keyUp, 0);
    EXPECT_EQ(journal[static_cast<std::size_t>(keyUp) + 1], "peek Quit 9");
}

// Without a settings file the settings program runs first, whatever becomes of it.
struct ConfigCase {
    const char* name;
    // What the platform reports for the settings program. None is really run, so no ZEK.cfg
    // appears in any of these cases.
    platform::RunResult result;
    int exitCode;
    const char* message;  // nullptr: none
    bool windowOpens;
};

void PrintTo(const ConfigCase& c, std::ostream* out) { *out << c.name; }

class SettingsProgramOrder : public StartUpOrder, public testing::WithParamInterface<ConfigCase> {};

TEST_P(SettingsProgramOrder, RunsBeforeTheWindow) {
    const ConfigCase& c = GetParam();
    null::setRunResult(c.result);
    null::setObserver([](const std::string& call) {
        // Ends the game at its first frame; in the cases where no window opens it has nothing to
        // do.
        if (call == "present") null::queueMessage(Message{MessageType::Close, 0, false, 0, 0});
    });
    EXPECT_EQ(runGame(), c.exitCode);
    // The settings program beside the game program, never one in the working folder.
    const std::string beside = (gameProgram().parent_path() / "config").string();
    const long run = find("runAndWait " + beside);
    // Directly after the pointer is placed at position 0, so the program runs before a window is
    // tried.
    ASSERT_EQ(run, 1);
    if (c.message != nullptr) {
        // The box has to be the very next call after the run, before a window opens or the game
        // ends.
        EXPECT_EQ(find(std::string("showMessage ") + c.message), run + 1);
    }
    if (c.windowOpens) {
        // A missing window gives -1, which is not greater than run either, so this one check
        // covers both existence and order.
        EXPECT_GT(find("openWindow Quillmere 1024x768x32@75"), run)
            << "the defaults, as no file was written";
        EXPECT_TRUE(soundEnabled);
    } else {
        EXPECT_EQ(find("openWindow"), -1);
        EXPECT_EQ(find("present"), -1);
        std::lock_guard lock(gameMutex);
        EXPECT_EQ(gameState.tickStep, 0) << "the tick never started";
    }
}

// A program that cannot be started is reported and the game goes on with the defaults; one that
// cannot be waited for ends it with exit code 1. An interrupted one also ends it, but with 0 and
// no box.
INSTANTIATE_TEST_SUITE_P(
    Driver, SettingsProgramOrder,
    testing::Values(ConfigCase{"Finished", platform::RunResult::Finished, 0, nullptr, true},
                    ConfigCase{"CouldNotStart", platform::RunResult::CouldNotStart, 0,
                               "WAIT FOR CONFIG ERROR: Error executing config program", true},
                    ConfigCase{"WaitFailed", platform::RunResult::WaitFailed, 1,
                               "WAIT FOR CONFIG ERROR: Error waiting for program to start", false},
                    // A quit signal ended the settings program: an orderly end, in silence.
                    ConfigCase{"Interrupted", platform::RunResult::Interrupted, 0, nullptr, false}),
    [](const testing::TestParamInfo<ConfigCase>& info) { return std::string(info.param.name); });

// A refused mode: the box, then the settings program, then one more try
// with what the player chose there. Cancel (the file as it was) or a second
// refusal ends the game before the tick with exit code 1.
// Stands in the tables for the start of the settings program beside the game.
constexpr const char* kRunSettingsProgram = "runAndWait (the settings program beside the game)";

struct RefusalCase {
    const char* name;
    std::string chosen;  // what the settings program leaves in ZEK.cfg; empty: nothing changed
    // The platform's answer to the second attempt; the first is refused in all cases.
    bool secondOpens;
    int exitCode;
    std::vector<std::string> calls;  // the journal up to the end or the first frame
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class RefusedWindow : public StartUpOrder, public testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusedWindow, TheSettingsProgramThenOneMoreTry) {
    const RefusalCase& c = GetParam();
    AudioLog audio;
    // The recorder writes to the local log, so resetSound is called below while that log still
    // exists.
    installAudioOutput(std::make_unique<RecordingAudio>(audio));
    // Sound on for the mode refused; each choice made after it has sound off,
    // or no window opens.
    writeSettings({1, 5, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0});
    // Holds for the first attempt only. The observer replaces it when the settings program is
    // called, which is before the second attempt.
    null::setOpenWindowResult(false);
    null::setObserver([&](const std::string& call) {
        // Here the observer plays the settings program: it rewrites ZEK.cfg as the player would,
        // or leaves it alone for Cancel, before the game reads the file again.
        if (call.rfind("runAndWait", 0) == 0) {
            if (!c.chosen.empty()) std::ofstream("ZEK.cfg", std::ios::binary) << c.chosen;
            null::setOpenWindowResult(c.secondOpens);
        }
        if (call == "present") null::queueMessage(Message{MessageType::Close, 0, false, 0, 0});
    });
    EXPECT_EQ(runGame(), c.exitCode);
    const auto& journal = null::journal();
    // Cut to the length of the expected list, as a game that opens goes on after its first frame.
    // The minimum keeps a shorter journal from being read past its end; the comparison then fails
    // by length.
    const std::vector<std::string> calls(
        journal.begin(), journal.begin() + std::min(journal.size(), c.calls.size()));
    // The settings program beside the game program, never one in the working folder.
    std::vector<std::string> expected = c.calls;
    for (std::string& call : expected) {
        // The path depends on where the test program stands, so it is filled in now and not in the
        // table.
        if (call == kRunSettingsProgram)
            call = "runAndWait " + (gameProgram().parent_path() / "config").string();
    }
    EXPECT_EQ(calls, expected);
    // The sound starts with the settings the window opened with, never with
    // those of a mode the display refused.
    EXPECT_TRUE(audio.calls.empty())
        << audio.calls.size() << " calls, the first " << audio.calls.front().what;
    resetSound();
    if (c.exitCode != 0) {
        // The cut above would hide further calls, so for a game that ends with an error the full
        // length is compared as well.
        EXPECT_EQ(journal.size(), c.calls.size()) << "nothing after the last message";
        std::lock_guard lock(gameMutex);
        EXPECT_EQ(gameState.tickStep, 0);
    }
}

// The first and the second refusal show this same box; what follows it tells them apart.
const std::string kRefusedBox =
    "showMessage SHUTDOWN ERROR: AHH... It blew up creating the window!";

// The chosen files start with a zero byte, so each string is given its length of 13; without it
// the string would be empty and mean Cancel. The second case holds resolution 2, depth 1 and
// refresh 7, hence 1024x768x32@0. Resolution 6 is journalled as "desktop" in place of a size.
// After Cancel no second openWindow follows, since the refused mode is still the one in the file.
INSTANTIATE_TEST_SUITE_P(
    StartUpOrder, RefusedWindow,
    testing::Values(
        RefusalCase{"CancelEndsIt",
                    "",
                    false,
                    1,
                    {"setPointerPosition 320 240", "openWindow Quillmere 1600x1200x32@75",
                     kRefusedBox, kRunSettingsProgram}},
        RefusalCase{
            "ANewChoicePlays",
            std::string("\0\2\0\0\0\1\0\0\0\7\0\0\0", 13),
            true,
            0,
            {"setPointerPosition 320 240", "openWindow Quillmere 1600x1200x32@75", kRefusedBox,
             kRunSettingsProgram, "openWindow Quillmere 1024x768x32@0", "present"}},
        RefusalCase{
            "TheDesktopChosenPlays",
            std::string("\0\6\0\0\0\1\0\0\0\3\0\0\0", 13),
            true,
            0,
            {"setPointerPosition 320 240", "openWindow Quillmere 1600x1200x32@75", kRefusedBox,
             kRunSettingsProgram, "openWindow Quillmere desktopx32@75", "present"}},
        RefusalCase{
            "ASecondRefusalEndsIt",
            std::string("\0\4\0\0\0\1\0\0\0\3\0\0\0", 13),
            false,
            1,
            {"setPointerPosition 320 240", "openWindow Quillmere 1600x1200x32@75", kRefusedBox,
             kRunSettingsProgram, "openWindow Quillmere 1280x1024x32@75", kRefusedBox}}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

}  // namespace
