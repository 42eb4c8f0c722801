// Over the full-screen window the pointer hides after kPointerShownMs still
// and the tick holds it out of the way (requestPointerHold). When the mouse
// moves again the pointer comes back where it was hidden from, moved as far as
// the mouse has moved since, so it never shows up far from where the player
// left it. Mouse events made before it got back still count from the held
// place: they are moved by the same step, so that no click ever acts there.
// Where the pointer cannot be moved (Wayland) it hides where it is and is not
// held. A click while the pointer is hidden only shows it: the player could
// not see where it was. In a window on the desktop the pointer is the player's.
#include "platform/pointer_sdl.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>

#include "platform/platform_state.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

PointerState& pointer = platformState().pointer;
// A pending pointer hold: bit 63 set when one waits, then x and y as 31 bits each.
std::atomic<std::uint64_t>& pointerHoldRequest = platformState().pointerHoldRequest;
constexpr std::uint64_t kHoldPending = std::uint64_t{1} << 63;
constexpr std::uint64_t kCoordinateMask = (std::uint64_t{1} << 31) - 1;

// Where the pointer really is on the screen now. SDL's own answer is a cache
// that a move made by another program (another client's warp) does not
// refresh, so on X the server is asked. False when the position cannot be known.
bool pointerPosition(int& x, int& y) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(pointer.window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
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

void windowOrigin(int& x, int& y) {
    x = 0;
    y = 0;
    if (pointer.window != nullptr) SDL_GetWindowPosition(pointer.window, &x, &y);
}

void showCursor(bool shown) {
    if (shown == !pointer.hidden) return;
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
    pointer.hidden = !shown;
}

// Minimised, hidden or behind a window that has the keyboard, the game
// leaves the pointer to the desktop.
bool windowHasThePointer() {
    if (pointer.window == nullptr) return false;
    const std::uint32_t flags = SDL_GetWindowFlags(pointer.window);
    return (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) == 0 &&
           (flags & SDL_WINDOW_INPUT_FOCUS) != 0;
}

// Moves the pointer to (x, y) of the screen; false where it cannot be moved.
bool movePointerTo(int x, int y) {
    if (SDL_WarpMouseGlobal(x, y) != 0) {
        pointer.cannotMove = true;
        return false;
    }
    int originX = 0;
    int originY = 0;
    windowOrigin(originX, originY);
    pointer.seenX = x - originX;
    pointer.seenY = y - originY;
    return true;
}

// The hidden pointer goes to the held place, and where it was is remembered.
void hold(int x, int y) {
    int fromX = x;
    int fromY = y;
    if (!pointerPosition(fromX, fromY)) {
        fromX = x;
        fromY = y;
    }
    pointer.returning = false;
    if (!movePointerTo(x, y)) return;
    pointer.held = true;
    pointer.heldX = x;
    pointer.heldY = y;
    pointer.hiddenFromX = fromX;
    pointer.hiddenFromY = fromY;
}

// The held pointer, found at (nowX, nowY) of the screen, goes back where it
// was hidden from, moved as the mouse has moved since, inside the window.
void bringBack(int nowX, int nowY) {
    if (!pointer.held) return;
    pointer.held = false;
    int originX = 0;
    int originY = 0;
    int width = 1;
    int height = 1;
    windowOrigin(originX, originY);
    if (pointer.window != nullptr) SDL_GetWindowSize(pointer.window, &width, &height);
    const int x = std::clamp(pointer.hiddenFromX + nowX - pointer.heldX, originX,
                             originX + std::max(width, 1) - 1);
    const int y = std::clamp(pointer.hiddenFromY + nowY - pointer.heldY, originY,
                             originY + std::max(height, 1) - 1);
    if ((x == nowX && y == nowY) || !movePointerTo(x, y)) return;
    pointer.returning = true;
    pointer.returnX = x - nowX;
    pointer.returnY = y - nowY;
}

// The mouse moved or clicked at (x, y) of the window: the pointer shows for a
// while, brought back first when it was held.
void pointerActive(int x, int y) {
    int originX = 0;
    int originY = 0;
    windowOrigin(originX, originY);
    bringBack(originX + x, originY + y);
    pointer.active = Clock::now();
    showCursor(true);
}

}  // namespace

void pointerWindowOpened(SDL_Window* window, bool windowed) {
    pointer = PointerState{};
    pointer.window = window;
    pointer.windowed = windowed;
    // Hidden once the window exists, so that its very first appearance shows
    // no pointer (SDL applies the cursor to the windows it has).
    pointer.hidden = windowed;
    showCursor(windowed);
    int x = 0;
    int y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    int originX = 0;
    int originY = 0;
    windowOrigin(originX, originY);
    pointer.seenX = x - originX;
    pointer.seenY = y - originY;
}

void pointerWindowed(bool windowed) {
    pointer.windowed = windowed;
    if (windowed) {
        int x = 0;
        int y = 0;
        if (pointer.held && pointerPosition(x, y)) bringBack(x, y);
        pointer.held = false;
        showCursor(true);
    } else {
        // Held from the next tick's request on.
        showCursor(false);
    }
}

void pointerWindowClosing() {
    if (pointer.held) movePointerTo(pointer.hiddenFromX, pointer.hiddenFromY);
    pointer.held = false;
    showCursor(true);
    pointer.window = nullptr;
}

void carryOutPointerHold() {
    const std::uint64_t request = pointerHoldRequest.exchange(0);
    if (pointer.window == nullptr || pointer.windowed) return;
    if (!windowHasThePointer()) {
        // The desktop's pointer is free meanwhile: wherever the player takes
        // it is where it is when the game has it back.
        pointer.held = false;
        return;
    }
    if ((request & kHoldPending) == 0) return;
    const int x = static_cast<int>((request >> 31) & kCoordinateMask);
    const int y = static_cast<int>(request & kCoordinateMask);
    if (!pointer.hidden) {
        if (Clock::now() - pointer.active < std::chrono::milliseconds(kPointerShownMs)) return;
        showCursor(false);
        hold(x, y);
        return;
    }
    if (!pointer.held) {
        if (!pointer.cannotMove) hold(x, y);
        return;
    }
    // Held and away from its place: the mouse moved before its motion reached
    // us. A warp also costs the X server work on every pass of the loop, so
    // nothing moves it while it stays put.
    int currentX = 0;
    int currentY = 0;
    if (pointerPosition(currentX, currentY) && (currentX != x || currentY != y)) {
        int originX = 0;
        int originY = 0;
        windowOrigin(originX, originY);
        pointerActive(currentX - originX, currentY - originY);
    }
}

void translateMouse(const SDL_Event& event, std::deque<Message>& out) {
    if (event.type == SDL_MOUSEMOTION) {
        // Our own moves come back as motion to where we put the pointer.
        if (event.motion.x == pointer.seenX && event.motion.y == pointer.seenY) {
            pointer.returning = false;
            return;
        }
        if (!pointer.returning) {
            pointer.seenX = event.motion.x;
            pointer.seenY = event.motion.y;
        }
        pointerActive(event.motion.x, event.motion.y);
        return;
    }
    if (event.type != SDL_MOUSEBUTTONDOWN || event.button.button != SDL_BUTTON_LEFT) return;
    const bool hidden = pointer.hidden;
    int x = event.button.x;
    int y = event.button.y;
    if (pointer.returning) {
        x += pointer.returnX;
        y += pointer.returnY;
    }
    pointerActive(event.button.x, event.button.y);
    // A click while the pointer is hidden only shows it: the player could not
    // see where it was.
    if (hidden || pointer.window == nullptr) return;
    Message message;
    message.type = MessageType::LeftButtonDown;
    message.x = x;
    message.y = y;
    SDL_GetWindowSize(pointer.window, &message.width, &message.height);
    out.push_back(message);
}

void pointerEventsTakenUp() { pointer.returning = false; }

void setPointerPosition(int x, int y) {
    std::string ignored;
    if (!startVideo(&ignored)) return;
    SDL_WarpMouseGlobal(x, y);
}

// Carried out by the next peekMessage, and only while the game's window is
// full-screen, shown, has the keyboard focus and hides the pointer. A hidden
// pointer is put there as it hides; found elsewhere afterwards, the mouse
// has moved, and it shows.
void requestPointerHold(int x, int y) {
    const auto clampedX = static_cast<std::uint64_t>(x < 0 ? 0 : x) & kCoordinateMask;
    const auto clampedY = static_cast<std::uint64_t>(y < 0 ? 0 : y) & kCoordinateMask;
    pointerHoldRequest.store(kHoldPending | (clampedX << 31) | clampedY);
}

}  // namespace platform
