// The services the game asks of the operating system, on SDL2 and POSIX:
// display mode, window and GL context, presenting frames, the event pump,
// message boxes, the pointer, starting a program, the periodic timer.
// Nothing above this folder includes SDL, and nothing here makes a GL call
// but the swap. The rest of the front door: audio.h, text.h (the screen's
// text), regular_file.h and file_bytes.h (reading files), atomic_file.h
// (writing them), own_folder.h, file_name_text.h, helper_run.h.
// Rooms: window_sdl.cpp, present_sdl.cpp, window_view.cpp, events_sdl.cpp,
// key_holders.cpp, pointer_sdl.cpp, quit_signals.cpp, run_and_wait.cpp,
// message_box_sdl.cpp, timer.cpp; platform_null.cpp stands in for them in tests.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

// The full-screen mode the game asks for; refreshRate 0 keeps the display's
// own rate; `desktop`: no mode switch, the screen as the desktop has it.
struct DisplayMode {
    int width = 1024;
    int height = 768;
    int colorBits = 32;
    int refreshRate = 75;
    bool desktop = false;
};

// --- Messages ----------------------------------------------------------------
// Virtual-key codes, as the game's key table is indexed. Letters are their
// upper-case ASCII codes ('N', 'R', 'U', 'Y', 'Z'). A gamepad's controls
// arrive as these keys too (key_holders.cpp).
constexpr int VK_BACK = 8;
constexpr int VK_RETURN = 13;
constexpr int VK_SHIFT = 16;
constexpr int VK_CONTROL = 17;
constexpr int VK_ESCAPE = 27;
constexpr int VK_SPACE = 32;
constexpr int VK_LEFT = 37;
constexpr int VK_UP = 38;
constexpr int VK_RIGHT = 39;
constexpr int VK_DOWN = 40;
constexpr int VK_NUMPAD0 = 96;  // the keypad's digits follow it
constexpr int VK_F1 = 112;
constexpr int VK_F11 = 122;
constexpr int VK_GAMEPAD_REDO = 198;   // a pad's right shoulder button: no key stands for it
constexpr int VK_GAMEPAD_HINT = 199;   // a pad's left shoulder button: H
constexpr int VK_GAMEPAD_SOLVE = 200;  // a pad's right stick pressed in: Shift+H

enum class MessageType {
    KeyDown,         // wParam: virtual-key code; repeats arrive as KeyDown too
    KeyUp,           // wParam: virtual-key code
    SysKeyDown,      // F10, or any key while Alt is held; wParam: virtual-key code
    SysKeyUp,        // its release
    Activate,        // minimised: true while the window is minimised
    Close,           // Alt+F4, the window manager's close, SIGTERM, SIGHUP, SIGQUIT
    Size,            // width, height: the new client size, in pixels
    Quit,            // posted by postQuit; wParam: the exit code
    LeftButtonDown,  // a left click on a pointer that shows: x, y in the window of width, height
};

struct Message {
    MessageType type = MessageType::Quit;
    std::uint32_t wParam = 0;
    bool minimised = false;
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
    bool bySignal = false;  // Close: a quit signal asked for it, not the player
};

// Takes the next message without waiting; false when none waits. Main thread.
bool peekMessage(Message& message);
// Queues a Quit carrying exitCode, behind nothing but a quit signal. Any thread.
void postQuit(int exitCode);
// Waits, without spinning, for a message or the next frame due; at most this long.
constexpr int kLongestMessageWaitMs = 250;
void waitForMessageOrFrame();
// True while a quit signal has come that no peekMessage has taken yet. Any thread.
bool quitSignalWaiting();

// --- Display, window, GL context -----------------------------------------------
// Starts the video system; false, with the reason in `failure`, without a display.
bool startVideo(std::string* failure);
// Opens the one window, full-screen at the closest mode (or `inWindow` on the
// desktop), its GL context current; false, with the desktop as it was.
// `beforeShowing`, when given, runs once the window and its context are made,
// just before the window is shown: showing it waits on the display (up to
// 0.1 s while SDL gives a window manager time to place a full-screen window),
// a wait that work begun there on other threads can fill.
bool openWindow(const char* title, const DisplayMode& mode, bool inWindow = false,
                void (*beforeShowing)() = nullptr);
// Puts the desktop's mode back, shows the pointer, releases the context and window.
void closeWindow();
// F11: full-screen <-> a window on the desktop, keeping the GL context; false: unchanged.
bool setWindowed(bool windowed);
// True while the open window is a window on the desktop.
bool windowed();
// The mode the window really has (drawable size, refresh rate); `asked` while none is open.
DisplayMode windowMode(const DisplayMode& asked);
// True while the window's frame buffer has alpha after all: the game must make frames opaque.
bool framebufferHasAlpha();
// True while a GL context is current on the calling thread.
bool glContextCurrent();
// True while the game's window is shown and has the keyboard focus. Main thread.
bool windowFocused();

// --- Presenting frames ------------------------------------------------------------
// Shows the finished frame, paced to the display's refresh so the loop never spins.
void presentFrame();
// How much of the window anyone may see, and so how often it is drawn.
enum class WindowView {
    Seen,      // at the display's rate
    Glimpsed,  // full-screen, the keyboard focus elsewhere: a few frames a second
    Unseen,    // minimised, hidden, or fully covered where the display tells: none
};
WindowView windowView();
// Whether a frame is worth drawing now: Seen, or Glimpsed and its next one due.
bool frameWanted();
// Frames that reached the window since the start (not paced presents). Any thread.
long framesShown();

// --- Message boxes ---------------------------------------------------------------
enum class MessageIcon { Information, Error };
// Blocks until dismissed. The text goes to standard error too, and only there
// without a display or with QUILLMERE_NO_MESSAGE_BOXES set.
void showMessage(const char* caption, const char* text, MessageIcon icon);

// --- Pointer ---------------------------------------------------------------------
// Full-screen, the pointer shows while the mouse moves and hides this long after.
constexpr int kPointerShownMs = 2000;
// Puts the pointer at (x, y) of the screen. Main thread.
void setPointerPosition(int x, int y);
// Asks for the hidden pointer to be held at (x, y); the next peekMessage does it. Any thread.
void requestPointerHold(int x, int y);

// --- Starting a program ----------------------------------------------------------
// Interrupted: a quit signal came while waiting; the program was ended, the signal waits.
enum class RunResult { Finished, CouldNotStart, WaitFailed, Interrupted };
// Starts `program` (a path: no shell, no search path) and waits for it; its exit code
// (128 + the signal that ended it) goes to `exitCode` when it Finished.
RunResult runAndWait(const char* program, int* exitCode = nullptr);

// --- Periodic timer -----------------------------------------------------------------
// Calls `tick` on a thread of its own every `periodMs` at absolute deadlines (timer.cpp).
class PeriodicTimer {
public:
    PeriodicTimer();
    ~PeriodicTimer();
    PeriodicTimer(const PeriodicTimer&) = delete;
    PeriodicTimer& operator=(const PeriodicTimer&) = delete;

    // False when already running, or for a period or tick that is none.
    bool start(int periodMs, std::function<void()> tick);
    // Ends and joins the thread: no tick runs after it returns.
    void stop();
    // Wakes only every n periods and runs the ticks due meanwhile (1: every period). Any thread.
    void batchTicks(int n);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
