// The display layer: the settings file "ZEK.cfg" and its mode tables, the
// full-screen window with its GL context and fixed rendering state, the
// viewport, presenting frames and putting the desktop back at the end.
// Everything here runs on the main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "platform/platform.h"

using DisplayMode = platform::DisplayMode;

// The four fields of the settings file, as read. The defaults are what a
// missing file gives (and what the settings program offers first).
struct DisplaySettings {
    std::uint8_t useSound = 1;         // 1 = sound on, anything else off
    std::int32_t resolutionIndex = 2;  // 1024 x 768
    std::int32_t depthIndex = 1;       // 32 bits
    std::int32_t refreshIndex = 3;     // 75 Hz

    friend bool operator==(const DisplaySettings&, const DisplaySettings&) = default;
};

constexpr const char* kSettingsFileName = "ZEK.cfg";
constexpr std::size_t kSettingsFileSize = 13;

// The settings held in the first `length` bytes of a settings file. A field
// that the bytes do not hold whole keeps its default; bytes past 13 are ignored.
DisplaySettings parseDisplaySettings(const std::uint8_t* bytes, std::size_t length);
// Reads the settings file at `path`; false (and `settings` untouched) when it
// does not open or is not a regular file (a FIFO, a device, a folder), which
// the game treats as a missing file. Never waits.
bool readDisplaySettings(const char* path, DisplaySettings& settings);
// The mode the settings ask for, by the index tables; an unlisted index takes
// the table's fallback. Refresh index 7 asks for no rate of its own (0).
// Resolution index 6, "Desktop", asks for the desktop's own size and rate
// (`desktop`); an older reader took it for 1024 x 768, as any unlisted index.
DisplayMode displayModeFor(const DisplaySettings& settings);

// The settings program the game starts: the one that stands beside the game
// program (installed: libexec/quillmere/config), never one found through the
// working folder.
std::filesystem::path settingsProgram();
// Puts a stand-in in the settings program's place (tests); an empty path
// brings the real one back.
void useSettingsProgram(std::filesystem::path program);
// Starts the settings program in the working folder, without a shell or a
// search path, and waits for it to end; its exit code goes to `exitCode`
// when it finished. A quit signal meanwhile ends it (Interrupted).
platform::RunResult runSettingsProgram(int* exitCode = nullptr);
// The same, and a program that could not start or a wait that failed is said
// in the settings program's box ("WAIT FOR CONFIG ERROR").
platform::RunResult runSettingsProgramSaying(int* exitCode = nullptr);

// Reads the settings (starting the settings program first when the file is
// missing), sets soundEnabled and opens the window. A mode the display
// refuses is said, then the settings program lets the player choose again
// and the window is tried once more with that choice. False, after showing
// why, when there is no window; a quit signal while the settings program
// runs ends it and gives false without a word. `beforeShowing`, when given,
// runs once the settings have been read, soundEnabled set and the window and
// its context made, right before the window is shown (what may go on
// meanwhile, such as loading the sounds: see platform::openWindow).
bool openDisplay(const char* title, void (*beforeShowing)() = nullptr);
// Switches the display and opens the window and its context (in a window on
// the desktop when startInWindow asked for it), running `beforeShowing` just
// before it shows; false, with the desktop's mode as it was, when the display
// refuses or any step fails.
bool createRenderWindow(const char* title, const DisplayMode& mode,
                        void (*beforeShowing)() = nullptr);
// Whether the window opens as a window on the desktop (--window) rather than full-screen.
void startInWindow(bool inWindow);
bool startsInWindow();
// F11: full-screen to a resizable window and back, keeping the GL context and
// its textures; the viewport follows the new size.
void switchFullScreenAndWindow();
// The fixed GL state: textures, smooth shading, depth test, two lights, back-face culling.
void setupRenderState();
// Viewport and projection for a client area: 45 degrees from top to bottom, or
// from side to side in a window taller than it is wide, so that the tray fits
// either way (tray_view.h). A height of 0 counts as 1.
// Does nothing while no GL context is current.
void resizeViewport(int width, int height);
// Sets the current frame's alpha to 1, and changes nothing else.
void makeFrameOpaque();
// Shows the finished frame, made opaque first where the frame buffer has
// alpha after all (EGL may choose such a one).
void presentFrame();
// Puts the desktop's mode back and releases the context and the window.
void closeDisplay();
