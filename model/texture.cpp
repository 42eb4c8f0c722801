#include "model/texture.h"

#include <GL/gl.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "model/bmp_reader.h"
#include "model/model.h"
#include "platform/platform.h"

namespace {

bool equalIgnoringAsciiCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        unsigned char x = static_cast<unsigned char>(*a);
        unsigned char y = static_cast<unsigned char>(*b);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
        if (x == 0) return true;
    }
}

void deleteTexture(std::uint32_t& name) {
    if (platform::glContextCurrent()) {
        const GLuint id = name;
        glDeleteTextures(1, &id);
    }
    name = 0;
}

}  // namespace

std::unique_ptr<RgbImage> readBmp(const char* path, std::string* failure) {
    if (!path) return nullptr;
    std::string reason;
    std::unique_ptr<RgbImage> image;
    std::ifstream file(path, std::ios::in | std::ios::binary);
    std::error_code ignored;
    if (!file || std::filesystem::is_directory(path, ignored)) {
        reason = "the file cannot be opened";
    } else {
        file.seekg(0, std::ios::end);
        const std::streamoff end = file.tellg();
        file.seekg(0, std::ios::beg);
        std::vector<std::uint8_t> bytes(end > 0 ? static_cast<std::size_t>(end) : 0);
        file.read(reinterpret_cast<char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        bytes.resize(static_cast<std::size_t>(file.gcount()));
        image = bmp::decode(bytes.data(), bytes.size(), &reason);
    }
    if (image) return image;
    const std::string message =
        std::string("Couldn't read the picture ") + path + ": " + reason + ".";
    platform::showMessage("Error", message.c_str(), platform::MessageIcon::Error);
    if (failure) *failure = reason;
    return nullptr;
}

std::unique_ptr<RgbImage> loadBmp(const char* path) {
    if (!path) return nullptr;
    std::FILE* file = std::fopen(path, "r");
    if (!file) return nullptr;
    std::fclose(file);
    return readBmp(path);
}

std::uint32_t loadTexture(const char* name) {
    // Without a context no texture can be made: the file is not even read.
    if (!name || !platform::glContextCurrent()) return 0;
    const std::string path = std::string("data/") + name;
    const std::unique_ptr<RgbImage> image = loadBmp(path.c_str());
    if (!image || !image->data) return 0;

    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // Rows are packed without padding, so any width uploads as it stands.
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, image->width, image->height, 0, GL_RGB, GL_UNSIGNED_BYTE,
                 image->data.get());
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    return id;
}

void Model::renameTexture(const char* oldName, const char* newName) {
    if (!oldName || !newName) return;
    for (int i = 0; i < materialCount; ++i) {
        ModelMaterial& material = materials[i];
        if (!material.textureFileName.empty() &&
            equalIgnoringAsciiCase(material.textureFileName.c_str(), oldName)) {
            material.textureFileName = newName;
        }
    }
}

void Model::releaseTextures() {
    for (int i = 0; i < materialCount; ++i) {
        ModelMaterial& material = materials[i];
        if (!material.textureFileName.empty()) deleteTexture(material.texture);
        if (!material.alphaMapFileName.empty()) deleteTexture(material.alphaTexture);
    }
}

void Model::reloadTextures() {
    for (int i = 0; i < materialCount; ++i) {
        ModelMaterial& material = materials[i];
        material.texture =
            material.textureFileName.empty() ? 0 : loadTexture(material.textureFileName.c_str());
        material.alphaTexture =
            material.alphaMapFileName.empty() ? 0 : loadTexture(material.alphaMapFileName.c_str());
    }
}
