// A small MS3D writer for tests and benchmarks: describe a model with plain
// fields and get the bytes of its file, laid out record by record.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testing_ms3d {

// Filled from brace lists such as {{x, y, z}, -1}, so the order of the members matters. A joint of
// -1 becomes the byte 0xFF, which reads back as no joint.
struct Vertex {
    float position[3] = {};
    std::int8_t joint = -1;
};

// The defaults describe a triangle over the first three vertices with normals along +z. The t
// values are in the file's form: a drawn t of 0.75 is given as 0.25.
struct Triangle {
    std::uint16_t vertices[3] = {0, 1, 2};
    float normals[3][3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    float s[3] = {};
    float t[3] = {};
};

struct Group {
    std::string name = "group";
    std::vector<std::uint16_t> triangles;
    std::int8_t material = -1;
};

struct Material {
    std::string name = "material";
    float ambient[4] = {0.2f, 0.2f, 0.2f, 1};
    float diffuse[4] = {0.8f, 0.8f, 0.8f, 1};
    float specular[4] = {0, 0, 0, 1};
    float emissive[4] = {0, 0, 0, 1};
    float shininess = 0;
    std::string texture;
    std::string alphaMap;
};

// The parent is given by name, and an empty one makes a root. Of the keys a test sets just the
// counts; bytes() makes up that many keys of 16 bytes each.
struct Joint {
    std::string name;
    std::string parent;
    float rotation[3] = {};
    float position[3] = {};
    std::uint16_t rotationKeys = 0;
    std::uint16_t translationKeys = 0;
};

// Counts come from the vectors' sizes, but indices are written without a check, which lets a test
// describe a damaged file. Each table may hold at most 65535 records, since its count is cut to 16
// bits: 65536 would be written as 0.
struct File {
    // Written without a length or NUL, so a replacement must also have 10 characters or the later
    // fields shift.
    std::string id = "MS3D000000";
    std::int32_t version = 4;
    std::vector<Vertex> vertices;
    std::vector<Triangle> triangles;
    std::vector<Group> groups;
    std::vector<Material> materials;
    std::vector<Joint> joints;
    std::vector<std::uint8_t> trailing;  // bytes after the last joint
    // Name fields get these bytes after their NUL, as real files often do.
    char fieldFill = 0;

    // Builds the file with small writers that append to out. Values go out one by one and not as
    // copies of the structs, because the records are packed: a vertex takes 1 + 12 + 1 + 1 = 15
    // bytes, and its position starts at an odd offset.
    std::vector<std::uint8_t> bytes() const {
        std::vector<std::uint8_t> out;
        auto raw = [&](const void* data, std::size_t size) {
            const auto* p = static_cast<const std::uint8_t*>(data);
            out.insert(out.end(), p, p + size);
        };
        auto u8 = [&](std::uint8_t v) { out.push_back(v); };
        auto u16 = [&](std::uint16_t v) {
            // The low byte goes first whatever the machine's own order: 0x1234 gives 34 12.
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
            // For wood.bmp in 128 bytes, bytes 0 to 7 are the text, 8 is the NUL and 9 to 127 hold
            // fieldFill.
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
            u8(0);
            floats(v.position, 3);
            u8(static_cast<std::uint8_t>(v.joint));
            u8(1);
        }
        u16(static_cast<std::uint16_t>(triangles.size()));
        for (const Triangle& t : triangles) {
            u16(0);
            for (std::uint16_t v : t.vertices) u16(v);
            floats(&t.normals[0][0], 9);
            floats(t.s, 3);
            floats(t.t, 3);
            u8(1);
            u8(0);
        }
        u16(static_cast<std::uint16_t>(groups.size()));
        for (const Group& g : groups) {
            u8(0);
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
            u8(0);
            field(j.name, 32);
            field(j.parent, 32);
            floats(j.rotation, 3);
            floats(j.position, 3);
            u16(j.rotationKeys);
            u16(j.translationKeys);
            // Rotation keys come first and translation keys after them, both as four floats, so
            // one loop writes the two lists. The 16-bit counts are added as int and cannot wrap.
            for (int k = 0; k < j.rotationKeys + j.translationKeys; ++k) {
                const float key[4] = {static_cast<float>(k), 9.0f, 9.0f, 9.0f};
                floats(key, 4);
            }
        }
        raw(trailing.data(), trailing.size());
        return out;
    }
};

// A flat quad of two triangles in one group: corners (0,0), (1,0), (1,1),
// (0,1) in x and y, texture s and t equal to x and y as drawn.
inline File quad(float size = 1.0f) {
    File file;
    const float corners[4][2] = {{0, 0}, {size, 0}, {size, size}, {0, size}};
    for (const auto& c : corners) file.vertices.push_back({{c[0], c[1], 0}, -1});
    Triangle first, second;
    const std::uint16_t a[3] = {0, 1, 2}, b[3] = {0, 2, 3};
    for (int k = 0; k < 3; ++k) {
        first.vertices[k] = a[k];
        second.vertices[k] = b[k];
        // The file stores 1 - t; the model flips it back.
        first.s[k] = corners[a[k]][0] / size, first.t[k] = 1.0f - corners[a[k]][1] / size;
        // Dividing by size makes s and t 0 or 1 whatever the quad's size, which must not be 0, as
        // 0 / 0 is not a number.
        second.s[k] = corners[b[k]][0] / size, second.t[k] = 1.0f - corners[b[k]][1] / size;
    }
    file.triangles = {first, second};
    file.groups.push_back({"quad", {0, 1}, -1});
    return file;
}

// A model of `triangles` triangles in one group, over a grid of vertices.
inline File grid(int triangles) {
    File file;
    const int side = 128;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            file.vertices.push_back({{static_cast<float>(x), static_cast<float>(y), 0}, -1});
        }
    }
    Group group{"grid", {}, -1};
    for (int i = 0; i < triangles; ++i) {
        // Two triangles in a row share a cell. There are 127 x 127 = 16129 cells, so from triangle
        // 32258 on they lie over the first ones: triangle 40000 gets 20000 % 16129 = cell 3871, at
        // x 61 and y 30.
        const int cell = (i / 2) % ((side - 1) * (side - 1));
        const int x = cell % (side - 1), y = cell / (side - 1);
        const auto at = [&](int dx, int dy) {
            return static_cast<std::uint16_t>((y + dy) * side + x + dx);
        };
        Triangle t;
        if (i % 2 == 0) {
            t.vertices[0] = at(0, 0), t.vertices[1] = at(1, 0), t.vertices[2] = at(1, 1);
        } else {
            t.vertices[0] = at(0, 0), t.vertices[1] = at(1, 1), t.vertices[2] = at(0, 1);
        }
        for (int k = 0; k < 3; ++k) {
            t.s[k] = file.vertices[t.vertices[k]].position[0] / side;
            t.t[k] = 1.0f - file.vertices[t.vertices[k]].position[1] / side;
        }
        file.triangles.push_back(t);
        // The index and the group's count are 16 bits wide, so a caller may ask for at most 65535
        // triangles.
        group.triangles.push_back(static_cast<std::uint16_t>(i));
    }
    file.groups.push_back(group);
    return file;
}

}  // namespace testing_ms3d
