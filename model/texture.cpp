#include "model/texture.h"

#include <GL/gl.h>

#include <filesystem>
#include <future>
#include <map>
#include <system_error>

#include "model/ascii_case.h"
#include "model/bmp_reader.h"
#include "model/model.h"
#include "model/picture_shrink.h"
#include "model/texture_file.h"
#include "platform/file_bytes.h"
#include "platform/file_name_text.h"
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
std::unique_ptr<RgbImage> decodeReporting(const char* path, platform::FileBytes& file,
                                          std::string* failure) {
    std::string reason = "the file cannot be opened";
    if (file.opened()) {
        std::unique_ptr<RgbImage> image = bmp::decode(
            file.data(), file.size(), &reason, [&](std::size_t offset) { file.release(offset); });
        if (image) return image;
    }
    const std::string message =
        "Couldn't read the picture " + platform::quotedName(path) + ": " + reason + ".";
    platform::showMessage("Error", message.c_str(), platform::MessageIcon::Error);
    if (failure) *failure = reason;
    return nullptr;
}

}  // namespace

std::unique_ptr<RgbImage> readBmp(const char* path, std::string* failure) {
    if (!path) return nullptr;
    platform::FileBytes file(path);
    return decodeReporting(path, file, failure);
}

std::unique_ptr<RgbImage> loadBmp(const char* path) {
    if (!path) return nullptr;
    // A missing or unreadable file, or one that is no regular file, is silent.
    platform::FileBytes file(path);
    if (!file.opened()) return nullptr;
    return decodeReporting(path, file, nullptr);
}

namespace {

struct PictureSource {
    std::string prefix;
    PictureReader reader;
};

PictureSource& pictureSource() {
    static PictureSource source;
    return source;
}

bool fromPictureSource(const std::string& name) {
    const PictureSource& source = pictureSource();
    return source.reader && !source.prefix.empty() && name.starts_with(source.prefix);
}

// What a texture name stands for: its own name for a picture of the picture
// source, else the file under data/; empty when there is nothing to read.
std::string pictureKey(const std::string& name) {
    if (fromPictureSource(name)) return name;
    return findTextureFile(name);
}

// Pictures being read ahead, by what their names stand for. Main thread only.
std::map<std::string, std::future<std::unique_ptr<RgbImage>>>& picturesAhead() {
    static std::map<std::string, std::future<std::unique_ptr<RgbImage>>> ahead;
    return ahead;
}

// The picture in the file at `path`, or nullptr, without a word: whoever takes
// it reads a failure again and says why.
std::unique_ptr<RgbImage> readSilently(const std::string& path) {
    platform::FileBytes file(path.c_str());
    if (!file.opened()) return nullptr;
    std::string ignored;
    return bmp::decode(file.data(), file.size(), &ignored,
                       [&](std::size_t offset) { file.release(offset); });
}

std::unique_ptr<RgbImage> readPicture(const std::string& key) {
    if (fromPictureSource(key)) return pictureSource().reader(key);
    auto& ahead = picturesAhead();
    if (const auto found = ahead.find(key); found != ahead.end()) {
        std::unique_ptr<RgbImage> image = found->second.get();
        ahead.erase(found);
        if (image) return image;
    }
    return loadBmp(key.c_str());
}

}  // namespace

// One GL texture for every material that names its file; 0 when the file
// could not be read, so that the models naming it at the same time share the
// failure too and it is read, and reported, once.
struct SharedTexture {
    std::uint32_t name = 0;
    SharedTexture() = default;
    SharedTexture(const SharedTexture&) = delete;
    SharedTexture& operator=(const SharedTexture&) = delete;
    ~SharedTexture() { deleteTexture(name); }
};

namespace {

// The textures in use, by what their names stand for. An entry lives as long
// as a material holds it; entries whose texture has gone are dropped as they
// are met. Never destroyed, so that models destroyed at exit may still let go.
std::map<std::string, std::weak_ptr<SharedTexture>, std::less<>>& texturesInUse() {
    static auto* inUse = new std::map<std::string, std::weak_ptr<SharedTexture>, std::less<>>;
    return *inUse;
}

std::shared_ptr<SharedTexture> acquireTexture(const std::string& name) {
    // Without a context no texture can be made: the file is not even read.
    if (name.empty() || !platform::glContextCurrent()) return nullptr;
    const std::string key = pictureKey(name);
    if (key.empty()) return nullptr;  // missing: silent, like a missing file
    // The same name in another working folder is another picture.
    std::error_code ignored;
    const std::string where = std::filesystem::absolute(key, ignored).string();
    auto& inUse = texturesInUse();
    const auto found = inUse.find(where);
    if (found != inUse.end()) {
        if (std::shared_ptr<SharedTexture> shared = found->second.lock()) return shared;
        inUse.erase(found);
    }
    auto shared = std::make_shared<SharedTexture>();
    if (const std::unique_ptr<RgbImage> image = readPicture(key))
        shared->name = uploadTexture(*image);
    inUse.emplace(where, shared);
    return shared;
}

// The material's slot takes `hold` and the texture name it carries.
void hold(std::shared_ptr<SharedTexture>& slot, std::uint32_t& texture,
          std::shared_ptr<SharedTexture> shared) {
    slot = std::move(shared);
    texture = slot ? slot->name : 0;
}

void letGo(std::shared_ptr<SharedTexture>& slot, std::uint32_t& texture) {
    // A texture no material holds goes with the last of them; one made some
    // other way (loadTexture) is the material's alone.
    if (slot) {
        slot.reset();
        texture = 0;
    } else {
        deleteTexture(texture);
    }
}

}  // namespace

std::uint32_t uploadTexture(const RgbImage& image) {
    if (!image.data || image.width <= 0 || image.height <= 0 || !platform::glContextCurrent())
        return 0;
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    std::unique_ptr<RgbImage> fitted;
    if (largest > 0 && (image.width > largest || image.height > largest)) {
        fitted = shrinkToFit(image, largest);
        if (!fitted) return 0;
    }
    const RgbImage& upload = fitted ? *fitted : image;

    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // Rows are packed without padding, so any width uploads as it stands.
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, upload.width, upload.height, 0, GL_RGB, GL_UNSIGNED_BYTE,
                 upload.data.get());
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    return id;
}

void readPictureAhead(const std::string& name) {
    if (name.empty() || fromPictureSource(name)) return;
    const std::string key = findTextureFile(name);
    if (key.empty() || picturesAhead().count(key) != 0) return;
    picturesAhead().emplace(key, std::async(std::launch::async, readSilently, key));
}

void dropPicturesAhead() { picturesAhead().clear(); }

void setPictureSource(std::string prefix, PictureReader reader) {
    pictureSource() = {std::move(prefix), std::move(reader)};
}

std::uint32_t loadTexture(const char* name) {
    // Without a context no texture can be made: the file is not even read.
    if (!name || !platform::glContextCurrent()) return 0;
    const std::string key = pictureKey(name);
    if (key.empty()) return 0;  // missing: silent, like a missing file
    const std::unique_ptr<RgbImage> image = readPicture(key);
    return image ? uploadTexture(*image) : 0;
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
        if (!material.textureFileName.empty()) letGo(material.textureHold, material.texture);
        if (!material.alphaMapFileName.empty()) letGo(material.alphaHold, material.alphaTexture);
    }
}

void Model::readTexturesAhead() const {
    for (int i = 0; i < materialCount; ++i) {
        readPictureAhead(materials[i].textureFileName);
        readPictureAhead(materials[i].alphaMapFileName);
    }
}

void Model::reloadTextures() {
    for (int i = 0; i < materialCount; ++i) {
        ModelMaterial& material = materials[i];
        hold(material.textureHold, material.texture, acquireTexture(material.textureFileName));
        hold(material.alphaHold, material.alphaTexture, acquireTexture(material.alphaMapFileName));
    }
}
