#include "game/display.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <unistd.h>

#include <cstdio>
#include <iterator>
#include <string>

#include "game/player_folder.h"
#include "platform/regular_file.h"
#include "platform/say.h"
#include "puzzle/shared_state.h"
#include "puzzle/tray_view.h"

namespace {

constexpr const char* kShutdownCaption = "SHUTDOWN ERROR";
constexpr const char* kConfigCaption = "WAIT FOR CONFIG ERROR";
constexpr const char* kWindowFailure = "AHH... It blew up creating the window!";

bool startInWindowAsked = false;

std::int32_t readLittleEndian32(const std::uint8_t* bytes) {
    const std::uint32_t value = std::uint32_t{bytes[0]} | (std::uint32_t{bytes[1]} << 8) |
                                (std::uint32_t{bytes[2]} << 16) | (std::uint32_t{bytes[3]} << 24);
    return static_cast<std::int32_t>(value);
}

}  // namespace

DisplaySettings parseDisplaySettings(const std::uint8_t* bytes, std::size_t length) {
    DisplaySettings settings;
    if (length >= 1) settings.useSound = bytes[0];
    if (length >= 5) settings.resolutionIndex = readLittleEndian32(bytes + 1);
    if (length >= 9) settings.depthIndex = readLittleEndian32(bytes + 5);
    if (length >= 13) settings.refreshIndex = readLittleEndian32(bytes + 9);
    return settings;
}

bool readDisplaySettings(const char* path, DisplaySettings& settings) {
    // Only a regular file counts, opened without waiting: a FIFO, a device or
    // a folder in the file's place is no settings file, and waiting on it
    // would hold the game before its window for good.
    std::size_t size = 0;
    const int file = platform::openRegularFile(path, size);
    if (file < 0) return false;
    std::uint8_t bytes[kSettingsFileSize] = {};
    const std::size_t length = platform::readUpTo(file, bytes, sizeof bytes);
    close(file);
    settings = parseDisplaySettings(bytes, length);
    return true;
}

DisplayMode displayModeFor(const DisplaySettings& settings) {
    // The index tables; an index they do not list takes the fallback.
    struct Size {
        int width;
        int height;
    };
    constexpr Size kResolutions[] = {{640, 480},  {800, 600},   {1024, 768},
                                     {1152, 864}, {1280, 1024}, {1600, 1200}};
    constexpr Size kFallbackResolution = {1024, 768};
    // Index 6, "Desktop": the screen as the desktop has it, no mode switch.
    constexpr std::int32_t kDesktopResolution = 6;
    constexpr int kColorBits[] = {16, 32};
    constexpr int kFallbackColorBits = 32;
    // Index 7 asks for no rate of its own: the display keeps its default.
    constexpr int kRefreshRates[] = {60, 70, 72, 75, 85, 100, 120, 0};
    constexpr int kFallbackRefreshRate = 75;

    auto listed = [](std::int32_t index, std::size_t count) {
        return index >= 0 && static_cast<std::size_t>(index) < count;
    };
    const std::int32_t resolution = settings.resolutionIndex;
    const Size size = listed(resolution, std::size(kResolutions)) ? kResolutions[resolution]
                                                                  : kFallbackResolution;
    DisplayMode mode;
    mode.width = size.width;
    mode.height = size.height;
    mode.colorBits = listed(settings.depthIndex, std::size(kColorBits))
                         ? kColorBits[settings.depthIndex]
                         : kFallbackColorBits;
    mode.refreshRate = listed(settings.refreshIndex, std::size(kRefreshRates))
                           ? kRefreshRates[settings.refreshIndex]
                           : kFallbackRefreshRate;
    mode.desktop = resolution == kDesktopResolution;
    return mode;
}

namespace {

std::filesystem::path& settingsProgramStandIn() {
    static std::filesystem::path standIn;
    return standIn;
}

// Starts the settings program and waits for it. False (after saying so)
// when the wait failed or a quit signal ended it; a program that could not
// start is said, and counts as one that ended without writing.
bool askForSettings() {
    const platform::RunResult result = runSettingsProgramSaying();
    return result == platform::RunResult::Finished || result == platform::RunResult::CouldNotStart;
}

// The settings file as it stands now: whether it was read, and what it holds
// (the defaults when it was not).
struct SettingsOnDisk {
    bool read = false;
    DisplaySettings settings;

    friend bool operator==(const SettingsOnDisk&, const SettingsOnDisk&) = default;
};

SettingsOnDisk readSettingsOnDisk() {
    SettingsOnDisk onDisk;
    onDisk.read = readDisplaySettings(kSettingsFileName, onDisk.settings);
    return onDisk;
}

// Sets soundEnabled from the settings and opens the window at their mode.
// Without a file the defaults stand: sound on, 1024 x 768, 32 bits, 75 Hz.
bool openWindowFor(const char* title, const SettingsOnDisk& onDisk, void (*beforeShowing)()) {
    soundEnabled = !onDisk.read || onDisk.settings.useSound == 1;
    if (createRenderWindow(title, displayModeFor(onDisk.settings), beforeShowing)) return true;
    platform::showMessage(kShutdownCaption, kWindowFailure, platform::MessageIcon::Information);
    return false;
}

}  // namespace

std::filesystem::path settingsProgram() {
    if (!settingsProgramStandIn().empty()) return settingsProgramStandIn();
    return installedPlaces(gameProgram()).config;
}

void useSettingsProgram(std::filesystem::path program) {
    settingsProgramStandIn() = std::move(program);
}

platform::RunResult runSettingsProgram(int* exitCode) {
    const std::filesystem::path program = settingsProgram();
    // Without the game's own path there is no program to trust.
    if (program.empty() || !program.has_parent_path()) return platform::RunResult::CouldNotStart;
    return platform::runAndWait(program.c_str(), exitCode);
}

platform::RunResult runSettingsProgramSaying(int* exitCode) {
    const platform::RunResult result = runSettingsProgram(exitCode);
    if (result == platform::RunResult::CouldNotStart) {
        platform::showMessage(kConfigCaption, "Error executing config program",
                              platform::MessageIcon::Information);
    } else if (result == platform::RunResult::WaitFailed) {
        platform::showMessage(kConfigCaption, "Error waiting for program to start",
                              platform::MessageIcon::Information);
    }
    return result;
}

bool openDisplay(const char* title, void (*beforeShowing)()) {
    soundEnabled = true;
    // Without any display there is nothing to choose a mode for: one line says
    // why (no box can show), and the game ends.
    std::string failure;
    if (!platform::startVideo(&failure)) {
        platform::say("%s: %s (%s)", kShutdownCaption, kWindowFailure, failure.c_str());
        return false;
    }

    SettingsOnDisk onDisk = readSettingsOnDisk();
    if (!onDisk.read) {
        // No settings yet: the settings program writes them, and the game
        // waits for it to end before it reads the file again.
        if (!askForSettings()) return false;
        onDisk = readSettingsOnDisk();
    }
    if (openWindowFor(title, onDisk, beforeShowing)) return true;

    // The display refused the mode. The player chooses again in the settings
    // program, and the game tries once more with that choice; it never picks
    // a mode of its own. Cancel there leaves the settings as they were, and
    // the game ends.
    if (!askForSettings()) return false;
    const SettingsOnDisk chosen = readSettingsOnDisk();
    if (chosen == onDisk) return false;
    return openWindowFor(title, chosen, beforeShowing);
}

bool createRenderWindow(const char* title, const DisplayMode& mode, void (*beforeShowing)()) {
    // The platform switches the mode, hides the pointer and opens the window
    // with its context current; when it fails it has already put everything back.
    if (!platform::openWindow(title, mode, startInWindowAsked, beforeShowing)) return false;
    // The display's closest mode may be larger than the one asked for: the
    // viewport covers the window the display really gave.
    const DisplayMode given = platform::windowMode(mode);
    resizeViewport(given.width, given.height);
    setupRenderState();
    return true;
}

void setupRenderState() {
    if (!platform::glContextCurrent()) return;
    glEnable(GL_TEXTURE_2D);
    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 0.5f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_NORMALIZE);

    const GLfloat ambient[] = {0.5f, 0.5f, 0.5f, 1.0f};
    const GLfloat diffuse[] = {1.0f, 1.0f, 1.0f, 1.0f};
    // Given right after resizeViewport loaded the identity, so light 1 sits
    // 250 units above the eye and stays fixed to the viewer for the whole run.
    const GLfloat position[] = {0.0f, 250.0f, 0.0f, 1.0f};
    glLightfv(GL_LIGHT1, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT1, GL_POSITION, position);
    glEnable(GL_LIGHT1);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);

    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
}

void resizeViewport(int width, int height) {
    // Size messages that arrive before the context exists change nothing.
    if (!platform::glContextCurrent()) return;
    if (height == 0) height = 1;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // 45 degrees from top to bottom, or across a window taller than it is wide.
    gluPerspective(verticalViewAngleDegrees(width, height),
                   static_cast<double>(width) / static_cast<double>(height), kNearPlane, kFarPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void startInWindow(bool inWindow) { startInWindowAsked = inWindow; }

bool startsInWindow() { return startInWindowAsked; }

void switchFullScreenAndWindow() {
    if (!platform::setWindowed(!platform::windowed())) return;
    // The size message may come later, or not at all when the size stays.
    const DisplayMode given = platform::windowMode(DisplayMode{});
    resizeViewport(given.width, given.height);
}

void makeFrameOpaque() {
    // Only the alpha channel, to 1; the game's clear colour and colour mask stay.
    glPushAttrib(GL_COLOR_BUFFER_BIT);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glPopAttrib();
}

void presentFrame() {
    // A frame buffer that came with alpha after all would let a compositor
    // show the game see-through (the game clears to an alpha of 0.5).
    if (platform::framebufferHasAlpha()) makeFrameOpaque();
    platform::presentFrame();
}

void closeDisplay() { platform::closeWindow(); }
