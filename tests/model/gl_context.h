// A real GL context for rendering tests: SDL's offscreen video driver with a
// hidden window and a compatibility context (Mesa's llvmpipe here).
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>
#include <SDL.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace testing_gl {

class OffscreenContext {
public:
    explicit OffscreenContext(int width = 64, int height = 64) : width_(width), height_(height) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            error_ = SDL_GetError();
            return;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        window_ = SDL_CreateWindow("model test", 0, 0, width, height,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window_) context_ = SDL_GL_CreateContext(window_);
        if (!context_) {
            error_ = SDL_GetError();
            return;
        }
        SDL_GL_MakeCurrent(window_, context_);
        glViewport(0, 0, width, height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 1, 0, 1, -1, 1);  // the unit square fills the window
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    // The context stays until the process ends: tearing it down unloads
    // Mesa's driver, whose leftovers LeakSanitizer could then no longer
    // trace to a library. Each test runs in a process of its own.
    ~OffscreenContext() = default;
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    bool ready() const { return context_ != nullptr; }
    const std::string& error() const { return error_; }

    // The colour at window pixel (x, y), y counted from the bottom.
    std::array<int, 3> pixel(int x, int y) const {
        std::uint8_t rgba[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2]};
    }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    int width_, height_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::string error_;
};

// The window point (x from the left, y from the bottom) at which the game's
// camera (the eye at (0, 0, 30) looking at the origin) shows the world point
// (x, y, z), with the projection and viewport now in force.
inline std::array<double, 2> windowPointSeenByTheGame(double x, double y, double z) {
    GLdouble modelview[16], projection[16], windowX = 0, windowY = 0, windowZ = 0;
    GLint viewport[4];
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    gluLookAt(0, 0, 30, 0, 0, 0, 0, 1, 0);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glPopMatrix();
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    gluProject(x, y, z, modelview, projection, viewport, &windowX, &windowY, &windowZ);
    return {windowX, windowY};
}

}  // namespace testing_gl
