#include "tests/e2e/x_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/puzzle/saved_game_bytes.h"

extern char** environ;

namespace e2e {
namespace {

std::vector<char*> argvOf(std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    return argv;
}

// The current environment with `overrides` ("NAME=value" sets, "NAME" removes).
std::vector<std::string> environmentWith(const std::vector<std::string>& overrides) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        bool replaced = false;
        for (const auto& change : overrides) {
            if (change.substr(0, change.find('=')) == name) replaced = true;
        }
        if (!replaced) result.push_back(text);
    }
    for (const auto& change : overrides) {
        if (change.find('=') != std::string::npos) result.push_back(change);
    }
    return result;
}

std::vector<std::string> displayOverrides(const std::string& displayName) {
    std::vector<std::string> overrides = {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    overrides.push_back(displayName.empty() ? std::string("DISPLAY") : "DISPLAY=" + displayName);
    return overrides;
}

// A black 8 x 8 picture, 24 bits, bottom row first.
void writePlainPicture(const std::filesystem::path& path) {
    const int side = 8;
    const int imageBytes = side * side * 3;
    const int fileBytes = 54 + imageBytes;
    std::vector<unsigned char> file(static_cast<std::size_t>(fileBytes), 0);
    auto put32 = [&](int offset, int value) {
        for (int i = 0; i < 4; ++i)
            file[static_cast<std::size_t>(offset + i)] =
                static_cast<unsigned char>(value >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, fileBytes);
    put32(10, 54);
    put32(14, 40);
    put32(18, side);
    put32(22, side);
    file[26] = 1;
    file[28] = 24;
    put32(34, imageBytes);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), fileBytes);
}

// Starts a long-lived child (an X server, the game) that dies with this
// process, so that a test killed by a time-out leaves nothing running.
// Standard input and output go to /dev/null, standard error to `errorsPath`
// (or /dev/null); -1 when it cannot start.
pid_t startChild(std::vector<std::string> command, std::vector<std::string> environment,
                 const std::string& folder, const std::string& errorsPath) {
    auto argv = argvOf(command);
    auto envp = argvOf(environment);
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child != 0) return child;
    // Only async-signal-safe calls from here on.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(127);
    const int nothing = open("/dev/null", O_RDWR);
    const int errors =
        errorsPath.empty() ? nothing : open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(nothing, 0);
    dup2(nothing, 1);
    dup2(errors, 2);
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
}

// Windows come and go while the tests look at them (the game's own
// short-lived windows among them): a request about a window that has just
// gone is no failure of the test, so X errors are ignored rather than fatal.
int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

TempFolder::TempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quillmere-e2e-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

XServer::XServer()
    : XServer({"Xvfb", "-displayfd", "{fd}", "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               "-noreset"}) {}

XServer::XServer(std::vector<std::string> command) { start(std::move(command)); }

void XServer::start(std::vector<std::string> command) {
    int channel[2];
    if (pipe(channel) != 0) {
        failure_ = "no pipe";
        return;
    }
    fcntl(channel[0], F_SETFD, FD_CLOEXEC);
    for (auto& word : command) {
        if (word == "{fd}") word = std::to_string(channel[1]);
    }
    const std::string program = command[0];
    pid_ = startChild(std::move(command), environmentWith({}), "", "");
    close(channel[1]);
    if (pid_ <= 0) {
        pid_ = -1;
        close(channel[0]);
        failure_ = "cannot start " + program;
        return;
    }

    // The server writes its display number once it accepts connections.
    std::string number;
    pollfd waitFor{channel[0], POLLIN, 0};
    const auto giveUp = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < giveUp) {
        if (poll(&waitFor, 1, 100) <= 0) continue;
        char c = 0;
        if (read(channel[0], &c, 1) != 1) break;
        if (c == '\n') break;
        number.push_back(c);
    }
    close(channel[0]);
    if (number.empty()) {
        failure_ = program + " did not report a display";
        return;
    }
    name_ = ":" + number;
    XSetErrorHandler(ignoreXErrors);
    display_ = XOpenDisplay(name_.c_str());
    if (display_ == nullptr) failure_ = "cannot connect to " + name_;
}

XServer::~XServer() {
    if (display_ != nullptr) XCloseDisplay(display_);
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        const auto giveUp = std::chrono::steady_clock::now() + 5s;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > giveUp) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(10ms);
        }
    }
}

namespace {

// True when `window` is viewable and titled `title`, the title read as
// stored, whatever its encoding (SDL's message boxes store theirs as UTF-8,
// which XFetchName does not return).
bool viewableTitled(Display* display, Window window, const std::string& title) {
    XTextProperty name{};
    if (XGetWMName(display, window, &name) == 0 || name.value == nullptr) return false;
    const std::string text(reinterpret_cast<const char*>(name.value), name.nitems);
    XFree(name.value);
    XWindowAttributes attributes;
    return title == text && XGetWindowAttributes(display, window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

// The child of `window` titled `title`, or with `frames` a child of one of
// its children: a window manager puts each window into a frame of its own.
std::optional<Window> childTitled(Display* display, Window window, const std::string& title,
                                  bool frames) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return std::nullopt;
    std::optional<Window> found;
    for (unsigned i = 0; i < count && !found; ++i) {
        if (viewableTitled(display, children[i], title)) found = children[i];
    }
    for (unsigned i = 0; i < count && !found && frames; ++i)
        found = childTitled(display, children[i], title, false);
    if (children != nullptr) XFree(children);
    return found;
}

}  // namespace

std::optional<XWindowId> XServer::findWindow(const std::string& title,
                                             std::chrono::milliseconds timeout) const {
    if (display_ == nullptr) return std::nullopt;
    const auto giveUp = std::chrono::steady_clock::now() + timeout;
    do {
        if (auto found = childTitled(display_, DefaultRootWindow(display_), title, true))
            return found;
        std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < giveUp);
    return std::nullopt;
}

std::pair<int, int> XServer::windowSize(XWindowId window) const {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, window == 0 ? DefaultRootWindow(display_) : window, &attributes);
    return {attributes.width, attributes.height};
}

std::vector<unsigned> XServer::capture(XWindowId window) const {
    const auto [width, height] = windowSize(window);
    std::vector<unsigned> pixels;
    XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) return pixels;
    pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            pixels.push_back(static_cast<unsigned>(XGetPixel(image, x, y) & 0xffffff));
    }
    XDestroyImage(image);
    return pixels;
}

bool XServer::waitUntilLit(XWindowId window, std::chrono::milliseconds timeout) const {
    const auto giveUp = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < giveUp) {
        const auto pixels = capture(window);
        if (std::any_of(pixels.begin(), pixels.end(), [](unsigned p) { return p != 0; }))
            return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

bool XServer::cursorHidden() const {
    XFixesCursorImage* cursor = XFixesGetCursorImage(display_);
    if (cursor == nullptr) return false;
    bool hidden = true;
    for (int i = 0; i < cursor->width * cursor->height; ++i) {
        if (((cursor->pixels[i] >> 24) & 0xff) != 0) hidden = false;
    }
    XFree(cursor);
    return hidden;
}

void XServer::requestClose(XWindowId window) const {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
    XFlush(display_);
}

void XServer::unmap(XWindowId window) const {
    XUnmapWindow(display_, window);
    XFlush(display_);
}

void XServer::map(XWindowId window) const {
    XMapRaised(display_, window);
    XFlush(display_);
}

void XServer::focus(XWindowId window) const {
    XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
    XFlush(display_);
}

XWindowId XServer::focusedWindow() const {
    Window focused = 0;
    int revertTo = 0;
    XGetInputFocus(display_, &focused, &revertTo);
    return focused;
}

std::string runTool(const std::vector<std::string>& command, const std::string& displayName,
                    int* status) {
    int output[2];
    if (pipe(output) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> words = command;
    auto argv = argvOf(words);
    std::vector<std::string> environment = environmentWith(displayOverrides(displayName));
    auto envp = argvOf(environment);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    std::string text;
    if (spawned == 0) {
        char buffer[4096];
        ssize_t got = 0;
        while ((got = read(output[0], buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<std::size_t>(got));
        int result = 0;
        waitpid(pid, &result, 0);
        if (status != nullptr) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    } else if (status != nullptr) {
        *status = -1;
    }
    close(output[0]);
    return text;
}

GameProcess::GameProcess(const std::filesystem::path& executable,
                         const std::filesystem::path& folder, const std::string& displayName,
                         const std::vector<std::string>& environment,
                         const std::vector<std::string>& arguments,
                         const std::vector<std::string>& launcher, bool standInFolder)
    : errorsPath_(folder / "game-errors.txt") {
    auto overrides = displayOverrides(displayName);
    for (const std::string setting : {"QUILLMERE_NO_MESSAGE_BOXES=1", "SDL_AUDIODRIVER=dummy"}) {
        const std::string name = setting.substr(0, setting.find('='));
        const bool given =
            std::any_of(environment.begin(), environment.end(),
                        [&](const std::string& e) { return e.substr(0, e.find('=')) == name; });
        if (!given) overrides.push_back(setting);
    }
    overrides.insert(overrides.end(), environment.begin(), environment.end());
    // The game keeps its files in the folder it is started from only when it
    // stands there itself: a link to it, as in a folder of links to the run folder.
    std::filesystem::path program = executable;
    if (standInFolder && !folder.empty() && executable.parent_path() != folder) {
        program = folder / executable.filename();
        std::error_code ignored;
        if (!std::filesystem::exists(std::filesystem::symlink_status(program, ignored)))
            std::filesystem::create_symlink(executable, program, ignored);
    }
    std::vector<std::string> command = launcher;
    command.push_back(program.string());
    command.insert(command.end(), arguments.begin(), arguments.end());
    pid_ = startChild(command, environmentWith(overrides), folder.string(), errorsPath_.string());
}

GameProcess::~GameProcess() {
    if (pid_ > 0 && !exitCode_) {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
}

std::optional<int> GameProcess::waitForExit(std::chrono::milliseconds timeout) {
    if (exitCode_ || pid_ <= 0) return exitCode_;
    const auto giveUp = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return exitCode_;
        }
        if (std::chrono::steady_clock::now() > giveUp) return std::nullopt;
        std::this_thread::sleep_for(10ms);
    }
}

void GameProcess::signal(int number) const {
    if (pid_ > 0 && !exitCode_) kill(pid_, number);
}

std::string GameProcess::errors() const {
    std::ifstream file(errorsPath_);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void prepareGameFolder(const std::filesystem::path& folder, const std::filesystem::path& runData,
                       const std::vector<unsigned char>& settings) {
    if (std::filesystem::exists(runData / "Game00.bmp")) {
        std::filesystem::create_directory_symlink(runData, folder / "data");
    } else {
        std::filesystem::create_directory(folder / "data");
        writePlainPicture(folder / "data" / "Game00.bmp");
    }
    if (!settings.empty()) {
        std::ofstream(folder / "ZEK.cfg", std::ios::binary)
            .write(reinterpret_cast<const char*>(settings.data()),
                   static_cast<std::streamsize>(settings.size()));
    }
}

std::vector<unsigned char> settingsFile(unsigned char sound, int resolution, int depth,
                                        int refresh) {
    std::vector<unsigned char> bytes{sound};
    for (int field : {resolution, depth, refresh}) {
        const auto value = static_cast<unsigned>(field);
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<unsigned char>(value >> shift));
    }
    return bytes;
}

std::filesystem::path copyGameInto(const std::filesystem::path& game,
                                   const std::filesystem::path& folder) {
    const auto copy = folder / game.filename();
    std::filesystem::copy_file(game, copy, std::filesystem::copy_options::overwrite_existing);
    return copy;
}

void writeConfigStandIn(const std::filesystem::path& folder, const std::string& body) {
    const auto path = folder / "config";
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), 0755);
}

void writeSavedGame(const std::filesystem::path& folder,
                    const std::array<std::array<std::int16_t, 4>, 4>& board, int blankX, int blankY,
                    int shownPicture) {
    saved_bytes::Fields fields;
    fields.board = board;
    fields.blankX = static_cast<std::int16_t>(blankX);
    fields.blankY = static_cast<std::int16_t>(blankY);
    fields.slideTargetX = fields.blankX;
    fields.slideTargetY = fields.blankY;
    fields.shownPicture = static_cast<std::int16_t>(shownPicture);
    fields.pictureIndex = static_cast<std::int16_t>(shownPicture + 1);
    saved_bytes::writeFile(folder / "Quillmere.sav", saved_bytes::encode(fields));
}

std::pair<int, int> pixelShowingBoardPoint(double boardX, double boardY, double z, int width,
                                           int height) {
    const double f = 1.0 / std::tan(22.5 * M_PI / 180.0);
    const double aspect = static_cast<double>(width) / height;
    const double depth = 30.0 - z;
    const double ndcX = f / aspect * (boardX - 6.0) / depth;
    const double ndcY = f * (boardY + 5.0) / depth;
    return {static_cast<int>((ndcX + 1.0) / 2.0 * width),
            static_cast<int>((1.0 - ndcY) / 2.0 * height)};
}

double cpuSeconds(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto end = text.rfind(')');
    if (end == std::string::npos) return 0.0;
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    double ticks = 0.0;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    for (int index = 3; index <= 15 && (fields >> field); ++index) {
        if (index == 14 || index == 15) ticks += std::stod(field);
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace e2e
