// Small MS3D models for tests and benchmarks, built with the game's own MS3D
// writer: a textured quad and a large grid.
#pragma once

#include <cstdint>

#include "tools/models/ms3d_writer.h"

namespace testing_ms3d {

using ms3d_writer::File;
using ms3d_writer::Group;
using ms3d_writer::Joint;
using ms3d_writer::Material;
using ms3d_writer::Triangle;
using ms3d_writer::Vertex;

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
        group.triangles.push_back(static_cast<std::uint16_t>(i));
    }
    file.groups.push_back(group);
    return file;
}

}  // namespace testing_ms3d
