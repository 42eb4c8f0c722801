// The platform layer's event pump (real SDL events through SDL's own queue),
// starting a program and waiting for it, and message boxes kept on standard error.
#include "platform/platform.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/keymap.h"
#include "tests/game/offscreen_environment.h"

namespace {

using platform::Message;
using platform::MessageType;

class EventPump : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        drain();
    }
    void TearDown() override { SDL_Quit(); }

    static void drain() {
        Message message;
        while (platform::peekMessage(message)) {
        }
    }
};

SDL_Event keyEvent(Uint32 type, SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = mod;
    return event;
}

SDL_Event windowEvent(Uint8 what, Sint32 data1 = 0, Sint32 data2 = 0) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    event.window.data1 = data1;
    event.window.data2 = data2;
    return event;
}

struct PumpCase {
    const char* name;
    SDL_Event event;
    MessageType type;
    std::uint32_t wParam;
    bool minimised;
    int width, height;
};

void PrintTo(const PumpCase& c, std::ostream* out) { *out << c.name; }

class EventTranslation : public EventPump, public testing::WithParamInterface<PumpCase> {};

TEST_P(EventTranslation, BecomesTheWindowMessage) {
    const PumpCase& c = GetParam();
    SDL_Event event = c.event;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    Message message;
    ASSERT_TRUE(platform::peekMessage(message));
    EXPECT_EQ(message.type, c.type);
    EXPECT_EQ(message.wParam, c.wParam);
    EXPECT_EQ(message.minimised, c.minimised);
    EXPECT_EQ(message.width, c.width);
    EXPECT_EQ(message.height, c.height);
    EXPECT_FALSE(platform::peekMessage(message)) << "one event gives one message";
}

INSTANTIATE_TEST_SUITE_P(
    Platform, EventTranslation,
    testing::Values(PumpCase{"RightDown", keyEvent(SDL_KEYDOWN, SDLK_RIGHT), MessageType::KeyDown,
                             39, false, 0, 0},
                    PumpCase{"RightUp", keyEvent(SDL_KEYUP, SDLK_RIGHT), MessageType::KeyUp, 39,
                             false, 0, 0},
                    PumpCase{"RepeatIsKeyDown", keyEvent(SDL_KEYDOWN, SDLK_UP, KMOD_NONE, 1),
                             MessageType::KeyDown, 38, false, 0, 0},
                    PumpCase{"EnterDown", keyEvent(SDL_KEYDOWN, SDLK_RETURN), MessageType::KeyDown,
                             13, false, 0, 0},
                    PumpCase{"KeypadEnterIsEnter", keyEvent(SDL_KEYDOWN, SDLK_KP_ENTER),
                             MessageType::KeyDown, 13, false, 0, 0},
                    PumpCase{"EscapeDown", keyEvent(SDL_KEYDOWN, SDLK_ESCAPE), MessageType::KeyDown,
                             27, false, 0, 0},
                    PumpCase{"ShiftHeldLetterIsPlain", keyEvent(SDL_KEYDOWN, SDLK_q, KMOD_LSHIFT),
                             MessageType::KeyDown, 'Q', false, 0, 0},
                    PumpCase{"F4AloneIsAKey", keyEvent(SDL_KEYDOWN, SDLK_F4), MessageType::KeyDown,
                             115, false, 0, 0},
                    PumpCase{"F10IsSystem", keyEvent(SDL_KEYDOWN, SDLK_F10),
                             MessageType::SysKeyDown, 121, false, 0, 0},
                    PumpCase{"F10UpIsSystem", keyEvent(SDL_KEYUP, SDLK_F10), MessageType::SysKeyUp,
                             121, false, 0, 0},
                    PumpCase{"AltLetterIsSystem", keyEvent(SDL_KEYDOWN, SDLK_a, KMOD_LALT),
                             MessageType::SysKeyDown, 'A', false, 0, 0},
                    PumpCase{"AltArrowIsSystem", keyEvent(SDL_KEYDOWN, SDLK_LEFT, KMOD_RALT),
                             MessageType::SysKeyDown, 37, false, 0, 0},
                    PumpCase{"AltItselfIsSystem", keyEvent(SDL_KEYDOWN, SDLK_LALT),
                             MessageType::SysKeyDown, 18, false, 0, 0},
                    PumpCase{"AltF4Closes", keyEvent(SDL_KEYDOWN, SDLK_F4, KMOD_LALT),
                             MessageType::Close, 0, false, 0, 0},
                    PumpCase{"Quit", SDL_Event{SDL_QUIT}, MessageType::Close, 0, false, 0, 0},
                    PumpCase{"WindowClose", windowEvent(SDL_WINDOWEVENT_CLOSE), MessageType::Close,
                             0, false, 0, 0},
                    PumpCase{"Minimised", windowEvent(SDL_WINDOWEVENT_MINIMIZED),
                             MessageType::Activate, 0, true, 0, 0},
                    PumpCase{"Restored", windowEvent(SDL_WINDOWEVENT_RESTORED),
                             MessageType::Activate, 0, false, 0, 0},
                    PumpCase{"FocusLostIsNotMinimised", windowEvent(SDL_WINDOWEVENT_FOCUS_LOST),
                             MessageType::Activate, 0, false, 0, 0},
                    PumpCase{"Size", windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600),
                             MessageType::Size, 0, false, 800, 600},
                    PumpCase{"SizeHeightZero", windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 640, 0),
                             MessageType::Size, 0, false, 640, 0}),
    [](const testing::TestParamInfo<PumpCase>& info) { return std::string(info.param.name); });

TEST_F(EventPump, EventsTheGameDoesNotSeeAreSkipped) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    SDL_Event unknownKey = keyEvent(SDL_KEYDOWN, SDLK_AUDIOPLAY);
    SDL_Event enter = keyEvent(SDL_KEYDOWN, SDLK_RETURN);
    SDL_PushEvent(&motion);
    SDL_PushEvent(&unknownKey);
    SDL_PushEvent(&enter);
    Message message;
    ASSERT_TRUE(platform::peekMessage(message));
    EXPECT_EQ(message.type, MessageType::KeyDown);
    EXPECT_EQ(message.wParam, 13u);
    EXPECT_FALSE(platform::peekMessage(message));
}

TEST_F(EventPump, PostedQuitCarriesItsExitCodeAndComesFirst) {
    SDL_Event key = keyEvent(SDL_KEYDOWN, SDLK_DOWN);
    SDL_PushEvent(&key);
    platform::postQuit(0);
    Message message;
    ASSERT_TRUE(platform::peekMessage(message));
    EXPECT_EQ(message.type, MessageType::Quit);
    EXPECT_EQ(message.wParam, 0u);
    platform::postQuit(42);
    ASSERT_TRUE(platform::peekMessage(message));
    EXPECT_EQ(message.type, MessageType::Quit);
    EXPECT_EQ(message.wParam, 42u);
    ASSERT_TRUE(platform::peekMessage(message));
    EXPECT_EQ(message.type, MessageType::KeyDown);
}

TEST_F(EventPump, PointerHoldRequestedFromAnotherThreadIsHarmless) {
    std::thread tick([] {
        for (int i = 0; i < 100; ++i) platform::requestPointerHold(320, 240);
    });
    Message message;
    for (int i = 0; i < 100; ++i) platform::peekMessage(message);
    tick.join();
    platform::requestPointerHold(-5, 1 << 30);
    EXPECT_FALSE(platform::peekMessage(message));
}

TEST(Platform, NoMessagesBeforeAnythingStarts) {
    Message message;
    EXPECT_FALSE(platform::peekMessage(message));
    EXPECT_FALSE(platform::glContextCurrent());
}

struct KeyCase {
    SDL_Keycode sym;
    int virtualKey;
};

TEST(Platform, KeyCodesFollowTheVirtualKeyTable) {
    const KeyCase cases[] = {
        {SDLK_a, 65},          {SDLK_z, 90},      {SDLK_0, 48},        {SDLK_9, 57},
        {SDLK_F1, 112},        {SDLK_F12, 123},   {SDLK_LEFT, 37},     {SDLK_UP, 38},
        {SDLK_RIGHT, 39},      {SDLK_DOWN, 40},   {SDLK_RETURN, 13},   {SDLK_ESCAPE, 27},
        {SDLK_SPACE, 32},      {SDLK_TAB, 9},     {SDLK_BACKSPACE, 8}, {SDLK_KP_0, 96},
        {SDLK_KP_9, 105},      {SDLK_LSHIFT, 16}, {SDLK_RCTRL, 17},    {SDLK_DELETE, 46},
        {SDLK_SEMICOLON, 186}, {SDLK_QUOTE, 222}, {SDLK_AUDIOPLAY, 0}, {SDLK_UNKNOWN, 0},
    };
    for (const KeyCase& c : cases) {
        EXPECT_EQ(platform::virtualKeyFromSdl(c.sym), c.virtualKey) << SDL_GetKeyName(c.sym);
        EXPECT_LT(platform::virtualKeyFromSdl(c.sym), 256);
    }
}

// Starting a program: no shell, no search path, the working directory's file or nothing.
class StartAndWait : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quillmere-run-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string script(const char* name, const std::string& body, mode_t mode = 0755) {
        const auto path = folder_ / name;
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        chmod(path.c_str(), mode);
        return path.string();
    }

    std::filesystem::path folder_;
};

TEST_F(StartAndWait, OutcomesByProgram) {
    const std::string marker = (folder_ / "ran").string();
    struct Case {
        std::string program;
        platform::RunResult result;
    };
    const Case cases[] = {
        {script("exits0", "touch " + marker), platform::RunResult::Finished},
        {script("exits3", "exit 3"), platform::RunResult::Finished},
        {script("killed", "kill -9 $$"), platform::RunResult::Finished},
        {(folder_ / "missing").string(), platform::RunResult::CouldNotStart},
        {script("notExecutable", "exit 0", 0644), platform::RunResult::CouldNotStart},
        {folder_.string(), platform::RunResult::CouldNotStart},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::runAndWait(c.program.c_str()), c.result) << c.program;
    }
    EXPECT_TRUE(std::filesystem::exists(marker))
        << "the program ran to its end before runAndWait returned";
}

TEST_F(StartAndWait, WaitsForTheProgramToEnd) {
    const std::string marker = (folder_ / "late").string();
    const std::string program = script("slow", "sleep 0.3; touch " + marker);
    ASSERT_EQ(platform::runAndWait(program.c_str()), platform::RunResult::Finished);
    EXPECT_TRUE(std::filesystem::exists(marker));
}

TEST_F(StartAndWait, NoShellInterpretsTheName) {
    const std::string marker = (folder_ / "injected").string();
    const std::string program = (folder_ / "config").string() + "; touch " + marker;
    EXPECT_EQ(platform::runAndWait(program.c_str()), platform::RunResult::CouldNotStart);
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(StartAndWait, NoSearchPath) {
    // "sh" exists on the search path but not in the working directory.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
    EXPECT_EQ(platform::runAndWait("sh"), platform::RunResult::CouldNotStart);
    std::filesystem::current_path(previous);
}

TEST(Platform, MessageGoesToStandardErrorWithoutBlocking) {
    testing::internal::CaptureStderr();
    platform::showMessage("SHUTDOWN ERROR", "AHH... It blew up creating the window!",
                          platform::MessageIcon::Information);
    platform::showMessage("Error", "second", platform::MessageIcon::Error);
    const std::string text = testing::internal::GetCapturedStderr();
    EXPECT_NE(text.find("SHUTDOWN ERROR: AHH... It blew up creating the window!\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Error: second\n"), std::string::npos) << text;
}

}  // namespace
