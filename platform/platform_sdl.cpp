// The platform services on SDL2: one full-screen window with a GL context,
// the event pump turned into window messages, message boxes, the pointer and
// starting a program. Everything here runs on the main thread, except
// requestPointerHold, which only leaves a request for the main thread, and
// the quit signals' handler, which only raises a flag for it.
#include <SDL.h>
#include <SDL_syswm.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/key_holders.h"
#include "platform/keymap.h"
#include "platform/platform.h"

extern char** environ;

namespace platform {
namespace {

constexpr int kFallbackRefreshHz = 60;

struct WindowState {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool cursorHidden = false;
    int refreshHz = kFallbackRefreshHz;
    std::chrono::steady_clock::time_point nextPresent{};
};

WindowState windowState;

std::mutex postedMutex;
std::deque<Message> postedMessages;
// Messages already made from SDL events but not yet taken: one event can
// make several (a pad unplugged with buttons held). Main thread only.
std::deque<Message> translatedMessages;

// A pending pointer hold: bit 63 set when one waits, then x and y as 31 bits each.
std::atomic<std::uint64_t> pointerHoldRequest{0};
constexpr std::uint64_t kHoldPending = std::uint64_t{1} << 63;
constexpr std::uint64_t kCoordinateMask = (std::uint64_t{1} << 31) - 1;

// Raised by a quit signal; the next peekMessage turns it into a close.
std::atomic<bool> quitSignalled{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

extern "C" void onQuitSignal(int) { quitSignalled.store(true); }

// SIGTERM, SIGINT, the terminal closing (SIGHUP) and SIGQUIT end the game
// through the main loop, so that the game is saved and the desktop's mode
// comes back. They are the game's own rather than SDL's, so that a close the
// player asked for can be told from one a signal asked for. A signal the game
// was started with ignored (nohup) stays ignored.
void catchQuitSignals() {
    static bool caught = false;
    if (caught) return;
    caught = true;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    for (int number : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
        struct sigaction current {};
        if (sigaction(number, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
        struct sigaction handler {};
        handler.sa_handler = onQuitSignal;
        sigemptyset(&handler.sa_mask);
        handler.sa_flags = SA_RESTART;
        sigaction(number, &handler, nullptr);
    }
}

// True when a driver was asked for by name (SDL_VIDEODRIVER), as the tests do.
bool videoDriverRequested(const char* driver) {
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    return requested != nullptr && SDL_strcasecmp(requested, driver) == 0;
}

bool videoReady() {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
    catchQuitSignals();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    // With no display SDL falls back on drivers that show nothing: a game
    // nobody can see or close. That counts as no display, unless asked for.
    const char* driver = SDL_GetCurrentVideoDriver();
    for (const char* invisible : {"offscreen", "dummy", "evdev"}) {
        if (driver != nullptr && SDL_strcasecmp(driver, invisible) == 0 &&
            !videoDriverRequested(invisible)) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return false;
        }
    }
    return true;
}

// Where the pointer really is now. SDL's own answer is a cache that a move
// made by another program (another client's warp) does not refresh, so on X
// the server is asked. False when the position cannot be known.
bool pointerPosition(int& x, int& y) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(windowState.window, &info) == SDL_TRUE &&
        info.subsystem == SDL_SYSWM_X11) {
        Display* display = info.info.x11.display;
        Window root = 0;
        Window child = 0;
        int windowX = 0;
        int windowY = 0;
        unsigned buttons = 0;
        return XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &windowX,
                             &windowY, &buttons) != False;
    }
#endif
    SDL_GetGlobalMouseState(&x, &y);
    return true;
}

void carryOutPointerHold() {
    const std::uint64_t request = pointerHoldRequest.exchange(0);
    if ((request & kHoldPending) == 0 || windowState.window == nullptr) return;
    // Minimised, hidden or behind a window that has the keyboard, the game
    // leaves the pointer to the desktop.
    const std::uint32_t flags = SDL_GetWindowFlags(windowState.window);
    if ((flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0 ||
        (flags & SDL_WINDOW_INPUT_FOCUS) == 0) {
        return;
    }
    const int x = static_cast<int>((request >> 31) & kCoordinateMask);
    const int y = static_cast<int>(request & kCoordinateMask);
    // A warp costs the X server work on every pass of the loop: only when
    // the pointer has really left its place.
    int currentX = 0;
    int currentY = 0;
    if (pointerPosition(currentX, currentY) && currentX == x && currentY == y) return;
    SDL_WarpMouseGlobal(x, y);
}

bool windowMinimised(std::uint32_t windowId) {
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    return window != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0;
}

// The window message of one SDL event; false for events that make none.
bool windowMessage(const SDL_Event& event, Message& message) {
    message = Message{};
    switch (event.type) {
        case SDL_QUIT:
            message.type = MessageType::Close;
            return true;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                    message.type = MessageType::Activate;
                    message.minimised = true;
                    return true;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    message.type = MessageType::Activate;
                    message.minimised = false;
                    return true;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    message.type = MessageType::Activate;
                    message.minimised = windowMinimised(event.window.windowID);
                    return true;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    message.type = MessageType::Size;
                    message.width = event.window.data1;
                    message.height = event.window.data2;
                    return true;
                case SDL_WINDOWEVENT_CLOSE:
                    message.type = MessageType::Close;
                    return true;
                default:
                    return false;
            }
        default:
            return false;
    }
}

// A key event's messages: Alt+F4 closes, system keys are reported as such,
// the rest go through the count of the keys' holders.
void translateKey(const SDL_KeyboardEvent& key, std::deque<Message>& out) {
    const SDL_Keycode sym = key.keysym.sym;
    const bool down = key.type == SDL_KEYDOWN;
    const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    Message message;
    // The desktop's own handling of Alt+F4 is to close the window.
    if (down && alt && sym == SDLK_F4) {
        message.type = MessageType::Close;
        out.push_back(message);
        return;
    }
    const int virtualKey = virtualKeyFromSdl(sym);
    if (virtualKey == 0) return;
    const bool systemKey = alt || sym == SDLK_F10 || sym == SDLK_LALT || sym == SDLK_RALT;
    if (!systemKey) {
        keyboardKey(down, virtualKey, out);
        return;
    }
    message.type = down ? MessageType::SysKeyDown : MessageType::SysKeyUp;
    message.wParam = static_cast<std::uint32_t>(virtualKey);
    out.push_back(message);
}

// One SDL event as the window messages it makes (none for events the game does not see).
void translateEvent(const SDL_Event& event, std::deque<Message>& out) {
    if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
        translateKey(event.key, out);
        return;
    }
    if (gamepadEvent(event, out)) return;
    Message message;
    if (!windowMessage(event, message)) return;
    out.push_back(message);
    // SDL lets go of the keyboard's keys when the focus leaves; the pads' too.
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        releaseGamepadControls(out);
        keyboardFocusLeft();
    }
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        keyboardFocusReturned();
    }
}

void destroyWindow() {
    if (windowState.context != nullptr) {
        if (SDL_GL_MakeCurrent(windowState.window, nullptr) != 0) {
            showMessage("SHUTDOWN ERROR", "Release Of DC And RC Failed.", MessageIcon::Information);
        }
        SDL_GL_DeleteContext(windowState.context);
        windowState.context = nullptr;
    }
    if (windowState.window != nullptr) {
        // Leaving full-screen puts the desktop's own mode back.
        SDL_SetWindowFullscreen(windowState.window, 0);
        SDL_DestroyWindow(windowState.window);
        windowState.window = nullptr;
    }
    closeGamepads();
    if (windowState.cursorHidden) {
        SDL_ShowCursor(SDL_ENABLE);
        windowState.cursorHidden = false;
    }
}

std::uint32_t pixelFormatFor(int colorBits) {
    return colorBits == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888;
}

}  // namespace

bool peekMessage(Message& message) {
    carryOutPointerHold();
    if (quitSignalled.exchange(false)) {
        message = Message{};
        message.type = MessageType::Close;
        message.bySignal = true;
        return true;
    }
    {
        std::lock_guard lock(postedMutex);
        if (!postedMessages.empty()) {
            message = postedMessages.front();
            postedMessages.pop_front();
            return true;
        }
    }
    if (translatedMessages.empty() && SDL_WasInit(SDL_INIT_EVENTS) != 0) {
        SDL_Event event;
        while (translatedMessages.empty() && SDL_PollEvent(&event) != 0) {
            translateEvent(event, translatedMessages);
        }
    }
    if (translatedMessages.empty()) return false;
    message = translatedMessages.front();
    translatedMessages.pop_front();
    return true;
}

bool quitSignalWaiting() { return quitSignalled.load(); }

void postQuit(int exitCode) {
    Message quit;
    quit.type = MessageType::Quit;
    quit.wParam = static_cast<std::uint32_t>(exitCode);
    std::lock_guard lock(postedMutex);
    postedMessages.push_back(quit);
}

bool openWindow(const char* title, const DisplayMode& mode) {
    if (windowState.window != nullptr || !videoReady()) return false;

    SDL_DisplayMode wanted{};
    wanted.format = pixelFormatFor(mode.colorBits);
    wanted.w = mode.width;
    wanted.h = mode.height;
    wanted.refresh_rate = mode.refreshRate;
    SDL_DisplayMode closest{};
    // No mode at least this large: the display refuses, and nothing has changed.
    if (SDL_GetClosestDisplayMode(0, &wanted, &closest) == nullptr) return false;

    // Switching to another program leaves the game's window as it is (drawing
    // goes on); only minimising it stops the frames.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");

    const int channelBits = mode.colorBits == 16 ? 5 : 8;
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channelBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, mode.colorBits == 16 ? 6 : 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channelBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_RED_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_GREEN_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_BLUE_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);

    windowState.window =
        SDL_CreateWindow(title, 0, 0, closest.w, closest.h,
                         SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
    if (windowState.window == nullptr) {
        destroyWindow();
        return false;
    }
    // Hidden once the window exists, so that its very first appearance
    // shows no pointer (SDL applies the cursor to the windows it has).
    SDL_ShowCursor(SDL_DISABLE);
    windowState.cursorHidden = true;
    if (SDL_SetWindowDisplayMode(windowState.window, &closest) != 0) {
        destroyWindow();
        return false;
    }
    windowState.context = SDL_GL_CreateContext(windowState.window);
    if (windowState.context == nullptr) {
        destroyWindow();
        return false;
    }
    if (SDL_GL_MakeCurrent(windowState.window, windowState.context) != 0) {
        destroyWindow();
        return false;
    }
    if (SDL_SetWindowFullscreen(windowState.window, SDL_WINDOW_FULLSCREEN) != 0) {
        destroyWindow();
        return false;
    }
    // SDL keeps the screen saver and the display's power saving off while
    // its video runs (its default), as the game wants while it has the screen.
    SDL_ShowWindow(windowState.window);
    SDL_RaiseWindow(windowState.window);
    SDL_SetWindowInputFocus(windowState.window);

    // Vsync where the driver offers it; presentFrame paces on its own besides.
    SDL_GL_SetSwapInterval(1);
    SDL_DisplayMode current{};
    if (SDL_GetWindowDisplayMode(windowState.window, &current) == 0 && current.refresh_rate > 0) {
        windowState.refreshHz = current.refresh_rate;
    } else {
        windowState.refreshHz = kFallbackRefreshHz;
    }
    windowState.nextPresent = std::chrono::steady_clock::now();
    // Pads plugged in now arrive as added events; later ones as they come.
    openGamepads();
    return true;
}

void closeWindow() { destroyWindow(); }

DisplayMode windowMode(const DisplayMode& asked) {
    if (windowState.window == nullptr) return asked;
    DisplayMode mode = asked;
    SDL_GetWindowSize(windowState.window, &mode.width, &mode.height);
    SDL_DisplayMode current{};
    if (SDL_GetWindowDisplayMode(windowState.window, &current) == 0) {
        mode.refreshRate = current.refresh_rate;
    }
    return mode;
}

void presentFrame() {
    // A minimised window shows nothing: its present is only the pacing below.
    if (windowState.window != nullptr && windowState.context != nullptr &&
        (SDL_GetWindowFlags(windowState.window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) ==
            0) {
        SDL_GL_SwapWindow(windowState.window);
    }
    // Pace to the refresh rate on absolute deadlines, whatever the swap did:
    // where vsync already waited this sleeps not at all, and without it (or
    // while minimised) the loop still never spins a core.
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::nanoseconds(1'000'000'000 / windowState.refreshHz);
    const auto now = Clock::now();
    if (windowState.nextPresent > now) {
        std::this_thread::sleep_until(windowState.nextPresent);
        windowState.nextPresent += period;
    } else {
        // Late (a slow frame): start afresh rather than catching up.
        windowState.nextPresent = now + period;
    }
}

bool glContextCurrent() { return SDL_GL_GetCurrentContext() != nullptr; }

void showMessage(const char* caption, const char* text, MessageIcon icon) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
    const char* noBoxes = std::getenv("QUILLMERE_NO_MESSAGE_BOXES");
    if (noBoxes != nullptr && noBoxes[0] != '\0' && noBoxes[0] != '0') return;
    const std::uint32_t flags =
        icon == MessageIcon::Error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    // Fails at once (and the text is already on standard error) when no display exists.
    SDL_ShowSimpleMessageBox(flags, caption, text, nullptr);
}

void setPointerPosition(int x, int y) {
    if (!videoReady()) return;
    SDL_WarpMouseGlobal(x, y);
}

void requestPointerHold(int x, int y) {
    const auto clampedX = static_cast<std::uint64_t>(x < 0 ? 0 : x) & kCoordinateMask;
    const auto clampedY = static_cast<std::uint64_t>(y < 0 ? 0 : y) & kCoordinateMask;
    pointerHoldRequest.store(kHoldPending | (clampedX << 31) | clampedY);
}

RunResult runAndWait(const char* program, int* exitCode) {
    // A quit signal while the program runs is the game's to answer, not a kill.
    catchQuitSignals();
    pid_t pid = 0;
    char* const argv[] = {const_cast<char*>(program), nullptr};
    if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0) {
        return RunResult::CouldNotStart;
    }
    constexpr auto kPoll = std::chrono::milliseconds(20);
    // A program that does not end within this time of being asked is killed.
    constexpr auto kGrace = std::chrono::seconds(5);
    int status = 0;
    bool asked = false;
    std::chrono::steady_clock::time_point killAt{};
    for (;;) {
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid) break;
        if (ended < 0 && errno == EINTR) continue;
        if (ended < 0) return RunResult::WaitFailed;
        if (!asked && quitSignalled.load()) {
            // The game is asked to end: so is the program it waits for.
            kill(pid, SIGTERM);
            asked = true;
            killAt = std::chrono::steady_clock::now() + kGrace;
        } else if (asked && std::chrono::steady_clock::now() > killAt) {
            kill(pid, SIGKILL);
        }
        std::this_thread::sleep_for(kPoll);
    }
    if (asked) return RunResult::Interrupted;
    if (exitCode != nullptr) {
        *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return RunResult::Finished;
}

}  // namespace platform
