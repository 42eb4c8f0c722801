// A stand-in for the platform services with no display at all, for tests of
// the game's start-up, main loop and shutdown: it opens no window (and makes
// no GL context current), hands out the messages a test queued, and keeps a
// journal of every call. Link platform_null.cpp into the test itself, so that
// its definitions take the place of the SDL ones.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform::null {

// Every platform call so far, in order: "setPointerPosition 320 240",
// "runAndWait ./config", "openWindow Quillmere 1024x768x32@75" (with " in a
// window" added when asked; "desktop" for the desktop's own size),
// "setWindowed 1", "peek KeyDown 39",
// "present", "closeWindow", "showMessage SHUTDOWN ERROR: ...".
const std::vector<std::string>& journal();
// Runs on every call, after it is written to the journal; a test looks at the
// game's state there.
void setObserver(std::function<void(const std::string& call)> observer);
// Messages peekMessage hands out, in order, before anything posted later.
void queueMessage(const Message& message);
// What openWindow answers (true unless set).
void setOpenWindowResult(bool opens);
// What runAndWait answers (Finished unless set); the program is not started.
void setRunResult(RunResult result);
// Back to the start: empty journal and queue, no observer, the default answers.
void reset();

}  // namespace platform::null
