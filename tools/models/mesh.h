// Building blocks for the game's models: flat faces with their normals and
// texture coordinates gathered into groups, and the bands of four faces that
// make bevels, walls and frames around an axis-aligned rectangle. Faces wind
// counter-clockwise as seen from the side they face, the side GL keeps.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "tools/models/ms3d_writer.h"

namespace models {

struct Vec3 {
    double x = 0, y = 0, z = 0;
};

Vec3 operator+(Vec3 a, Vec3 b);
Vec3 operator-(Vec3 a, Vec3 b);
Vec3 operator*(Vec3 a, double k);
double dot(Vec3 a, Vec3 b);
Vec3 cross(Vec3 a, Vec3 b);
Vec3 normalized(Vec3 a);

// Where a point of a face lies on its texture: s across the picture from its
// left, t down the picture from its top (the file's convention).
struct TexturePoint {
    double s = 0, t = 0;
};
using TextureMapping = std::function<TexturePoint(Vec3)>;

// A colour as red, green, blue from 0 to 1.
struct Rgb {
    double r, g, b;
};

// A material lit by the scene's two lights: `ambient` and `diffuse` scale the
// colour, `specular` is a grey highlight.
ms3d_writer::Material material(const std::string& name, Rgb colour, double ambient, double diffuse,
                               double specular = 0, double shininess = 0,
                               const std::string& texture = "", const std::string& alphaMap = "");

class MeshBuilder {
public:
    // Adds a material and returns its index.
    int addMaterial(const ms3d_writer::Material& material);
    // Starts a group; the faces added next belong to it.
    void startGroup(const std::string& name, int materialIndex);
    // A flat convex polygon facing the side `facing` points to; the corners may
    // come in either order. Every corner takes the face's own normal, and its
    // texture point from `mapping` (0, 0 without one).
    void addFace(std::vector<Vec3> corners, Vec3 facing, const TextureMapping& mapping = {});

    // Faces added from now on are scaled by `scale` (above 0) about the
    // origin and then moved by `offset`; their texture mapping still sees
    // the points as given.
    void setPlacement(double scale, Vec3 offset);

    const ms3d_writer::File& file() const { return file_; }

private:
    std::uint16_t vertexAt(Vec3 position);

    ms3d_writer::File file_;
    double scale_ = 1;
    Vec3 offset_;
    std::map<std::tuple<float, float, float>, std::uint16_t> vertexIndex_;
};

// An axis-aligned rectangle around the z axis at depth z.
struct Outline {
    double halfWidth, halfHeight, z;
};

// The four faces between two outlines: a bevel, a wall or a flat frame. Each
// side faces outward from the z axis times `sideFacing` (1 out, -1 in, 0 not
// at all) plus `zFacing` along z.
void addBand(MeshBuilder& mesh, Outline inner, Outline outer, double sideFacing, double zFacing,
             const TextureMapping& mapping = {});

// The flat face filling an outline, facing +z (`zFacing` 1) or -z (-1).
void addCap(MeshBuilder& mesh, Outline outline, double zFacing, const TextureMapping& mapping = {});

}  // namespace models
