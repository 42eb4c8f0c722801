// Every string lives on a shelf of its own in one atlas texture, so that the
// pass binds one texture and draws all its strings in one batch: on a
// software renderer each draw costs more than the pixels of a line of text.
#include "play/text_pass.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "platform/text.h"

namespace {

// 1024 texels wide. It starts with room for four strings like the first (the
// corner's moves, time and hint), and doubles (its strings made again as they
// are drawn) when a string finds no room, up to 1024 rows: the help card and
// every other string at any usual window height. Every texel is memory from
// the start, so only what the strings shown so far need is taken. A full
// atlas of 1024 rows is cleared and filled again as strings are drawn.
constexpr int kAtlasSize = 1024;
constexpr int kAtlasFirstStrings = 4;
constexpr int kAtlasLeastRows = 64;
// The shadow lies this fraction of the text's height to the lower right.
constexpr int kShadowDivisor = 14;
constexpr float kShadowOpacity = 0.75f;

struct Shelf {
    std::string text;
    int pixelHeight = 0;
    int top = 0;                // the shelf's first row in the atlas
    int capacity = 0;           // its rows
    int width = 0, height = 0;  // the string's pixels, shadow included; 0 without a font
};

struct QueuedQuad {
    int left, top, width, height;
    int atlasTop;
    float opacity;
};

struct Atlas {
    GLuint texture = 0;
    int rows = 0;  // allocated so far; 0 before the first string
    int nextShelf = 0;
    std::map<std::string, Shelf> shelves;
    std::vector<QueuedQuad> queue;
    long uploads = 0;
};

Atlas& atlas() {
    static Atlas state;
    return state;
}

int shadowOffset(int pixelHeight) { return pixelHeight / kShadowDivisor + 1; }

// The white text over its own soft black shadow, `width` x `height` texels of
// luminance and alpha: drawn with GL_MODULATE they give what (l, l, l, a)
// would, in half the memory.
constexpr int kTexelBytes = 2;

std::vector<std::uint8_t> withShadow(const platform::TextPixels& text, int shadow, int width,
                                     int height) {
    std::vector<std::uint8_t> image(static_cast<std::size_t>(width) * height * kTexelBytes, 0);
    const auto texel = [&](int x, int y) {
        return &image[(static_cast<std::size_t>(y) * width + x) * kTexelBytes];
    };
    const auto alphaOf = [&](int x, int y) {
        return text.rgba[(static_cast<std::size_t>(y) * text.width + x) * 4 + 3];
    };
    for (int y = 0; y < text.height; ++y) {
        for (int x = 0; x < text.width; ++x) {
            texel(x + shadow, y + shadow)[1] =
                static_cast<std::uint8_t>(alphaOf(x, y) * kShadowOpacity);
        }
    }
    // White over black: the white's share and the two alphas together.
    for (int y = 0; y < text.height; ++y) {
        for (int x = 0; x < text.width; ++x) {
            std::uint8_t* out = texel(x, y);
            const float front = alphaOf(x, y) / 255.0f;
            const float back = out[1] / 255.0f;
            const float alpha = front + back * (1.0f - front);
            const float white = alpha > 0.0f ? 255.0f * front / alpha : 0.0f;
            out[0] = static_cast<std::uint8_t>(white);
            out[1] = static_cast<std::uint8_t>(alpha * 255.0f + 0.5f);
        }
    }
    return image;
}

// Storage for `rows` rows, given by GL: every texel a quad shows is written
// with its string first (a shelf's whole width and height), so nothing is
// cleared here. Whatever the atlas held before is gone.
void allocateAtlas(Atlas& state, int rows) {
    if (state.texture == 0) {
        glGenTextures(1, &state.texture);
        glBindTexture(GL_TEXTURE_2D, state.texture);
        // Drawn texel for pixel, so the nearest texel is the right one.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    }
    glBindTexture(GL_TEXTURE_2D, state.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE_ALPHA, kAtlasSize, rows, 0, GL_LUMINANCE_ALPHA,
                 GL_UNSIGNED_BYTE, nullptr);
    state.rows = rows;
    ++state.uploads;
}

void drawQueue();

// Forgets every shelf: the strings are made again as they are drawn.
void clearAtlas(Atlas& state) {
    drawQueue();
    state.shelves.clear();
    state.nextShelf = 0;
}

// A shelf at least `rows` high for `slot`: its own when that is high enough.
Shelf* shelfFor(const std::string& slot, int rows) {
    Atlas& state = atlas();
    Shelf& shelf = state.shelves[slot];
    if (shelf.capacity >= rows) return &shelf;
    if (state.rows == 0) {
        int first = kAtlasLeastRows;
        while (first < kAtlasFirstStrings * rows && first < kAtlasSize) first *= 2;
        allocateAtlas(state, first);
    }
    if (state.nextShelf + rows > state.rows) {
        if (rows > kAtlasSize) return nullptr;
        // High enough for the strings it holds and this one, while that is
        // allowed; at the most rows, simply emptied. The strings are made
        // again as they are drawn either way.
        int grown = state.rows;
        while (grown < state.nextShelf + rows && grown < kAtlasSize) grown *= 2;
        clearAtlas(state);
        if (grown != state.rows) allocateAtlas(state, grown);
        return shelfFor(slot, rows);
    }
    shelf.top = state.nextShelf;
    shelf.capacity = rows;
    state.nextShelf += rows;
    return &shelf;
}

// The slot's shelf holding `text`: made again only when the text changed.
const Shelf* shelfHolding(const std::string& slot, const std::string& text, int pixelHeight) {
    Atlas& state = atlas();
    const auto found = state.shelves.find(slot);
    if (found != state.shelves.end() && found->second.text == text &&
        found->second.pixelHeight == pixelHeight) {
        return &found->second;
    }
    platform::TextPixels pixels;
    const bool rendered = platform::renderText(text, pixelHeight, pixels);
    const int shadow = shadowOffset(pixelHeight);
    const int width = rendered ? std::min(pixels.width + shadow, kAtlasSize) : 0;
    const int height = rendered ? pixels.height + shadow : 0;
    Shelf* shelf = shelfFor(slot, height);
    if (shelf == nullptr) return nullptr;
    // What an earlier, wider text left on the shelf is cleared with it.
    const int cleared = std::max(width, shelf->width);
    shelf->text = text;
    shelf->pixelHeight = pixelHeight;
    shelf->width = width;
    shelf->height = height;
    if (cleared > 0 && height > 0) {
        platform::TextPixels fitted = pixels;
        fitted.width = std::min(pixels.width, kAtlasSize - shadow);
        if (fitted.width != pixels.width) {
            fitted.rgba.clear();
            for (int y = 0; y < pixels.height; ++y) {
                const auto row =
                    pixels.rgba.begin() + static_cast<std::ptrdiff_t>(y) * pixels.width * 4;
                fitted.rgba.insert(fitted.rgba.end(), row, row + fitted.width * 4);
            }
        }
        const std::vector<std::uint8_t> image =
            withShadow(fitted, shadow, cleared, std::max(height, shelf->capacity));
        glBindTexture(GL_TEXTURE_2D, state.texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, kTexelBytes);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, shelf->top, cleared, std::max(height, shelf->capacity),
                        GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, image.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);  // GL's own, which the pictures' uploads expect
        ++state.uploads;
    }
    return shelf;
}

// The strings queued since the last draw, in one batch.
void drawQueue() {
    Atlas& state = atlas();
    if (state.queue.empty()) return;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, state.texture);
    const float column = 1.0f / kAtlasSize;
    const float row = 1.0f / static_cast<float>(state.rows);
    glBegin(GL_QUADS);
    for (const QueuedQuad& q : state.queue) {
        const float s1 = q.width * column;
        const float t0 = q.atlasTop * row;
        const float t1 = (q.atlasTop + q.height) * row;
        glColor4f(1.0f, 1.0f, 1.0f, q.opacity);
        glTexCoord2f(0.0f, t0);
        glVertex2i(q.left, q.top);
        glTexCoord2f(0.0f, t1);
        glVertex2i(q.left, q.top + q.height);
        glTexCoord2f(s1, t1);
        glVertex2i(q.left + q.width, q.top + q.height);
        glTexCoord2f(s1, t0);
        glVertex2i(q.left + q.width, q.top);
    }
    glEnd();
    state.queue.clear();
}

}  // namespace

TextExtent beginScreenPass() {
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT |
                 GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, viewport[2], viewport[3], 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // A new window's context knows nothing of the atlas made in an earlier one.
    Atlas& state = atlas();
    if (state.texture != 0 && !glIsTexture(state.texture)) {
        const long uploads = state.uploads;
        state = Atlas{};
        state.uploads = uploads;
    }
    return {viewport[2], viewport[3]};
}

void endScreenPass() {
    drawQueue();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}

TextExtent placeText(const std::string& slot, const std::string& text, int pixelHeight) {
    const Shelf* shelf = shelfHolding(slot, text, pixelHeight);
    if (shelf == nullptr) return {};
    return {shelf->width, shelf->height};
}

void drawText(const std::string& slot, const std::string& text, int pixelHeight, int x, int top,
              TextAlign align, float opacity) {
    const Shelf* shelf = shelfHolding(slot, text, pixelHeight);
    if (shelf == nullptr || shelf->width == 0) return;
    int left = x;
    if (align == TextAlign::Centre) left -= shelf->width / 2;
    if (align == TextAlign::Right) left -= shelf->width;
    atlas().queue.push_back({left, top, shelf->width, shelf->height, shelf->top, opacity});
}

void drawPanel(int left, int top, int width, int height, float opacity) {
    drawQueue();
    glDisable(GL_TEXTURE_2D);
    glColor4f(0.05f, 0.05f, 0.08f, opacity);
    glBegin(GL_QUADS);
    glVertex2i(left, top);
    glVertex2i(left, top + height);
    glVertex2i(left + width, top + height);
    glVertex2i(left + width, top);
    glEnd();
}

void drawPicture(std::uint32_t texture, int left, int top, int width, int height) {
    if (texture == 0) return;
    drawQueue();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // Pictures are uploaded bottom row first: their top is at t = 1.
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2i(left, top);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2i(left, top + height);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2i(left + width, top + height);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2i(left + width, top);
    glEnd();
}

long textUploads() { return atlas().uploads; }
