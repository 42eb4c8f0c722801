// A real display mode switch: Xorg with the dummy video driver, offering
// modes from 640x480 to 1600x1200 on a 1024x768 desktop. The game must switch
// to the mode its settings ask for while it runs and put the desktop's mode
// back when it ends. On a 1920x1080 desktop, where 1600x1200 does not fit:
// the desktop's own size, F11 and a window, and a refused mode chosen again
// in the real settings program. Each case runs its own server, killed in
// teardown, so the desktop mode never outlives a test.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "tests/e2e/game_fixture.h"

namespace {

using namespace e2e;

const std::filesystem::path kConfig = QUILLMERE_CONFIG;

// An Xorg configuration for the dummy driver: no input devices, the screen's
// modes (the first is the desktop's), and what the monitor section adds.
std::string dummyXorgConfig(const std::string& modes, const std::string& virtualSize,
                            const std::string& monitorLines = "") {
    return R"(Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "AutoEnableDevices" "false"
    Option "DontVTSwitch" "true"
EndSection
Section "Device"
    Identifier "card"
    Driver "dummy"
    VideoRam 64000
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0-1000.0
    VertRefresh 5.0-200.0
)" + monitorLines +
           R"(EndSection
Section "Screen"
    Identifier "screen"
    Device "card"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Modes )" +
           modes + R"(
        Virtual )" +
           virtualSize + R"(
    EndSubSection
EndSection
)";
}

const std::string kDummyConfig = dummyXorgConfig(
    R"("1024x768" "640x480" "800x600" "1152x864" "1280x1024" "1600x1200")", "1600 1200");

// A wide screen: its desktop is 1920x1080, the first mode; 1600x1200 is not
// offered, so the display refuses it.
const std::string kWideConfig = dummyXorgConfig(
    R"("1920x1080" "640x480" "800x600" "1024x768" "1280x1024")", "1920 1080",
    "    Modeline \"1920x1080\" 148.50 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync\n");

// The screen's current size as xrandr reports it.
std::pair<int, int> currentMode(const XServer& server) {
    const std::string report = runTool({"xrandr", "--current"}, server.name());
    std::smatch match;
    if (!std::regex_search(report, match, std::regex(R"(current (\d+) x (\d+))"))) return {0, 0};
    return {std::stoi(match[1]), std::stoi(match[2])};
}

struct ModeCase {
    const char* name;
    int resolutionIndex, refreshIndex;
    int width, height;
};

void PrintTo(const ModeCase& c, std::ostream* out) { *out << c.name; }

// Each case starts its own Xorg, 1024 x 768 on the desktop (or what
// xorgConfig gives).
class DummyXorg : public GameFixture {
protected:
    virtual const std::string& xorgConfig() const { return kDummyConfig; }

    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "Xorg with the dummy driver needs root here";
        ASSERT_FALSE(folder().empty());
        const auto config = folder() / "xorg.conf";
        std::ofstream(config) << xorgConfig();
        if (!startServer({"Xorg", "-config", config.string(), "-displayfd", "{fd}", "-noreset",
                          "-nolisten", "tcp", "-logfile", (folder() / "xorg.log").string(),
                          "-keeptty", "-novtswitch", "-sharevts"}))
            GTEST_SKIP() << "Xorg with the dummy driver cannot start here: " << server().failure();
    }
};

class ModeSwitch : public DummyXorg, public testing::WithParamInterface<ModeCase> {};

TEST_P(ModeSwitch, SwitchesWhileRunningAndPutsTheDesktopBack) {
    const ModeCase& c = GetParam();
    ASSERT_EQ(currentMode(server()), (std::pair{1024, 768})) << "the desktop mode before the game";

    prepareFolder(settingsFile(0, c.resolutionIndex, 1, c.refreshIndex), folder() / "game");
    ASSERT_NO_FATAL_FAILURE(startGame());
    const XWindowId window = waitForWindow();
    ASSERT_NE(window, 0u);

    EXPECT_EQ(currentMode(server()), (std::pair{c.width, c.height}));
    EXPECT_EQ(server().windowSize(window), (std::pair{c.width, c.height}));

    expectEnd(0, Close::WindowManager);
    EXPECT_EQ(currentMode(server()), (std::pair{1024, 768})) << "the desktop mode after the game";
}

INSTANTIATE_TEST_SUITE_P(
    Xorg, ModeSwitch,
    testing::Values(ModeCase{"Mode640x480at75", 0, 3, 640, 480},
                    ModeCase{"Mode800x600AtDisplaysOwnRate", 1, 7, 800, 600},
                    ModeCase{"Mode1600x1200LargerThanTheDesktop", 5, 0, 1600, 1200}),
    [](const testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

// The terminal that started the game closing (SIGHUP), SIGQUIT and SIGTERM
// all end it the orderly way: exit code 0 and the desktop's mode back, not
// a screen left at the game's 1600 x 1200.
struct SignalCase {
    const char* name;
    int number;
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

class EndedBySignal : public DummyXorg, public testing::WithParamInterface<SignalCase> {};

TEST_P(EndedBySignal, PutsTheDesktopModeBack) {
    prepareFolder(settingsFile(0, 5, 1, 0), folder() / "game");
    ASSERT_NO_FATAL_FAILURE(startGame());
    ASSERT_NE(waitForWindow(), 0u);
    ASSERT_EQ(currentMode(server()), (std::pair{1600, 1200}));

    game().signal(GetParam().number);
    expectEnd(0, Close::ByItself);
    EXPECT_EQ(currentMode(server()), (std::pair{1024, 768})) << "the desktop mode after the game";
}

INSTANTIATE_TEST_SUITE_P(Xorg, EndedBySignal,
                         testing::Values(SignalCase{"Sighup", SIGHUP},
                                         SignalCase{"Sigquit", SIGQUIT},
                                         SignalCase{"Sigterm", SIGTERM}),
                         [](const testing::TestParamInfo<SignalCase>& info) {
                             return std::string(info.param.name);
                         });

// --- A 1920 x 1080 desktop -------------------------------------------------

// Where a screenshot shows the tray: how far the lit pixels reach along the
// middle row and the middle column (the tray and its tiles on the black
// background). The text in the corners lies off both, so it never widens it.
struct LitBox {
    int left = 0, top = 0, right = -1, bottom = -1;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

LitBox litBox(const std::vector<unsigned>& pixels, int width, int height) {
    auto lit = [&](int x, int y) {
        const unsigned p = pixels[static_cast<std::size_t>(y) * width + x];
        return std::max({p >> 16, (p >> 8) & 0xff, p & 0xff}) >= 40;
    };
    LitBox box{width, height, -1, -1};
    for (int x = 0; x < width; ++x) {
        if (!lit(x, height / 2)) continue;
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
    }
    for (int y = 0; y < height; ++y) {
        if (!lit(width / 2, y)) continue;
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y);
    }
    return box;
}

// The share of the lit box's pixels that are clearly coloured: the pictures
// on the tiles and the tray. Without their textures the models are grey.
double colourfulShare(const std::vector<unsigned>& pixels, int width, const LitBox& box) {
    long colourful = 0;
    for (int y = box.top; y <= box.bottom; ++y) {
        for (int x = box.left; x <= box.right; ++x) {
            const unsigned p = pixels[static_cast<std::size_t>(y) * width + x];
            const int r = static_cast<int>(p >> 16), g = static_cast<int>((p >> 8) & 0xff),
                      b = static_cast<int>(p & 0xff);
            if (std::max({r, g, b}) - std::min({r, g, b}) > 40) ++colourful;
        }
    }
    const long all = static_cast<long>(box.width()) * box.height();
    return all > 0 ? static_cast<double>(colourful) / static_cast<double>(all) : 0.0;
}

// True once `condition` holds, looking again every 20 ms for up to `timeout`.
template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds timeout = 5s) {
    const auto giveUp = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

class WideDesktop : public DummyXorg {
protected:
    const std::string& xorgConfig() const override { return kWideConfig; }

    void SetUp() override {
        DummyXorg::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_EQ(currentMode(server()), (std::pair{1920, 1080})) << "the desktop before the game";
        prepareFolder({}, folder() / "game");
    }

    void startWith(const std::vector<unsigned char>& settings,
                   const std::vector<std::string>& arguments = {},
                   const std::vector<std::string>& environment = {}) {
        writeSettings(settings);
        ASSERT_NO_FATAL_FAILURE(startGame({.environment = environment, .arguments = arguments}));
    }

    // Waits until the window has the size: the game switches on its own time.
    bool waitForSize(XWindowId window, std::pair<int, int> size) const {
        return eventually([&] { return server().windowSize(window) == size; });
    }

    bool waitForMode(std::pair<int, int> size) const {
        return eventually([&] { return currentMode(server()) == size; });
    }

    // "X=320 Y=240": where the pointer is.
    std::string pointer() const {
        std::istringstream report(xdotool({"getmouselocation", "--shell"}));
        std::string x, y;
        report >> x >> y;
        return x + " " + y;
    }

    // What the window shows once its picture has settled after a change
    // (the game draws at least a few frames at the new size first).
    LitBox settledLitBox(XWindowId window, std::vector<unsigned>* pixels = nullptr) const {
        std::this_thread::sleep_for(500ms);
        const auto [width, height] = server().windowSize(window);
        const auto shot = server().capture(window);
        if (pixels != nullptr) *pixels = shot;
        if (shot.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
            return {};
        return litBox(shot, width, height);
    }

    void expectSquareTray(const LitBox& box, const char* where) const {
        ASSERT_GT(box.width(), 100) << where << ": hardly anything drawn";
        const double ratio = static_cast<double>(box.width()) / box.height();
        // A stretched picture at 4:3 on 16:9 would be a third wider than high;
        // the tray's sway leaves a few per cent either way.
        EXPECT_NEAR(ratio, 1.0, 0.08)
            << where << ": the tray is " << box.width() << " x " << box.height() << " pixels";
    }

    void closeAndExpectExitCode(XWindowId window, int code) {
        server().requestClose(window);
        expectEnd(code, Close::ByItself);
    }
};

// "Desktop": full-screen at the desktop's own 1920 x 1080, the mode never
// switched, and the tray square on the wide screen.
TEST_F(WideDesktop, DesktopFillsTheScreenWithoutAModeSwitch) {
    ASSERT_NO_FATAL_FAILURE(startWith(settingsFile(0, 6, 1, 3)));
    const XWindowId window = waitForWindow();
    ASSERT_NE(window, 0u);
    EXPECT_EQ(server().windowSize(window), (std::pair{1920, 1080}));
    ASSERT_TRUE(waitUntilLit()) << game().errors();
    EXPECT_EQ(currentMode(server()), (std::pair{1920, 1080})) << "the mode while the game runs";
    expectSquareTray(settledLitBox(window), "1920 x 1080");

    closeAndExpectExitCode(window, 0);
    EXPECT_EQ(currentMode(server()), (std::pair{1920, 1080})) << "the mode after the game";
}

// F11 from the 1024 x 768 mode: a window on the 1920 x 1080 desktop with the
// pointer free, a tray still square and textured when the player resizes
// it, then the 1024 x 768 full-screen again, still textured.
TEST_F(WideDesktop, F11SwitchesToAWindowAndBack) {
    ASSERT_NO_FATAL_FAILURE(startWith(settingsFile(0, 2, 1, 3)));
    const XWindowId window = waitForWindow();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(waitUntilLit()) << game().errors();
    ASSERT_EQ(currentMode(server()), (std::pair{1024, 768}));
    std::vector<unsigned> pixels;
    const LitBox fullScreen = settledLitBox(window, &pixels);
    const double colourfulAtStart = colourfulShare(pixels, 1024, fullScreen);
    ASSERT_GT(colourfulAtStart, 0.2) << "the tiles show no picture to begin with";

    xdotool({"key", "F11"});
    EXPECT_TRUE(waitForMode({1920, 1080})) << "a window leaves the desktop's mode";
    const XWindowId inWindow = waitForWindow();
    ASSERT_NE(inWindow, 0u);
    EXPECT_TRUE(waitForSize(inWindow, {1024, 768}))
        << "a window at the mode's size, which fits the desktop";
    EXPECT_TRUE(eventually([&] { return !server().cursorHidden(); }))
        << "the pointer shows in a window";
    moveMouseTo(1500, 900);
    std::this_thread::sleep_for(300ms);  // many passes of the game's loop
    EXPECT_EQ(pointer(), "X=1500 Y=900") << "the game holds the pointer in a window";

    // The player makes the window wide and low: the tray stays square.
    xdotool({"windowsize", std::to_string(inWindow), "1200", "500"});
    ASSERT_TRUE(waitForSize(inWindow, {1200, 500}));
    const LitBox wide = settledLitBox(inWindow, &pixels);
    expectSquareTray(wide, "a 1200 x 500 window");
    EXPECT_GT(colourfulShare(pixels, 1200, wide), colourfulAtStart * 0.5)
        << "the textures were lost in the switch";

    xdotool({"key", "F11"});
    EXPECT_TRUE(waitForMode({1024, 768})) << "full-screen in its mode again";
    const XWindowId again = waitForWindow();
    ASSERT_NE(again, 0u);
    EXPECT_TRUE(waitForSize(again, {1024, 768}));
    EXPECT_TRUE(eventually([&] { return server().cursorHidden(); }));
    const LitBox back = settledLitBox(again, &pixels);
    expectSquareTray(back, "full-screen again");
    EXPECT_GT(colourfulShare(pixels, 1024, back), colourfulAtStart * 0.5)
        << "the textures were lost in the switch back";

    closeAndExpectExitCode(again, 0);
    EXPECT_EQ(currentMode(server()), (std::pair{1920, 1080}));
}

// --window: a window from the start; the mode is never switched and the
// pointer is left where it was.
TEST_F(WideDesktop, WindowOptionStartsInAWindow) {
    moveMouseTo(1700, 100);
    ASSERT_NO_FATAL_FAILURE(startWith(settingsFile(0, 6, 1, 3), {"--window"}));
    const XWindowId window = waitForWindow();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(waitUntilLit()) << game().errors();
    const auto [width, height] = server().windowSize(window);
    EXPECT_LT(width, 1920);
    EXPECT_LT(height, 1080);
    EXPECT_NEAR(static_cast<double>(width) / height, 1920.0 / 1080.0, 0.01)
        << "the desktop's shape, smaller";
    EXPECT_EQ(currentMode(server()), (std::pair{1920, 1080}));
    EXPECT_FALSE(server().cursorHidden());
    EXPECT_EQ(pointer(), "X=1700 Y=100");
    expectSquareTray(settledLitBox(window), "the first window");
    closeAndExpectExitCode(window, 0);
}

// A mode the screen refuses (1600 x 1200 on 1920 x 1080): the box with the
// design's text, then the real settings program. A new choice and OK opens
// the game at it; Cancel ends the game with exit code 1, the settings as
// they were.
struct RefusedCase {
    const char* name;
    const char* keys;  // pressed in the settings dialog, its focus on OK
    bool plays;
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class RefusedMode : public WideDesktop, public testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedMode, TheBoxThenTheSettingsProgram) {
    const RefusedCase& c = GetParam();
    std::filesystem::create_symlink(kConfig, file("config"));
    const auto refused = settingsFile(1, 5, 1, 3);
    // The boxes really show, as a player sees them.
    ASSERT_NO_FATAL_FAILURE(startWith(refused, {}, {"QUILLMERE_NO_MESSAGE_BOXES"}));
    const auto box = server().findWindow("SHUTDOWN ERROR", 10s);
    ASSERT_TRUE(box.has_value()) << "no message box; the game said:\n" << game().errors();
    EXPECT_EQ(currentMode(server()), (std::pair{1920, 1080}));
    server().focus(*box);
    std::this_thread::sleep_for(100ms);
    xdotool({"key", "Return"});

    const auto dialog = server().findWindow("ZEKConfig", 10s);
    ASSERT_TRUE(dialog.has_value()) << "no settings program; the game said:\n" << game().errors();
    server().focus(*dialog);
    std::this_thread::sleep_for(300ms);
    std::vector<std::string> keys{"key", "--delay", "60"};
    std::istringstream named(c.keys);
    for (std::string key; named >> key;) keys.push_back(key);
    xdotool(keys);

    // The file is read once the settings program has ended (the game waits
    // for it): the dialog writes it in a new file put in the old one's place.
    if (c.plays) {
        const XWindowId window = waitForWindow();
        ASSERT_NE(window, 0u);
        EXPECT_EQ(server().windowSize(window), (std::pair{1024, 768}));
        EXPECT_EQ(currentMode(server()), (std::pair{1024, 768}));
        closeAndExpectExitCode(window, 0);
        std::ifstream settings(file("ZEK.cfg"), std::ios::binary);
        const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(settings), {}};
        EXPECT_EQ(bytes, settingsFile(1, 2, 1, 3)) << "the new choice is kept";
    } else {
        expectEnd(1, Close::ByItself);
        EXPECT_FALSE(server().findWindow("Quillmere", 100ms).has_value());
        std::ifstream settings(file("ZEK.cfg"), std::ios::binary);
        const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(settings), {}};
        EXPECT_EQ(bytes, refused) << "Cancel writes nothing";
        EXPECT_FALSE(std::filesystem::exists(file("Quillmere.sav")));
    }
    EXPECT_EQ(currentMode(server()), (std::pair{1920, 1080}));
}

INSTANTIATE_TEST_SUITE_P(
    Xorg, RefusedMode,
    // Tab reaches the resolution group at the refused 1600x1200; three steps
    // up is 1024x768; Return is OK. Escape is Cancel.
    testing::Values(RefusedCase{"ChosenAgainPlays", "Tab Tab Up Up Up Return", true},
                    RefusedCase{"CancelEndsWithExitCodeOne", "Escape", false}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

}  // namespace
