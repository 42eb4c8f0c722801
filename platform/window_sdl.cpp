// The video system, the one window with its GL context, and the display
// modes: full-screen at a mode of the display's, at the desktop's own size,
// or a window on the desktop, switched by F11. Main thread.
#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/key_holders.h"
#include "platform/platform.h"
#include "platform/platform_state.h"
#include "platform/pointer_sdl.h"
#include "platform/quit_signals.h"
#include "platform/wayland_seat.h"
#include "platform/window_view.h"

namespace platform {
namespace {

WindowState& windowState = platformState().window;

// True when a driver was asked for by name (SDL_VIDEODRIVER), as the tests do.
bool videoDriverRequested(const char* driver) {
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    return requested != nullptr && SDL_strcasecmp(requested, driver) == 0;
}

bool videoReady() {
    std::string ignored;
    return startVideo(&ignored);
}

void destroyWindow() {
    forgetWindowView();
    pointerWindowClosing();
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
    windowState.windowed = false;
    windowState.desktopFullScreen = false;
    windowState.framebufferAlpha = false;
    windowState.windowPlace = SDL_Rect{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 0, 0};
    closeGamepads();
}

std::uint32_t pixelFormatFor(int colorBits) {
    return colorBits == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888;
}

std::uint32_t fullScreenFlag() {
    return windowState.desktopFullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : SDL_WINDOW_FULLSCREEN;
}

// The window's first size on the desktop: the full-screen size when it fits
// the desktop's free area, else made smaller to fit, keeping its shape. The
// desktop's own size gives a window of three quarters of it.
SDL_Rect firstWindowPlace(int fullWidth, int fullHeight) {
    SDL_Rect usable{0, 0, fullWidth, fullHeight};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) {
        usable = SDL_Rect{0, 0, fullWidth, fullHeight};
    }
    double scale = windowState.desktopFullScreen ? 0.75 : 1.0;
    // Room for the window's frame and title.
    const double roomX = 0.95 * usable.w / fullWidth;
    const double roomY = 0.9 * usable.h / fullHeight;
    scale = std::min({scale, roomX, roomY});
    return SDL_Rect{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                    std::max(1, static_cast<int>(fullWidth * scale)),
                    std::max(1, static_cast<int>(fullHeight * scale))};
}

// The screen's refresh rate under the window now, for the pacing of presentFrame.
void takeRefreshRate() {
    SDL_DisplayMode current{};
    const int display = SDL_GetWindowDisplayIndex(windowState.window);
    const bool known = windowState.windowed || windowState.desktopFullScreen
                           ? SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &current) == 0
                           : SDL_GetWindowDisplayMode(windowState.window, &current) == 0;
    windowState.refreshHz =
        known && current.refresh_rate > 0 ? current.refresh_rate : kFallbackRefreshHz;
}

// The GL attributes of the context: the mode's colour bits, 16-bit depth, no
// alpha, stencil or accumulation, a compatibility profile for immediate mode.
void askForFrameBuffer(int colorBits) {
    const int channelBits = colorBits == 16 ? 5 : 8;
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channelBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, colorBits == 16 ? 6 : 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channelBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_RED_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_GREEN_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_BLUE_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
}

// On X, a window unmapped (minimised) as the game gives it the keyboard, while
// it is being shown, makes the server refuse the focus with BadMatch. That is
// no reason to end the game, as the handler before this one (SDL's, then
// Xlib's) would; every other error still goes to it.
XErrorHandler xErrorsBefore = nullptr;

int toleratingLostFocus(Display* display, XErrorEvent* error) {
    if (error->request_code == X_SetInputFocus && error->error_code == BadMatch) return 0;
    return xErrorsBefore != nullptr ? xErrorsBefore(display, error) : 0;
}

}  // namespace

bool startVideo(std::string* failure) {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
    if (waylandCompositorWithoutSeat()) {
        *failure = "the Wayland compositor offers no seat: no keyboard, pointer or pad";
        return false;
    }
    // The quit signals are the game's own, never SDL's: set up before SDL starts.
    catchQuitSignals();
    // Switching to another program leaves the game's full-screen window where
    // it is. Set before SDL starts: hints are not guarded against the sound
    // loader thread that may read its own while the window opens.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        *failure = std::string("the video system could not start: ") + SDL_GetError();
        return false;
    }
    // With no display SDL falls back on drivers that show nothing: a game
    // nobody can see or close. That counts as no display, unless asked for.
    const char* driver = SDL_GetCurrentVideoDriver();
    for (const char* invisible : {"offscreen", "dummy", "evdev"}) {
        if (driver != nullptr && SDL_strcasecmp(driver, invisible) == 0 &&
            !videoDriverRequested(invisible)) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            *failure = "there is no display to show the game on";
            return false;
        }
    }
    // A display server without a screen (a compositor with no output yet).
    if (SDL_GetNumVideoDisplays() < 1) {
        *failure = std::string("the display has no screen: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    if (driver != nullptr && SDL_strcasecmp(driver, "x11") == 0) {
        const XErrorHandler before = XSetErrorHandler(toleratingLostFocus);
        if (before != toleratingLostFocus) xErrorsBefore = before;
    }
    return true;
}

// Switches the display to the closest mode at least as large as `mode` (or
// keeps the desktop's, for a desktop mode), hides the pointer, opens one
// borderless full-screen window with a double-buffered compatibility GL
// context and makes the context current on this thread. With `inWindow` it
// opens a resizable window on the desktop instead, pointer shown, and keeps
// the full-screen mode for setWindowed(false). On failure the desktop's mode
// is as it was.
bool openWindow(const char* title, const DisplayMode& mode, bool inWindow,
                void (*beforeShowing)()) {
    if (windowState.window != nullptr || !videoReady()) return false;

    // The full-screen mode: the display's closest to the one asked for, or
    // the desktop's own, which needs no switch.
    SDL_DisplayMode fullScreen{};
    if (mode.desktop) {
        if (SDL_GetDesktopDisplayMode(0, &fullScreen) != 0) return false;
    } else {
        SDL_DisplayMode wanted{};
        wanted.format = pixelFormatFor(mode.colorBits);
        wanted.w = mode.width;
        wanted.h = mode.height;
        wanted.refresh_rate = mode.refreshRate;
        // No mode at least this large: the display refuses, and nothing has changed.
        if (SDL_GetClosestDisplayMode(0, &wanted, &fullScreen) == nullptr) return false;
    }
    if (fullScreen.w <= 0 || fullScreen.h <= 0) return false;
    askForFrameBuffer(mode.colorBits);

    windowState.desktopFullScreen = mode.desktop;
    windowState.windowed = inWindow;
    // At high pixel densities the game draws at the screen's full pixel size.
    std::uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
    SDL_Rect place{0, 0, fullScreen.w, fullScreen.h};
    if (inWindow) {
        flags |= SDL_WINDOW_RESIZABLE;
        place = firstWindowPlace(fullScreen.w, fullScreen.h);
    } else {
        flags |= SDL_WINDOW_BORDERLESS;
    }
    windowState.window = SDL_CreateWindow(title, place.x, place.y, place.w, place.h, flags);
    if (windowState.window == nullptr) {
        destroyWindow();
        return false;
    }
    // Before it is first shown, so that the display's first word on it counts.
    watchWindowView(windowState.window);
    // In a window the pointer stays the player's; full-screen it hides at once.
    pointerWindowOpened(windowState.window, inWindow);
    // Kept by the window for every switch to full-screen, also one made later by F11.
    if (!mode.desktop && SDL_SetWindowDisplayMode(windowState.window, &fullScreen) != 0) {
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
    // SDL asks the context now current what its frame buffer really has.
    int alphaBits = 0;
    windowState.framebufferAlpha =
        SDL_GL_GetAttribute(SDL_GL_ALPHA_SIZE, &alphaBits) == 0 && alphaBits > 0;
    if (!inWindow && SDL_SetWindowFullscreen(windowState.window, fullScreenFlag()) != 0) {
        destroyWindow();
        return false;
    }
    // Pads plugged in now arrive as added events; later ones as they come.
    // Opened before the work begun next: SDL loads the device library for
    // them, and no thread of the game's should be running while it does.
    openGamepads();
    if (beforeShowing != nullptr) beforeShowing();
    // SDL keeps the screen saver and the display's power saving off while
    // its video runs (its default), as the game wants while it has the screen.
    SDL_ShowWindow(windowState.window);
    SDL_RaiseWindow(windowState.window);
    SDL_SetWindowInputFocus(windowState.window);

    // Vsync where the driver offers it; presentFrame paces on its own besides.
    SDL_GL_SetSwapInterval(1);
    takeRefreshRate();
    windowState.nextPresent = std::chrono::steady_clock::now();
    return true;
}

void closeWindow() { destroyWindow(); }

bool setWindowed(bool windowed) {
    if (windowState.window == nullptr) return false;
    if (windowed == windowState.windowed) return true;
    SDL_Window* window = windowState.window;
    if (windowed) {
        // Leaving full-screen puts the desktop's mode back; the window then
        // takes the place it had, or a first one that fits the desktop.
        if (SDL_SetWindowFullscreen(window, 0) != 0) return false;
        if (windowState.windowPlace.w == 0) {
            int width = 0;
            int height = 0;
            SDL_GetWindowSize(window, &width, &height);
            windowState.windowPlace = firstWindowPlace(width, height);
        }
        SDL_SetWindowBordered(window, SDL_TRUE);
        SDL_SetWindowResizable(window, SDL_TRUE);
        SDL_SetWindowSize(window, windowState.windowPlace.w, windowState.windowPlace.h);
        SDL_SetWindowPosition(window, windowState.windowPlace.x, windowState.windowPlace.y);
        pointerWindowed(true);
    } else {
        SDL_Rect place{};
        SDL_GetWindowPosition(window, &place.x, &place.y);
        SDL_GetWindowSize(window, &place.w, &place.h);
        SDL_SetWindowResizable(window, SDL_FALSE);
        SDL_SetWindowBordered(window, SDL_FALSE);
        // Over the whole screen before it becomes full-screen, as when it was
        // opened: without a window manager nobody else moves it there.
        SDL_DisplayMode screenMode{};
        SDL_Rect screen{};
        const bool known =
            (windowState.desktopFullScreen ? SDL_GetDesktopDisplayMode(0, &screenMode)
                                           : SDL_GetWindowDisplayMode(window, &screenMode)) == 0 &&
            SDL_GetDisplayBounds(0, &screen) == 0;
        if (known) {
            SDL_SetWindowPosition(window, screen.x, screen.y);
            SDL_SetWindowSize(window, screenMode.w, screenMode.h);
        }
        if (SDL_SetWindowFullscreen(window, fullScreenFlag()) != 0) {
            SDL_SetWindowBordered(window, SDL_TRUE);
            SDL_SetWindowResizable(window, SDL_TRUE);
            return false;
        }
        windowState.windowPlace = place;
        pointerWindowed(false);
        SDL_RaiseWindow(window);
        SDL_SetWindowInputFocus(window);
    }
    windowState.windowed = windowed;
    takeRefreshRate();
    return true;
}

bool windowed() { return windowState.window != nullptr && windowState.windowed; }

// The drawable size in pixels: the closest mode the display offered (which
// may be larger than the one asked for), the desktop's size, or the window's.
DisplayMode windowMode(const DisplayMode& asked) {
    if (windowState.window == nullptr) return asked;
    DisplayMode mode = asked;
    mode.desktop = windowState.desktopFullScreen;
    SDL_GL_GetDrawableSize(windowState.window, &mode.width, &mode.height);
    mode.refreshRate = windowState.refreshHz;
    return mode;
}

bool framebufferHasAlpha() {
    return windowState.window != nullptr && windowState.context != nullptr &&
           windowState.framebufferAlpha;
}

bool glContextCurrent() { return SDL_GL_GetCurrentContext() != nullptr; }

bool windowFocused() {
    if (windowState.window == nullptr) return false;
    const std::uint32_t flags = SDL_GetWindowFlags(windowState.window);
    return (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) == 0 &&
           (flags & SDL_WINDOW_INPUT_FOCUS) != 0;
}

}  // namespace platform
