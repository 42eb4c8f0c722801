// A real display mode switch: Xorg with the dummy video driver, offering
// modes from 640x480 to 1600x1200 on a 1024x768 desktop. The game must switch
// to the mode its settings ask for while it runs and put the desktop's mode
// back when it ends. Each case runs its own server, killed in teardown, so
// the desktop mode never outlives a test.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "tests/e2e/x_session.h"

namespace {

using namespace e2e;

const std::filesystem::path kGame = QUILLMERE_GAME;
const std::filesystem::path kRunData = QUILLMERE_RUN_DATA;

constexpr const char* kDummyConfig = R"(Section "ServerFlags"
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
EndSection
Section "Screen"
    Identifier "screen"
    Device "card"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Modes "1024x768" "640x480" "800x600" "1152x864" "1280x1024" "1600x1200"
        Virtual 1600 1200
    EndSubSection
EndSection
)";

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

// Each case starts its own Xorg, 1024 x 768 on the desktop.
class DummyXorg : public testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "Xorg with the dummy driver needs root here";
        ASSERT_FALSE(folder_.path().empty());
        const auto config = folder_.path() / "xorg.conf";
        std::ofstream(config) << kDummyConfig;
        server_ = std::make_unique<XServer>(std::vector<std::string>{
            "Xorg", "-config", config.string(), "-displayfd", "{fd}", "-noreset", "-nolisten",
            "tcp", "-logfile", (folder_.path() / "xorg.log").string(), "-keeptty", "-novtswitch",
            "-sharevts"});
        if (!server_->running())
            GTEST_SKIP() << "Xorg with the dummy driver cannot start here: " << server_->failure();
    }

    TempFolder folder_;
    std::unique_ptr<XServer> server_;
};

class ModeSwitch : public DummyXorg, public testing::WithParamInterface<ModeCase> {};

TEST_P(ModeSwitch, SwitchesWhileRunningAndPutsTheDesktopBack) {
    const ModeCase& c = GetParam();
    ASSERT_EQ(currentMode(*server_), (std::pair{1024, 768})) << "the desktop mode before the game";

    const auto gameFolder = folder_.path() / "game";
    std::filesystem::create_directory(gameFolder);
    prepareGameFolder(gameFolder, kRunData, settingsFile(0, c.resolutionIndex, 1, c.refreshIndex));
    GameProcess game(kGame, gameFolder, server_->name());
    ASSERT_TRUE(game.started());
    const auto window = server_->findWindow("Quillmere");
    ASSERT_TRUE(window.has_value()) << game.errors();

    EXPECT_EQ(currentMode(*server_), (std::pair{c.width, c.height}));
    EXPECT_EQ(server_->windowSize(*window), (std::pair{c.width, c.height}));

    server_->requestClose(*window);
    const auto ended = game.waitForExit(4s);
    ASSERT_TRUE(ended.has_value()) << game.errors();
    EXPECT_EQ(*ended, 0) << game.errors();
    EXPECT_EQ(currentMode(*server_), (std::pair{1024, 768})) << "the desktop mode after the game";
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
    const auto gameFolder = folder_.path() / "game";
    std::filesystem::create_directory(gameFolder);
    prepareGameFolder(gameFolder, kRunData, settingsFile(0, 5, 1, 0));
    GameProcess game(kGame, gameFolder, server_->name());
    ASSERT_TRUE(game.started());
    ASSERT_TRUE(server_->findWindow("Quillmere").has_value()) << game.errors();
    ASSERT_EQ(currentMode(*server_), (std::pair{1600, 1200}));

    game.signal(GetParam().number);
    const auto ended = game.waitForExit(4s);
    ASSERT_TRUE(ended.has_value()) << game.errors();
    EXPECT_EQ(*ended, 0) << game.errors();
    EXPECT_EQ(currentMode(*server_), (std::pair{1024, 768})) << "the desktop mode after the game";
}

INSTANTIATE_TEST_SUITE_P(Xorg, EndedBySignal,
                         testing::Values(SignalCase{"Sighup", SIGHUP},
                                         SignalCase{"Sigquit", SIGQUIT},
                                         SignalCase{"Sigterm", SIGTERM}),
                         [](const testing::TestParamInfo<SignalCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
