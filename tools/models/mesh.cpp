/*
 * Turns flat polygons into the vertex, triangle and group records of an MS3D model. Bands and caps
 * are cut into four-cornered faces and handed to addFace, which settles the winding, works out one
 * normal, splits the face into triangles and has vertexAt share equal positions. All records
 * gather in one file, and a face joins the group started last, so a group must be started before
 * any face is added. Counts that would outgrow the format's index fields raise an exception
 * instead of wrapping.
 */
#include "tools/models/mesh.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace models {

Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// A vector of length zero comes back unchanged, which avoids a division by zero.
Vec3 normalized(Vec3 a) {
    const double length = std::sqrt(dot(a, a));
    // Adding 0 turns -0 into 0, so that no normal is written with a minus zero.
    return length > 0 ? a * (1 / length) + Vec3{0, 0, 0} : a;
}

ms3d_writer::Material material(const std::string& name, Rgb colour, double ambient, double diffuse,
                               double specular, double shininess, const std::string& texture,
                               const std::string& alphaMap) {
    ms3d_writer::Material m;
    m.name = name;
    const double rgb[3] = {colour.r, colour.g, colour.b};
    for (int c = 0; c < 3; ++c) {
        // A red of 0.55 with an ambient of 0.45 gives 0.2475; the specular below leaves the colour
        // out.
        m.ambient[c] = static_cast<float>(rgb[c] * ambient);
        m.diffuse[c] = static_cast<float>(rgb[c] * diffuse);
        m.specular[c] = static_cast<float>(specular);
        m.emissive[c] = 0;
    }
    m.ambient[3] = m.diffuse[3] = m.specular[3] = m.emissive[3] = 1;
    m.shininess = static_cast<float>(shininess);
    m.texture = texture;
    m.alphaMap = alphaMap;
    return m;
}

int MeshBuilder::addMaterial(const ms3d_writer::Material& material) {
    // Groups hold their material as a signed byte in which -1 means none; the highest index given
    // out here is 126.
    if (file_.materials.size() >= 127) throw std::length_error("too many materials for MS3D");
    file_.materials.push_back(material);
    return static_cast<int>(file_.materials.size()) - 1;
}

void MeshBuilder::startGroup(const std::string& name, int materialIndex) {
    // Each triangle stores its group's index in one unsigned byte.
    if (file_.groups.size() >= 255) throw std::length_error("too many groups for MS3D");
    file_.groups.push_back({name, {}, static_cast<std::int8_t>(materialIndex)});
}

void MeshBuilder::setPlacement(double scale, Vec3 offset) {
    // Written as a negation so that NaN is refused too. A negative scale would mirror the corners
    // and turn the winding against the normals.
    if (!(scale > 0)) throw std::invalid_argument("a placement needs a scale above 0");
    scale_ = scale;
    offset_ = offset;
}

// Positions are compared after rounding to float, as they are stored, so points that differ only
// in double precision become one vertex. Faces with different normals can still share it, because
// normals and texture points belong to the triangles.
std::uint16_t MeshBuilder::vertexAt(Vec3 position) {
    const auto key = std::make_tuple(static_cast<float>(position.x), static_cast<float>(position.y),
                                     static_cast<float>(position.z));
    const auto found = vertexIndex_.find(key);
    if (found != vertexIndex_.end()) return found->second;
    // The file holds the vertex count in 16 bits; 65536 would be written as 0.
    if (file_.vertices.size() >= 0xFFFF) throw std::length_error("too many vertices for MS3D");
    const auto index = static_cast<std::uint16_t>(file_.vertices.size());
    file_.vertices.push_back({{std::get<0>(key), std::get<1>(key), std::get<2>(key)}, -1});
    vertexIndex_.emplace(key, index);
    return index;
}

void MeshBuilder::addFace(std::vector<Vec3> corners, Vec3 facing, const TextureMapping& mapping) {
    if (file_.groups.empty()) throw std::logic_error("a face needs a group");
    // Newell's normal: the polygon's orientation, whatever its corner count.
    Vec3 normal;
    // The sum's length is twice the area, and it points to where the corners run
    // counter-clockwise: (1,1), (-1,1), (-1,-1), (1,-1) give z = 4 + 0 + 4 + 0 = 8.
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const Vec3 a = corners[i], b = corners[(i + 1) % corners.size()];
        normal = normal + Vec3{(a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x),
                               (a.x - b.x) * (a.y + b.y)};
    }
    // Only the sign counts, so `facing` may be a rough direction of any length. The normal must
    // flip along with the corners.
    if (dot(normal, facing) < 0) {
        std::reverse(corners.begin(), corners.end());
        normal = normal * -1;
    }
    normal = normalized(normal);

    ms3d_writer::Group& group = file_.groups.back();
    // A fan from corner 0: four corners give triangles 0 1 2 and 0 2 3, which cover the face only
    // if it is convex. Fewer than three corners add nothing.
    for (std::size_t i = 1; i + 1 < corners.size(); ++i) {
        if (file_.triangles.size() >= 0xFFFF)
            throw std::length_error("too many triangles for MS3D");
        ms3d_writer::Triangle triangle;
        const Vec3 fan[3] = {corners[0], corners[i], corners[i + 1]};
        for (int k = 0; k < 3; ++k) {
            // Only the position is placed; an even scale above 0 and a shift leave the normal as
            // it is.
            triangle.vertices[k] = vertexAt(fan[k] * scale_ + offset_);
            triangle.normals[k][0] = static_cast<float>(normal.x);
            triangle.normals[k][1] = static_cast<float>(normal.y);
            triangle.normals[k][2] = static_cast<float>(normal.z);
            const TexturePoint point = mapping ? mapping(fan[k]) : TexturePoint{};
            triangle.s[k] = static_cast<float>(point.s);
            triangle.t[k] = static_cast<float>(point.t);
        }
        triangle.group = static_cast<std::uint8_t>(file_.groups.size() - 1);
        // Taken before the push below, the size is this triangle's own index.
        group.triangles.push_back(static_cast<std::uint16_t>(file_.triangles.size()));
        file_.triangles.push_back(triangle);
    }
}

namespace {

// The corners of an outline counter-clockwise from the top right, and the
// outward direction of the side that starts at each.
Vec3 outlineCorner(Outline o, int k) {
    const double xs[4] = {1, -1, -1, 1}, ys[4] = {1, 1, -1, -1};
    return {xs[k] * o.halfWidth, ys[k] * o.halfHeight, o.z};
}
// Must keep the order of outlineCorner: side 0 runs from the top right to the top left, so it
// faces +y.
const Vec3 kSideOutward[4] = {{0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {1, 0, 0}};

}  // namespace

void addBand(MeshBuilder& mesh, Outline inner, Outline outer, double sideFacing, double zFacing,
             const TextureMapping& mapping) {
    for (int k = 0; k < 4; ++k) {
        const int next = (k + 1) % 4;
        // This only picks the side; addFace takes the true normal from the corners. On a tile's
        // bevel, 0.3 wide and 0.2 deep, the top side's hint is (0, 1, 1) but its normal is about
        // (0, 0.55, 0.83).
        const Vec3 facing = kSideOutward[k] * sideFacing + Vec3{0, 0, zFacing};
        mesh.addFace({outlineCorner(inner, k), outlineCorner(inner, next),
                      outlineCorner(outer, next), outlineCorner(outer, k)},
                     facing, mapping);
    }
}

// The corners already run counter-clockwise seen from +z, so addFace reverses them only for a cap
// facing -z.
void addCap(MeshBuilder& mesh, Outline outline, double zFacing, const TextureMapping& mapping) {
    mesh.addFace({outlineCorner(outline, 0), outlineCorner(outline, 1), outlineCorner(outline, 2),
                  outlineCorner(outline, 3)},
                 {0, 0, zFacing}, mapping);
}

}  // namespace models
