// A 3D model in memory: vertices, triangles, groups, materials and a
// skeleton of joints. MS3DModel reads one from an MS3D file; draw() shows it
// with OpenGL 1.1 immediate mode at the caller's matrices, with its materials
// and BMP textures. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "model/matrix.h"

// Vertices and triangles are plain records that the reader fills field by
// field; a default-constructed one is uninitialised, so that the arrays of a
// large model are not cleared before they are filled.
struct ModelVertex {
    std::int8_t jointIndex;  // -1: attached to no joint
    float position[3];       // model space as read; joint space once set up, if attached
};

struct ModelTriangle {
    float vertexNormals[3][3];
    float s[3];
    float t[3];  // 1 - the file's t
    std::int32_t vertexIndices[3];
};

struct ModelGroup {
    std::int32_t materialIndex = -1;  // negative: no material
    std::int32_t triangleCount = 0;
    std::unique_ptr<std::int32_t[]> triangleIndices;
};

// One GL texture shared by every material that names the same file
// (texture.cpp); it is deleted when the last of them lets go of it.
struct SharedTexture;

struct ModelMaterial {
    float ambient[4] = {};
    float diffuse[4] = {};
    float specular[4] = {};
    float emissive[4] = {};
    float shininess = 0.0f;
    std::uint32_t texture = 0;       // GL texture name, 0 = none
    std::string textureFileName;     // possibly empty
    std::uint32_t alphaTexture = 0;  // GL texture name, 0 = none
    std::string alphaMapFileName;    // possibly empty
    // What keeps `texture` and `alphaTexture` alive while this material uses them.
    std::shared_ptr<SharedTexture> textureHold;
    std::shared_ptr<SharedTexture> alphaHold;
};

struct ModelJoint {
    float angles[3] = {};       // radians about x, y, z, relative to the parent
    float translation[3] = {};  // offset from the parent joint
    Matrix4 absolute;           // joint space to model space
    Matrix4 relative;           // joint space to the parent's space
    Matrix4 final;              // joint space to model space as drawn
    std::int32_t parent = -1;   // -1: a root
};

class Model {
public:
    Model() = default;
    virtual ~Model();
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    /// Reads the file at `path`; false after a reported failure. Called once per model.
    virtual bool load(const char* path) = 0;

    // Skeleton (model.cpp).
    /// Joint matrices from angles and translations; attached vertices and
    /// their corner normals moved into joint space. Runs once, at the end of a load.
    void setupJoints();
    /// Every joint's `final` := its `absolute`.
    void restart();

    // Drawing (draw.cpp).
    /// Draws every group with its material and textures at the current matrices.
    void draw();
    /// Emits the triangles of one group between glBegin and glEnd.
    void drawGroup(int groupIndex);
    /// Sets the material and texture state draw() gives a group before its
    /// triangles. False for a material with an alpha map, which takes two
    /// passes that only draw() makes: its colours are set, its textures not.
    bool setGroupMaterial(int groupIndex);
    /// True when `other` has as many groups and each draws with the same
    /// colours, shininess and GL textures as this model's: models drawn group
    /// by group may then share one setGroupMaterial per group.
    bool sameGroupMaterials(const Model& other) const;

    // Textures (texture.cpp).
    /// Every material whose non-empty texture name equals oldName, ignoring
    /// ASCII case, takes newName. No GL call: it counts from the next reload.
    void renameTexture(const char* oldName, const char* newName);
    /// Lets go of the GL textures of materials that name a file; the names go
    /// to 0. A texture is deleted once no material of any model holds it.
    void releaseTextures();
    /// Gives every material the GL texture of the file it names: read, decoded
    /// and uploaded once for all the models that name that file at a time.
    void reloadTextures();
    /// Begins reading the files its materials name (readPictureAhead), so that
    /// a reload that follows need not wait for them.
    void readTexturesAhead() const;

    /// Releases everything the model owns and leaves every count 0.
    void clear();

    std::int32_t groupCount = 0;
    std::unique_ptr<ModelGroup[]> groups;
    std::int32_t materialCount = 0;
    std::unique_ptr<ModelMaterial[]> materials;
    std::int32_t triangleCount = 0;
    std::unique_ptr<ModelTriangle[]> triangles;
    std::int32_t vertexCount = 0;
    std::unique_ptr<ModelVertex[]> vertices;
    std::int32_t jointCount = 0;
    std::unique_ptr<ModelJoint[]> joints;
};

class MS3DModel : public Model {
public:
    MS3DModel() = default;
    ~MS3DModel() override;

    /// Reads an MS3D file piece by piece, never copied whole. A failure is written
    /// to standard error and shown as "Couldn't load the model <path>".
    bool load(const char* path) override;
};
