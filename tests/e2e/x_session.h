// Helpers for driving the real game in a real X server: start a private
// X server on a free display, start the game in a working folder of its own,
// find its window by title, look at the screen and the pointer, and ask the
// window to close the way a window manager does.
#pragma once

#include <sys/types.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;
using XDisplayHandle = _XDisplay*;
using XWindowId = unsigned long;

namespace e2e {

using namespace std::chrono_literals;

// A fresh folder under the system's temporary folder, removed on destruction.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// An X server of our own. Xvfb by default; `command` replaces it (for Xorg).
// The server picks a free display itself (-displayfd).
class XServer {
public:
    // Xvfb with one 1024x768x24 screen.
    XServer();
    explicit XServer(std::vector<std::string> command);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool running() const { return display_ != nullptr; }
    const std::string& name() const { return name_; }  // ":N"
    XDisplayHandle display() const { return display_; }
    const std::string& failure() const { return failure_; }

    // The viewable top-level window titled `title`, or the one in a window
    // manager's frame, waiting up to `timeout`.
    std::optional<XWindowId> findWindow(const std::string& title,
                                        std::chrono::milliseconds timeout = 6s) const;
    // Width and height of a window (the root window when 0).
    std::pair<int, int> windowSize(XWindowId window = 0) const;
    // The window's pixels as 0xRRGGBB, row by row.
    std::vector<unsigned> capture(XWindowId window) const;
    // Waits until the window shows anything but black (the game's first
    // frames are black until its fade-in begins); false after `timeout`.
    bool waitUntilLit(XWindowId window, std::chrono::milliseconds timeout = 20s) const;
    // True when the cursor the server shows now has no visible pixel.
    bool cursorHidden() const;
    // The window manager's close: WM_PROTOCOLS / WM_DELETE_WINDOW.
    void requestClose(XWindowId window) const;
    // What a window manager does to minimise and restore.
    void unmap(XWindowId window) const;
    void map(XWindowId window) const;
    // What a window manager does to give a window the keyboard.
    void focus(XWindowId window) const;
    // The window that has the keyboard now.
    XWindowId focusedWindow() const;

private:
    void start(std::vector<std::string> command);

    pid_t pid_ = -1;
    std::string name_;
    std::string failure_;
    XDisplayHandle display_ = nullptr;
};

// Runs `command` with DISPLAY set to `displayName` (empty: no DISPLAY) and
// returns its standard output; the exit status goes to `status` when given.
std::string runTool(const std::vector<std::string>& command, const std::string& displayName,
                    int* status = nullptr);

// The game, started in `folder` with the given X display (empty: none), from
// a link to it there unless it already stands there (the game keeps its files
// where it stands). Its messages go to standard error only and its sound
// nowhere, unless `environment` says otherwise.
class GameProcess {
public:
    // `environment` ("NAME=value" sets, a bare "NAME" removes) adds to or
    // replaces what the game is given; `arguments` follow the program's name;
    // `launcher` (a command and its arguments, such as setpriv's) runs the
    // game when given. Without `standInFolder` the game is started from where
    // it lies, as a player starts the installed game from any folder.
    GameProcess(const std::filesystem::path& executable, const std::filesystem::path& folder,
                const std::string& displayName, const std::vector<std::string>& environment = {},
                const std::vector<std::string>& arguments = {},
                const std::vector<std::string>& launcher = {}, bool standInFolder = true);
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    pid_t pid() const { return pid_; }
    bool started() const { return pid_ > 0; }
    // The exit code once the game ended within `timeout`; -1 when killed by a
    // signal; nothing when it still runs.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout);
    void signal(int number) const;
    // Everything the game wrote to standard error so far.
    std::string errors() const;

private:
    pid_t pid_ = -1;
    std::optional<int> exitCode_;
    std::filesystem::path errorsPath_;
};

// A working folder the game can start in: its data folder (the build's run
// folder's data when it has the pictures, else one plain picture) and,
// when given, a settings file.
void prepareGameFolder(const std::filesystem::path& folder, const std::filesystem::path& runData,
                       const std::vector<unsigned char>& settings);
// A settings file's 13 bytes.
std::vector<unsigned char> settingsFile(unsigned char sound, int resolution, int depth,
                                        int refresh);
// The game copied into `folder`, so that the settings program beside it is
// the one in that folder (a stand-in); returns the copy's path.
std::filesystem::path copyGameInto(const std::filesystem::path& game,
                                   const std::filesystem::path& folder);
// A stand-in settings program: a shell script running `body`, placed as ./config.
void writeConfigStandIn(const std::filesystem::path& folder, const std::string& body);
// Writes Quillmere.sav into `folder` as the game would have saved it: `board`
// indexed [column][row] with its gap at (blankX, blankY), the standard solved
// reference, and picture `shownPicture` on the tiles (the stored next picture,
// shownPicture + 1, is never read back).
void writeSavedGame(const std::filesystem::path& folder,
                    const std::array<std::array<std::int16_t, 4>, 4>& board, int blankX, int blankY,
                    int shownPicture);
// The window pixel (from the top left) of a width x height game window that
// shows a point of the board frame, z units in front of it, with the tray
// unturned: the eye at (0, 0, 30), a 45 degree view, the board frame at (-6, 5).
std::pair<int, int> pixelShowingBoardPoint(double boardX, double boardY, double z, int width,
                                           int height);
// CPU seconds (user and system) the process has used, from /proc/<pid>/stat.
double cpuSeconds(pid_t pid);

}  // namespace e2e
