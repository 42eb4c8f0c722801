#include "puzzle/text_pass.h"

#include <GL/gl.h>

#include <cstring>
#include <map>
#include <vector>

#include "platform/text.h"

namespace {

// The shadow lies this fraction of the text's height to the lower right.
constexpr int kShadowDivisor = 14;
constexpr float kShadowOpacity = 0.75f;

struct TextTexture {
    std::string text;
    int pixelHeight = 0;
    GLuint texture = 0;
    int width = 0, height = 0;                // the text's pixels
    int textureWidth = 0, textureHeight = 0;  // powers of two, as OpenGL 1.1 wants
};

std::map<std::string, TextTexture>& slots() {
    static std::map<std::string, TextTexture> textures;
    return textures;
}

long uploads = 0;

int powerOfTwoAtLeast(int size) {
    int power = 1;
    while (power < size) power *= 2;
    return power;
}

// The slot's texture holding `text`: made again only when it changed.
const TextTexture& textureFor(const std::string& slot, const std::string& text, int pixelHeight) {
    TextTexture& entry = slots()[slot];
    if (entry.text == text && entry.pixelHeight == pixelHeight) return entry;
    entry.text = text;
    entry.pixelHeight = pixelHeight;
    entry.width = entry.height = 0;
    platform::TextPixels pixels;
    if (!platform::renderText(text, pixelHeight, pixels)) return entry;
    if (entry.texture == 0) glGenTextures(1, &entry.texture);
    entry.width = pixels.width;
    entry.height = pixels.height;
    entry.textureWidth = powerOfTwoAtLeast(pixels.width);
    entry.textureHeight = powerOfTwoAtLeast(pixels.height);
    glBindTexture(GL_TEXTURE_2D, entry.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    // The text in the top-left corner of a cleared power-of-two texture, so
    // that filtering at its edges finds nothing but transparent pixels.
    std::vector<std::uint8_t> padded(
        static_cast<std::size_t>(entry.textureWidth) * entry.textureHeight * 4, 0);
    const std::size_t rowBytes = static_cast<std::size_t>(pixels.width) * 4;
    for (int row = 0; row < pixels.height; ++row) {
        std::memcpy(padded.data() + static_cast<std::size_t>(row) * entry.textureWidth * 4,
                    pixels.rgba.data() + static_cast<std::size_t>(row) * rowBytes, rowBytes);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, entry.textureWidth, entry.textureHeight, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, padded.data());
    ++uploads;
    return entry;
}

// A textured rectangle; texture row 0 at its top.
void quad(int left, int top, int width, int height, float s, float t) {
    const float x0 = static_cast<float>(left);
    const float y0 = static_cast<float>(top);
    const float x1 = x0 + static_cast<float>(width);
    const float y1 = y0 + static_cast<float>(height);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(x0, y0);
    glTexCoord2f(0.0f, t);
    glVertex2f(x0, y1);
    glTexCoord2f(s, t);
    glVertex2f(x1, y1);
    glTexCoord2f(s, 0.0f);
    glVertex2f(x1, y0);
    glEnd();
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
    return {viewport[2], viewport[3]};
}

void endScreenPass() {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}

TextExtent placeText(const std::string& slot, const std::string& text, int pixelHeight) {
    const TextTexture& entry = textureFor(slot, text, pixelHeight);
    return {entry.width, entry.height};
}

void drawText(const std::string& slot, const std::string& text, int pixelHeight, int x, int top,
              TextAlign align, float opacity) {
    const TextTexture& entry = textureFor(slot, text, pixelHeight);
    if (entry.width == 0) return;
    int left = x;
    if (align == TextAlign::Centre) left -= entry.width / 2;
    if (align == TextAlign::Right) left -= entry.width;
    const float s = static_cast<float>(entry.width) / static_cast<float>(entry.textureWidth);
    const float t = static_cast<float>(entry.height) / static_cast<float>(entry.textureHeight);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, entry.texture);
    const int shadow = pixelHeight / kShadowDivisor + 1;
    glColor4f(0.0f, 0.0f, 0.0f, opacity * kShadowOpacity);
    quad(left + shadow, top + shadow, entry.width, entry.height, s, t);
    glColor4f(1.0f, 1.0f, 1.0f, opacity);
    quad(left, top, entry.width, entry.height, s, t);
}

void drawPanel(int left, int top, int width, int height, float opacity) {
    glDisable(GL_TEXTURE_2D);
    glColor4f(0.05f, 0.05f, 0.08f, opacity);
    quad(left, top, width, height, 0.0f, 0.0f);
}

void drawPicture(std::uint32_t texture, int left, int top, int width, int height) {
    if (texture == 0) return;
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

long textUploads() { return uploads; }
