// Matrix and vector arithmetic, and the joint set-up that moves attached
// vertices into joint space and back out when drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "model/matrix.h"
#include "model/model.h"
#include "model/ms3d_reader.h"
#include "ms3d_fixtures.h"

namespace {

constexpr float kHalfTurn = std::numbers::pi_v<float> / 2;
constexpr float kTolerance = 1e-5f;

Vector4 vector(float x, float y, float z) {
    const float p[3] = {x, y, z};
    return Vector4(p);
}

void expectNear(const Vector4& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, kTolerance);
    EXPECT_NEAR(v.y, y, kTolerance);
    EXPECT_NEAR(v.z, z, kTolerance);
}

TEST(Matrix4, TranslationAndRotationCases) {
    const float origin[3] = {1, 2, 3};
    Matrix4 moved;
    moved.setIdentity();
    moved.setTranslation(origin);
    Vector4 point = vector(0, 0, 0);
    point.transform(moved);
    expectNear(point, 1, 2, 3);
    EXPECT_EQ(point.w, 1.0f);

    struct Case {
        float angles[3];
        Vector4 in;
        float out[3];
    };
    const Case cases[] = {
        {{0, 0, kHalfTurn}, vector(1, 0, 0), {0, 1, 0}},
        {{0, 0, kHalfTurn}, vector(0, 1, 0), {-1, 0, 0}},
        {{kHalfTurn, 0, 0}, vector(0, 1, 0), {0, 0, 1}},
        {{0, kHalfTurn, 0}, vector(0, 0, 1), {1, 0, 0}},
        // x first, then z: (0, 1, 0) goes to (0, 0, 1) and stays there.
        {{kHalfTurn, 0, kHalfTurn}, vector(0, 1, 0), {0, 0, 1}},
        // x first, then z: (1, 0, 0) stays under x, then goes to (0, 1, 0).
        {{kHalfTurn, 0, kHalfTurn}, vector(1, 0, 0), {0, 1, 0}},
    };
    for (const Case& c : cases) {
        Matrix4 rotation;
        rotation.setRotationRadians(c.angles);
        Vector4 v = c.in;
        v.transform3(rotation);
        expectNear(v, c.out[0], c.out[1], c.out[2]);
    }
}

TEST(Matrix4, RotationAndTranslationLeaveEachOtherAlone) {
    const float offset[3] = {4, 5, 6};
    const float angles[3] = {0.3f, -0.7f, 1.1f};
    Matrix4 a;
    a.setTranslation(offset);
    a.setRotationRadians(angles);
    Matrix4 b;
    b.setRotationRadians(angles);
    b.setTranslation(offset);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(a.m[i], b.m[i]) << i;
    EXPECT_EQ(a.m[12], 4.0f);
    EXPECT_EQ(a.m[3], 0.0f);
    EXPECT_EQ(a.m[15], 1.0f);
}

TEST(Matrix4, PostMultiply) {
    const float angles[3] = {0.4f, 0.2f, -0.9f};
    const float offset[3] = {1, -2, 3};
    Matrix4 a;
    a.setRotationRadians(angles);
    a.setTranslation(offset);

    // By itself: the same as by a copy.
    Matrix4 self = a, copy = a;
    self.postMultiply(self);
    Matrix4 byCopy = a;
    byCopy.postMultiply(copy);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(self.m[i], byCopy.m[i]) << i;

    // (A x B) applied to p equals A applied to (B applied to p).
    const float otherAngles[3] = {-1.0f, 0.5f, 0.25f};
    const float otherOffset[3] = {7, 0, -1};
    Matrix4 b;
    b.setRotationRadians(otherAngles);
    b.setTranslation(otherOffset);
    Matrix4 product = a;
    product.postMultiply(b);
    Vector4 direct = vector(0.5f, 2, -3), stepwise = direct;
    direct.transform(product);
    stepwise.transform(b);
    stepwise.transform(a);
    expectNear(direct, stepwise.x, stepwise.y, stepwise.z);

    // The last row comes out 0, 0, 0, 1 whatever the operands held there.
    Matrix4 odd = a, other = b;
    odd.m[3] = odd.m[7] = odd.m[11] = 5, odd.m[15] = 9;
    other.m[3] = other.m[15] = 7;
    odd.postMultiply(other);
    EXPECT_EQ(odd.m[3], 0.0f);
    EXPECT_EQ(odd.m[7], 0.0f);
    EXPECT_EQ(odd.m[11], 0.0f);
    EXPECT_EQ(odd.m[15], 1.0f);
    for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14})
        EXPECT_NEAR(odd.m[i], product.m[i], kTolerance) << i;
}

// Loads a model built by the test writer; the joint set-up runs in the reader.
void loadInto(MS3DModel& model, const testing_ms3d::File& file) {
    const auto bytes = file.bytes();
    ASSERT_EQ(ms3d::read(bytes.data(), bytes.size(), model), nullptr);
}

TEST(Skeleton, RootAndChildJoints) {
    testing_ms3d::File file;
    file.vertices = {{{6, 1, 0}, 0}, {{5, 3, 0}, 1}, {{2, 2, 2}, -1}};
    testing_ms3d::Triangle triangle;
    triangle.normals[0][0] = 0, triangle.normals[0][1] = 3, triangle.normals[0][2] = 4;
    triangle.normals[2][0] = 0, triangle.normals[2][1] = 3, triangle.normals[2][2] = 4;
    file.triangles = {triangle};
    file.joints = {{"root", "", {}, {5, 0, 0}}, {"child", "root", {}, {0, 2, 0}}};
    MS3DModel model;
    loadInto(model, file);

    // Into joint space...
    EXPECT_NEAR(model.vertices[0].position[0], 1, kTolerance);
    EXPECT_NEAR(model.vertices[0].position[1], 1, kTolerance);
    EXPECT_NEAR(model.joints[1].absolute.m[12], 5, kTolerance);
    EXPECT_NEAR(model.joints[1].absolute.m[13], 2, kTolerance);
    EXPECT_NEAR(model.vertices[1].position[0], 0, kTolerance);
    EXPECT_NEAR(model.vertices[1].position[1], 1, kTolerance);
    // ...an unattached vertex and its normal exactly as read...
    EXPECT_EQ(model.vertices[2].position[0], 2.0f);
    EXPECT_EQ(model.triangles[0].vertexNormals[2][1], 3.0f);
    // ...and back out by `final`, as drawn.
    for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(model.joints[j].final.m[i], model.joints[j].absolute.m[i]);
    }
    Vector4 drawn(model.vertices[0].position);
    drawn.transform(model.joints[0].final);
    expectNear(drawn, 6, 1, 0);
}

TEST(Skeleton, RotatedJointRoundTripsPositionsAndNormals) {
    testing_ms3d::File file;
    file.vertices = {{{1, 2, 3}, 0}, {{-4, 0.5f, 2}, 0}, {{0, 0, -1}, 0}};
    testing_ms3d::Triangle triangle;
    triangle.normals[0][0] = 0, triangle.normals[0][1] = 0, triangle.normals[0][2] = 2;
    file.triangles = {triangle};
    file.joints = {{"root", "", {0.3f, -1.2f, 0.8f}, {1, 1, 1}},
                   {"arm", "root", {0.5f, 0, 0}, {0, 3, 0}}};
    file.vertices[1].joint = 1;
    MS3DModel model;
    loadInto(model, file);
    for (int v = 0; v < 3; ++v) {
        Vector4 drawn(model.vertices[v].position);
        drawn.transform(model.joints[model.vertices[v].jointIndex].final);
        expectNear(drawn, file.vertices[v].position[0], file.vertices[v].position[1],
                   file.vertices[v].position[2]);
    }
    Vector4 normal(model.triangles[0].vertexNormals[0]);
    normal.transform3(model.joints[0].final);
    expectNear(normal, 0, 0, 2);  // renormalised only when drawn
}

TEST(Skeleton, JointBeforeItsParentGetsRelativeAsAbsolute) {
    testing_ms3d::File file;
    file.joints = {{"early", "late", {0, 0, 0.5f}, {1, 2, 3}},
                   {"late", "", {}, {10, 0, 0}},
                   {"self", "self", {}, {0, 7, 0}}};
    MS3DModel model;
    loadInto(model, file);
    for (int j : {0, 2}) {
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(model.joints[j].absolute.m[i], model.joints[j].relative.m[i])
                << j << ":" << i;
    }
    EXPECT_EQ(model.joints[0].absolute.m[12], 1.0f);
    EXPECT_EQ(model.joints[2].absolute.m[13], 7.0f);
}

}  // namespace
