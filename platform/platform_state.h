// Everything the SDL platform keeps between calls, in one record: the window,
// what can be seen of it, the pointer, the keys and pads, and the messages on
// their way to the game. Private to platform/. Beside each field: which
// thread may touch it. "Main" is the thread that opened the window and pumps
// its events; the rest (the tick, a test's watcher) touch atomics, or the
// posted messages under their mutex, only.
#pragma once

#include <SDL.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>

#include "platform/platform.h"

namespace platform {

constexpr int kFallbackRefreshHz = 60;

// The one window and its GL context. Main thread.
struct WindowState {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // Full-screen at the desktop's own size (no mode switch) rather than at a mode of its own.
    bool desktopFullScreen = false;
    // A resizable window on the desktop rather than full-screen.
    bool windowed = false;
    // Where the window stood on the desktop, kept while full-screen; w 0: not yet placed.
    SDL_Rect windowPlace{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 0, 0};
    // The frame buffer came with an alpha channel after all (EGL may choose one).
    bool framebufferAlpha = false;
    int refreshHz = kFallbackRefreshHz;
    // When the next present is due, for pacing without vsync.
    std::chrono::steady_clock::time_point nextPresent{};
};

// How much of the window anyone may see (window_view.cpp). Main thread.
struct ViewState {
    SDL_Window* window = nullptr;
    // The X window whose visibility the server reports; 0 off X11.
    unsigned long x11Window = 0;
    // The X server says every pixel of it is covered by other windows.
    bool covered = false;
    // The keyboard focus went elsewhere and has not come back. Not merely
    // "no focus": a window that never got it (a desktop that does not hand
    // it to new windows) draws in full, as nobody can tell whether it is seen.
    bool focusLeft = false;
    std::chrono::steady_clock::time_point lastFrame{};
};

// The pointer over the game's window (pointer_sdl.cpp). Main thread.
struct PointerState {
    SDL_Window* window = nullptr;
    bool windowed = false;
    bool hidden = false;
    // When the mouse last moved or clicked.
    std::chrono::steady_clock::time_point active{};
    // Where the pointer was last seen in the window, by an event or by our
    // own move, so that the motion our own move causes is not the player's.
    int seenX = -1, seenY = -1;
    // Hidden and put at the held place (heldX, heldY) of the screen by us;
    // it was at (hiddenFromX, hiddenFromY) then.
    bool held = false;
    int heldX = 0, heldY = 0;
    int hiddenFromX = 0, hiddenFromY = 0;
    // A move of ours failed: this display does not let a program move the pointer.
    bool cannotMove = false;
    // Brought back, and events from before its motion back may still come:
    // they are moved by (returnX, returnY).
    bool returning = false;
    int returnX = 0, returnY = 0;
};

// The keyboard's keys and the pads' controls behind every virtual key
// (key_holders.cpp). Main thread.
constexpr int kVirtualKeyCount = 256;
// The pad controls that stand for keys: D-pad, stick, and nine buttons.
constexpr int kPadControlCount = 17;
struct KeyHoldersState {
    struct Pad {
        SDL_GameController* controller = nullptr;
        std::array<bool, kPadControlCount> held{};
    };
    // A key that went up only because the window lost the keyboard (SDL lets
    // go of it then) is Marked; one that then goes down again while the
    // keyboard settles is Swallowed until it goes up (key_holders.cpp).
    enum class AcrossFocus { Clear, Marked, Swallowed };

    std::array<bool, kVirtualKeyCount> keyboardHeld{};
    std::array<AcrossFocus, kVirtualKeyCount> acrossFocus{};
    Uint32 focusReturnedAt = 0;
    // True from the window's gaining the keyboard to its losing it.
    bool hadKeyboard = false;
    std::map<SDL_JoystickID, Pad> pads;
    bool subsystemOpen = false;
};

struct PlatformState {
    WindowState window;    // main thread
    ViewState view;        // main thread
    PointerState pointer;  // main thread
    KeyHoldersState keys;  // main thread
    // Messages made from SDL events but not yet taken: one event can make
    // several (a pad unplugged with buttons held). Main thread.
    std::deque<Message> translatedMessages;

    // Messages posted by postQuit. Any thread, under postedMutex.
    std::mutex postedMutex;
    std::deque<Message> postedMessages;
    // Frames that reached the window. Written by the main thread, read by any.
    std::atomic<long> framesShown{0};
    // A pending pointer hold: bit 63 set when one waits, then x and y as 31
    // bits each. Stored by any thread (the tick), taken by the main thread.
    std::atomic<std::uint64_t> pointerHoldRequest{0};
    // Raised by a quit signal's handler; taken by the main thread's
    // peekMessage, looked at by any.
    std::atomic<bool> quitSignalled{false};
};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

// The one record. Made on first use and never destroyed, so that a thread
// still asking for a pointer hold as the program ends finds it there.
PlatformState& platformState();

}  // namespace platform
