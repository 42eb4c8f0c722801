// Our MS3D writer: a model described with plain fields becomes the bytes of
// its file, record by record, in the order the game's reader takes them. The
// model generator writes the game's models with it, and the tests build their
// fixtures with it (including damaged files: a wrong id or version, names
// that fill their field, bytes after the last joint). The output depends on
// the fields alone, so the same model always gives the same bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ms3d_writer {

struct Vertex {
    float position[3] = {};
    std::int8_t joint = -1;  // -1: attached to no joint
};

// The file's t runs down the picture: the reader stores 1 - t, and a BMP
// texture is uploaded bottom row first, so a file t of 0 is the picture's top.
struct Triangle {
    std::uint16_t vertices[3] = {0, 1, 2};
    float normals[3][3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    float s[3] = {};
    float t[3] = {};
    std::uint8_t smoothingGroup = 1;
    std::uint8_t group = 0;  // the group that holds the triangle
};

struct Group {
    std::string name = "group";
    std::vector<std::uint16_t> triangles;
    std::int8_t material = -1;  // -1: no material
};

struct Material {
    std::string name = "material";
    float ambient[4] = {0.2f, 0.2f, 0.2f, 1};
    float diffuse[4] = {0.8f, 0.8f, 0.8f, 1};
    float specular[4] = {0, 0, 0, 1};
    float emissive[4] = {0, 0, 0, 1};
    float shininess = 0;
    std::string texture;   // file name under data/, empty for none
    std::string alphaMap;  // file name under data/, empty for none
};

struct Joint {
    std::string name;
    std::string parent;
    float rotation[3] = {};
    float position[3] = {};
    std::uint16_t rotationKeys = 0;
    std::uint16_t translationKeys = 0;
};

struct File {
    std::string id = "MS3D000000";
    std::int32_t version = 4;
    std::vector<Vertex> vertices;
    std::vector<Triangle> triangles;
    std::vector<Group> groups;
    std::vector<Material> materials;
    std::vector<Joint> joints;
    std::vector<std::uint8_t> trailing;  // bytes after the last joint
    // Name fields get these bytes after their NUL, as files from other
    // programs often do; 0 leaves no stray bytes.
    char fieldFill = 0;

    std::vector<std::uint8_t> bytes() const {
        std::vector<std::uint8_t> out;
        auto raw = [&](const void* data, std::size_t size) {
            const auto* p = static_cast<const std::uint8_t*>(data);
            out.insert(out.end(), p, p + size);
        };
        auto u8 = [&](std::uint8_t v) { out.push_back(v); };
        auto u16 = [&](std::uint16_t v) {
            u8(static_cast<std::uint8_t>(v)), u8(static_cast<std::uint8_t>(v >> 8));
        };
        auto u32 = [&](std::uint32_t v) {
            u16(static_cast<std::uint16_t>(v)), u16(static_cast<std::uint16_t>(v >> 16));
        };
        auto f32 = [&](float v) {
            std::uint32_t bits;
            std::memcpy(&bits, &v, 4);
            u32(bits);
        };
        auto floats = [&](const float* v, int count) {
            for (int i = 0; i < count; ++i) f32(v[i]);
        };
        // A name longer than its field fills the field and has no NUL.
        auto field = [&](const std::string& text, std::size_t size) {
            for (std::size_t i = 0; i < size; ++i) {
                out.push_back(static_cast<std::uint8_t>(i < text.size()    ? text[i]
                                                        : i == text.size() ? 0
                                                                           : fieldFill));
            }
        };

        raw(id.data(), id.size());
        u32(static_cast<std::uint32_t>(version));
        u16(static_cast<std::uint16_t>(vertices.size()));
        for (const Vertex& v : vertices) {
            u8(0);  // flags
            floats(v.position, 3);
            u8(static_cast<std::uint8_t>(v.joint));
            u8(1);  // reference count
        }
        u16(static_cast<std::uint16_t>(triangles.size()));
        for (const Triangle& t : triangles) {
            u16(0);  // flags
            for (std::uint16_t v : t.vertices) u16(v);
            floats(&t.normals[0][0], 9);
            floats(t.s, 3);
            floats(t.t, 3);
            u8(t.smoothingGroup);
            u8(t.group);
        }
        u16(static_cast<std::uint16_t>(groups.size()));
        for (const Group& g : groups) {
            u8(0);  // flags
            field(g.name, 32);
            u16(static_cast<std::uint16_t>(g.triangles.size()));
            for (std::uint16_t t : g.triangles) u16(t);
            u8(static_cast<std::uint8_t>(g.material));
        }
        u16(static_cast<std::uint16_t>(materials.size()));
        for (const Material& m : materials) {
            field(m.name, 32);
            floats(m.ambient, 4);
            floats(m.diffuse, 4);
            floats(m.specular, 4);
            floats(m.emissive, 4);
            f32(m.shininess);
            f32(1.0f);  // transparency
            u8(0);      // mode
            field(m.texture, 128);
            field(m.alphaMap, 128);
        }
        f32(24.0f);  // frames per second
        f32(0.0f);   // current time
        u32(30);     // total frames
        u16(static_cast<std::uint16_t>(joints.size()));
        for (const Joint& j : joints) {
            u8(0);  // flags
            field(j.name, 32);
            field(j.parent, 32);
            floats(j.rotation, 3);
            floats(j.position, 3);
            u16(j.rotationKeys);
            u16(j.translationKeys);
            for (int k = 0; k < j.rotationKeys + j.translationKeys; ++k) {
                const float key[4] = {static_cast<float>(k), 9.0f, 9.0f, 9.0f};
                floats(key, 4);
            }
        }
        raw(trailing.data(), trailing.size());
        return out;
    }
};

}  // namespace ms3d_writer
