#include "model/ms3d_reader.h"

#include <bit>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "model/ascii_case.h"
#include "model/mapped_file.h"

namespace ms3d {
namespace {

constexpr std::size_t kHeaderSize = 14;
constexpr std::size_t kVertexSize = 15;
constexpr std::size_t kTriangleSize = 70;
constexpr std::size_t kGroupFixedSize = 36;
constexpr std::size_t kMaterialSize = 361;
constexpr std::size_t kAnimationHeaderSize = 12;
constexpr std::size_t kJointFixedSize = 93;
constexpr std::size_t kKeySize = 16;
constexpr std::size_t kGroupNameSize = 32;
constexpr std::size_t kJointNameSize = 32;
constexpr std::size_t kFileNameSize = 128;

// The file is little-endian; copying byte by byte keeps unaligned reads legal.
template <typename T>
T readValue(const std::uint8_t* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    if constexpr (std::endian::native == std::endian::big && sizeof(T) > 1) {
        auto* bytes = reinterpret_cast<unsigned char*>(&value);
        for (std::size_t i = 0; i < sizeof value / 2; ++i)
            std::swap(bytes[i], bytes[sizeof value - 1 - i]);
    }
    return value;
}

void readFloats(const std::uint8_t* at, float* out, int count) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, at, sizeof(float) * static_cast<std::size_t>(count));
    } else {
        for (int i = 0; i < count; ++i) out[i] = readValue<float>(at + 4 * i);
    }
}

// A name field cut at its NUL, or at the field's end when it has none.
std::string_view fieldText(const std::uint8_t* at, std::size_t fieldSize) {
    const char* text = reinterpret_cast<const char*>(at);
    const void* nul = std::memchr(text, 0, fieldSize);
    return {text, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - text) : fieldSize};
}

std::string stripped(std::string_view name) {
    std::size_t skip = 0;
    while (skip < name.size() && (name[skip] == '.' || name[skip] == '\\')) ++skip;
    if (skip == name.size()) skip = 0;  // a name of nothing but dots and backslashes stays whole
    return std::string(name.substr(skip));
}

class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool has(std::size_t bytes) const { return bytes <= size_ - at_; }
    const std::uint8_t* take(std::size_t bytes) {
        const std::uint8_t* here = data_ + at_;
        at_ += bytes;
        return here;
    }
    std::uint16_t takeCount() { return readValue<std::uint16_t>(take(2)); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

const char* readBody(Reader& in, Model& model) {
    // Vertices.
    if (!in.has(2)) return kTooShort;
    const int vertexCount = in.takeCount();
    if (!in.has(kVertexSize * static_cast<std::size_t>(vertexCount))) return kTooShort;
    model.vertexCount = vertexCount;
    model.vertices =
        std::make_unique_for_overwrite<ModelVertex[]>(static_cast<std::size_t>(vertexCount));
    for (int i = 0; i < vertexCount; ++i) {
        const std::uint8_t* record = in.take(kVertexSize);
        ModelVertex& vertex = model.vertices[i];
        readFloats(record + 1, vertex.position, 3);
        vertex.jointIndex = static_cast<std::int8_t>(record[13]);
    }

    // Triangles.
    if (!in.has(2)) return kTooShort;
    const int triangleCount = in.takeCount();
    if (!in.has(kTriangleSize * static_cast<std::size_t>(triangleCount))) return kTooShort;
    model.triangleCount = triangleCount;
    model.triangles =
        std::make_unique_for_overwrite<ModelTriangle[]>(static_cast<std::size_t>(triangleCount));
    for (int i = 0; i < triangleCount; ++i) {
        const std::uint8_t* record = in.take(kTriangleSize);
        ModelTriangle& triangle = model.triangles[i];
        for (int k = 0; k < 3; ++k) {
            const std::uint16_t index = readValue<std::uint16_t>(record + 2 + 2 * k);
            if (index >= vertexCount) return kBadIndex;
            triangle.vertexIndices[k] = index;
        }
        readFloats(record + 8, &triangle.vertexNormals[0][0], 9);
        readFloats(record + 44, triangle.s, 3);
        readFloats(record + 56, triangle.t, 3);
        for (float& t : triangle.t) t = 1.0f - t;
    }

    // Groups.
    if (!in.has(2)) return kTooShort;
    const int groupCount = in.takeCount();
    if (!in.has(kGroupFixedSize * static_cast<std::size_t>(groupCount))) return kTooShort;
    model.groupCount = groupCount;
    model.groups = std::make_unique<ModelGroup[]>(static_cast<std::size_t>(groupCount));
    for (int i = 0; i < groupCount; ++i) {
        if (!in.has(1 + kGroupNameSize + 2)) return kTooShort;
        in.take(1 + kGroupNameSize);
        const int count = in.takeCount();
        if (!in.has(2 * static_cast<std::size_t>(count) + 1)) return kTooShort;
        ModelGroup& group = model.groups[i];
        group.triangleCount = count;
        group.triangleIndices =
            std::make_unique_for_overwrite<std::int32_t[]>(static_cast<std::size_t>(count));
        const std::uint8_t* indices = in.take(2 * static_cast<std::size_t>(count));
        for (int k = 0; k < count; ++k) {
            const std::uint16_t index = readValue<std::uint16_t>(indices + 2 * k);
            if (index >= triangleCount) return kBadIndex;
            group.triangleIndices[k] = index;
        }
        group.materialIndex = static_cast<std::int8_t>(*in.take(1));
    }

    // Materials.
    if (!in.has(2)) return kTooShort;
    const int materialCount = in.takeCount();
    if (!in.has(kMaterialSize * static_cast<std::size_t>(materialCount))) return kTooShort;
    model.materialCount = materialCount;
    model.materials = std::make_unique<ModelMaterial[]>(static_cast<std::size_t>(materialCount));
    for (int i = 0; i < materialCount; ++i) {
        const std::uint8_t* record = in.take(kMaterialSize);
        ModelMaterial& material = model.materials[i];
        readFloats(record + 32, material.ambient, 4);
        readFloats(record + 48, material.diffuse, 4);
        readFloats(record + 64, material.specular, 4);
        readFloats(record + 80, material.emissive, 4);
        material.shininess = readValue<float>(record + 96);
        material.textureFileName = stripped(fieldText(record + 105, kFileNameSize));
        material.alphaMapFileName = stripped(fieldText(record + 233, kFileNameSize));
    }
    for (int i = 0; i < groupCount; ++i) {
        if (model.groups[i].materialIndex >= materialCount) return kBadIndex;
    }

    // Joints: first the count, then every record's name, then each joint.
    if (!in.has(kAnimationHeaderSize + 2)) return kTooShort;
    in.take(kAnimationHeaderSize);
    const int jointCount = in.takeCount();
    for (int i = 0; i < vertexCount; ++i) {
        const int joint = model.vertices[i].jointIndex;
        if (joint != -1 && (joint < 0 || joint >= jointCount)) return kBadIndex;
    }
    // Every joint record takes at least its fixed part: a count the file
    // cannot hold is refused before anything is allocated for it.
    if (!in.has(kJointFixedSize * static_cast<std::size_t>(jointCount))) return kTooShort;
    model.jointCount = jointCount;
    model.joints = std::make_unique<ModelJoint[]>(static_cast<std::size_t>(jointCount));

    std::vector<const std::uint8_t*> records(static_cast<std::size_t>(jointCount));
    std::vector<std::string_view> names(static_cast<std::size_t>(jointCount));
    for (int i = 0; i < jointCount; ++i) {
        if (!in.has(kJointFixedSize)) return kTooShort;
        const std::uint8_t* record = in.take(kJointFixedSize);
        const std::size_t keys = std::size_t{readValue<std::uint16_t>(record + 89)} +
                                 readValue<std::uint16_t>(record + 91);
        if (!in.has(kKeySize * keys)) return kTooShort;
        in.take(kKeySize * keys);
        records[static_cast<std::size_t>(i)] = record;
        names[static_cast<std::size_t>(i)] = fieldText(record + 1, kJointNameSize);
    }

    for (int i = 0; i < jointCount; ++i) {
        const std::uint8_t* record = records[static_cast<std::size_t>(i)];
        const std::string_view parentName = fieldText(record + 33, kJointNameSize);
        int parent = -1;
        if (!parentName.empty()) {
            for (int candidate = 0; candidate < jointCount; ++candidate) {
                if (equalIgnoringAsciiCase(names[static_cast<std::size_t>(candidate)],
                                           parentName)) {
                    parent = candidate;
                    break;
                }
            }
            if (parent == -1) return kNoParent;
        }
        ModelJoint& joint = model.joints[i];
        readFloats(record + 65, joint.angles, 3);
        readFloats(record + 77, joint.translation, 3);
        joint.parent = parent;
    }
    return nullptr;
}

}  // namespace

const char* read(const std::uint8_t* data, std::size_t size, Model& model) {
    if (size < 10 || std::memcmp(data, "MS3D000000", 10) != 0) return kNotMs3d;
    if (size < kHeaderSize) return kTooShort;
    if (readValue<std::int32_t>(data + 10) < 3) return kOldVersion;

    Reader in(data, size);
    in.take(kHeaderSize);
    const char* failure = readBody(in, model);
    if (failure == kNoParent) return failure;  // keeps what was read, in its file pose
    if (failure) {
        // A damaged file leaves nothing behind that could point outside its tables.
        model.clear();
        return failure;
    }
    model.setupJoints();
    model.restart();
    return nullptr;
}

const char* loadFile(const char* path, Model& model) {
    const MappedFile file(path);
    if (!file.opened()) return kCannotOpen;
    return read(file.data(), file.size(), model);
}

}  // namespace ms3d
