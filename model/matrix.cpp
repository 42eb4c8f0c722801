#include "model/matrix.h"

#include <cmath>

void Matrix4::setIdentity() {
    for (float& element : m) element = 0.0f;
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

void Matrix4::postMultiply(const Matrix4& other) {
    const float* a = m;
    const float* b = other.m;
    float r[16];
    for (int c = 0; c < 3; ++c) {
        for (int row = 0; row < 3; ++row) {
            r[4 * c + row] =
                a[row] * b[4 * c] + a[4 + row] * b[4 * c + 1] + a[8 + row] * b[4 * c + 2];
        }
    }
    for (int row = 0; row < 3; ++row) {
        r[12 + row] = a[row] * b[12] + a[4 + row] * b[13] + a[8 + row] * b[14] + a[12 + row];
    }
    r[3] = r[7] = r[11] = 0.0f;
    r[15] = 1.0f;
    // Built aside first, so that `other` may be this very matrix.
    for (int i = 0; i < 16; ++i) m[i] = r[i];
}

void Matrix4::setTranslation(const float v[3]) {
    m[12] = v[0];
    m[13] = v[1];
    m[14] = v[2];
}

void Matrix4::setRotationRadians(const float v[3]) {
    const float cx = std::cos(v[0]), sx = std::sin(v[0]);
    const float cy = std::cos(v[1]), sy = std::sin(v[1]);
    const float cz = std::cos(v[2]), sz = std::sin(v[2]);
    m[0] = cy * cz;
    m[1] = cy * sz;
    m[2] = -sy;
    m[4] = sx * sy * cz - cx * sz;
    m[5] = sx * sy * sz + cx * cz;
    m[6] = sx * cy;
    m[8] = cx * sy * cz + sx * sz;
    m[9] = cx * sy * sz - sx * cz;
    m[10] = cx * cy;
}

void Vector4::transform(const Matrix4& matrix) {
    const float* m = matrix.m;
    const float ix = x, iy = y, iz = z;
    x = m[0] * ix + m[4] * iy + m[8] * iz + m[12];
    y = m[1] * ix + m[5] * iy + m[9] * iz + m[13];
    z = m[2] * ix + m[6] * iy + m[10] * iz + m[14];
    w = m[3] * ix + m[7] * iy + m[11] * iz + m[15];
}

void Vector4::transform3(const Matrix4& matrix) {
    const float* m = matrix.m;
    const float ix = x, iy = y, iz = z;
    x = m[0] * ix + m[4] * iy + m[8] * iz;
    y = m[1] * ix + m[5] * iy + m[9] * iz;
    z = m[2] * ix + m[6] * iy + m[10] * iz;
    w = 1.0f;
}
