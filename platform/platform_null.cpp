// The platform with no display: see platform_null.h. Single-threaded like
// the real one, except requestPointerHold, which only records the request.
#include "platform/platform_null.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/say.h"

namespace platform {
namespace {

struct NullState {
    std::vector<std::string> journal;
    std::function<void(const std::string&)> observer;
    std::deque<Message> queued;
    std::deque<Message> posted;
    bool opens = true;
    RunResult runResult = RunResult::Finished;
    bool windowOpen = false;
    bool windowed = false;
};

NullState& state() {
    static NullState instance;
    return instance;
}

std::atomic<bool> pointerHoldRequested{false};

void record(const std::string& call) {
    state().journal.push_back(call);
    if (state().observer) state().observer(call);
}

const char* typeName(MessageType type) {
    switch (type) {
        case MessageType::KeyDown:
            return "KeyDown";
        case MessageType::KeyUp:
            return "KeyUp";
        case MessageType::SysKeyDown:
            return "SysKeyDown";
        case MessageType::SysKeyUp:
            return "SysKeyUp";
        case MessageType::Activate:
            return "Activate";
        case MessageType::Close:
            return "Close";
        case MessageType::Size:
            return "Size";
        case MessageType::Quit:
            return "Quit";
        case MessageType::LeftButtonDown:
            return "LeftButtonDown";
    }
    return "?";
}

}  // namespace

namespace null {

const std::vector<std::string>& journal() { return state().journal; }
void setObserver(std::function<void(const std::string&)> observer) {
    state().observer = std::move(observer);
}
void queueMessage(const Message& message) { state().queued.push_back(message); }
void setOpenWindowResult(bool opens) { state().opens = opens; }
void setRunResult(RunResult result) { state().runResult = result; }
void reset() { state() = NullState{}; }

}  // namespace null

bool peekMessage(Message& message) {
    pointerHoldRequested = false;
    std::deque<Message>& source = !state().queued.empty() ? state().queued : state().posted;
    if (source.empty()) return false;
    message = source.front();
    source.pop_front();
    record(std::string("peek ") + typeName(message.type) + " " + std::to_string(message.wParam));
    return true;
}

void postQuit(int exitCode) {
    Message quit;
    quit.type = MessageType::Quit;
    quit.wParam = static_cast<std::uint32_t>(exitCode);
    state().posted.push_back(quit);
    record("postQuit " + std::to_string(exitCode));
}

bool startVideo(std::string*) { return true; }

bool openWindow(const char* title, const DisplayMode& mode, bool inWindow,
                void (*beforeShowing)()) {
    const std::string size = mode.desktop
                                 ? std::string("desktop")
                                 : std::to_string(mode.width) + "x" + std::to_string(mode.height);
    record(std::string("openWindow ") + title + " " + size + "x" + std::to_string(mode.colorBits) +
           "@" + std::to_string(mode.refreshRate) + (inWindow ? " in a window" : ""));
    state().windowOpen = state().opens;
    state().windowed = state().opens && inWindow;
    if (state().opens && beforeShowing != nullptr) beforeShowing();
    return state().opens;
}

void closeWindow() {
    record("closeWindow");
    state().windowOpen = false;
    state().windowed = false;
}

bool setWindowed(bool windowed) {
    record(std::string("setWindowed ") + (windowed ? "1" : "0"));
    if (!state().windowOpen) return false;
    state().windowed = windowed;
    return true;
}

bool windowed() { return state().windowed; }

DisplayMode windowMode(const DisplayMode& asked) { return asked; }

void presentFrame() {
    record("present");
    // Paced, as the real one is, so a loop that waits for the tick never spins.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

WindowView windowView() { return WindowView::Seen; }

bool frameWanted() { return true; }

long framesShown() {
    long presents = 0;
    for (const std::string& call : state().journal) presents += call == "present" ? 1 : 0;
    return presents;
}

void waitForMessageOrFrame() {
    record("wait");
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

bool framebufferHasAlpha() { return false; }

bool glContextCurrent() { return false; }

bool windowFocused() { return false; }

void showMessage(const char* caption, const char* text, MessageIcon) {
    platform::say("%s: %s", caption, text);
    record(std::string("showMessage ") + caption + ": " + text);
}

void setPointerPosition(int x, int y) {
    record("setPointerPosition " + std::to_string(x) + " " + std::to_string(y));
}

void requestPointerHold(int, int) { pointerHoldRequested = true; }

bool quitSignalWaiting() { return state().runResult == RunResult::Interrupted; }

RunResult runAndWait(const char* program, int* exitCode) {
    record(std::string("runAndWait ") + program);
    if (exitCode != nullptr) *exitCode = 0;
    return state().runResult;
}

}  // namespace platform
