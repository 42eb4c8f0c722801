#include "model/texture.h"

#include <GL/gl.h>

#include "model/ascii_case.h"
#include "model/bmp_reader.h"
#include "model/file_bytes.h"
#include "model/model.h"
#include "model/texture_file.h"
#include "platform/platform.h"

namespace {

void deleteTexture(std::uint32_t& name) {
    if (platform::glContextCurrent()) {
        const GLuint id = name;
        glDeleteTextures(1, &id);
    }
    name = 0;
}

// The picture in a file's bytes, or nullptr after the "Error" box.
std::unique_ptr<RgbImage> decodeReporting(const char* path, FileBytes& file, std::string* failure) {
    std::string reason = "the file cannot be opened";
    if (file.opened()) {
        std::unique_ptr<RgbImage> image = bmp::decode(
            file.data(), file.size(), &reason, [&](std::size_t offset) { file.release(offset); });
        if (image) return image;
    }
    const std::string message =
        std::string("Couldn't read the picture ") + path + ": " + reason + ".";
    platform::showMessage("Error", message.c_str(), platform::MessageIcon::Error);
    if (failure) *failure = reason;
    return nullptr;
}

}  // namespace

std::unique_ptr<RgbImage> readBmp(const char* path, std::string* failure) {
    if (!path) return nullptr;
    FileBytes file(path);
    return decodeReporting(path, file, failure);
}

std::unique_ptr<RgbImage> loadBmp(const char* path) {
    if (!path) return nullptr;
    // A missing or unreadable file, or one that is no regular file, is silent.
    FileBytes file(path);
    if (!file.opened()) return nullptr;
    return decodeReporting(path, file, nullptr);
}

std::uint32_t loadTexture(const char* name) {
    // Without a context no texture can be made: the file is not even read.
    if (!name || !platform::glContextCurrent()) return 0;
    const std::string path = findTextureFile(name);
    if (path.empty()) return 0;  // missing: silent, like a missing file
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
            equalIgnoringAsciiCase(material.textureFileName, oldName)) {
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
