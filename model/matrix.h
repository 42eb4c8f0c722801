// The small matrix and vector arithmetic of the model library: affine 4 x 4
// matrices in OpenGL column order (row r, column c at m[4c + r]) and
// four-component vectors for one position or normal at a time.
#pragma once

struct Matrix4 {
    float m[16];

    // A new matrix is the identity.
    Matrix4() { setIdentity(); }

    void setIdentity();
    /// this := this x other, both taken as affine; `other` may be this matrix.
    void postMultiply(const Matrix4& other);
    /// Elements 12, 13, 14 := v; the rest stays as it is.
    void setTranslation(const float v[3]);
    /// The upper-left 3 x 3 := Rz(v[2]) Ry(v[1]) Rx(v[0]); the rest stays as it is.
    void setRotationRadians(const float v[3]);
};

struct Vector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    Vector4() = default;
    explicit Vector4(const float p[3]) : x(p[0]), y(p[1]), z(p[2]), w(1.0f) {}

    /// The vector := M x (x, y, z, 1), all four rows of M.
    void transform(const Matrix4& matrix);
    /// (x, y, z) := upper-left 3 x 3 of M x (x, y, z); w := 1. No translation.
    void transform3(const Matrix4& matrix);
};
