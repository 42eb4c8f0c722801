#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "model/model.h"
#include "platform/platform.h"

bool Model::setGroupMaterial(int groupIndex) {
    const int materialIndex = groups[groupIndex].materialIndex;
    if (materialIndex < 0) {
        // No material call: the last material set stays in effect.
        glDisable(GL_TEXTURE_2D);
        return true;
    }
    const ModelMaterial& material = materials[materialIndex];
    glMaterialfv(GL_FRONT, GL_AMBIENT, material.ambient);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, material.diffuse);
    glMaterialfv(GL_FRONT, GL_SPECULAR, material.specular);
    glMaterialfv(GL_FRONT, GL_EMISSION, material.emissive);
    glMaterialf(GL_FRONT, GL_SHININESS, material.shininess);
    if (material.alphaTexture != 0) return false;
    if (material.texture != 0) {
        glBindTexture(GL_TEXTURE_2D, material.texture);
        glEnable(GL_TEXTURE_2D);
    } else {
        glDisable(GL_TEXTURE_2D);
    }
    return true;
}

bool Model::sameGroupMaterials(const Model& other) const {
    if (other.groupCount != groupCount) return false;
    for (int i = 0; i < groupCount; ++i) {
        const int mine = groups[i].materialIndex, theirs = other.groups[i].materialIndex;
        if ((mine < 0) != (theirs < 0)) return false;
        if (mine < 0) continue;
        const ModelMaterial& a = materials[mine];
        const ModelMaterial& b = other.materials[theirs];
        const auto same = [](const float* x, const float* y) { return std::equal(x, x + 4, y); };
        if (!same(a.ambient, b.ambient) || !same(a.diffuse, b.diffuse) ||
            !same(a.specular, b.specular) || !same(a.emissive, b.emissive) ||
            a.shininess != b.shininess || a.texture != b.texture ||
            a.alphaTexture != b.alphaTexture)
            return false;
    }
    return true;
}

void Model::draw() {
    if (!platform::glContextCurrent()) return;
    const bool texturing = glIsEnabled(GL_TEXTURE_2D);
    for (int i = 0; i < groupCount; ++i) {
        if (setGroupMaterial(i)) {
            drawGroup(i);
            continue;
        }
        // Two passes: the frame is multiplied by the alpha map, then the
        // colour texture is added. Texturing stays as the caller left it.
        const ModelMaterial& material = materials[groups[i].materialIndex];
        glDisable(GL_DEPTH_TEST);
        glBlendFunc(GL_DST_COLOR, GL_ZERO);
        glEnable(GL_BLEND);
        glBindTexture(GL_TEXTURE_2D, material.alphaTexture);
        drawGroup(i);
        glBlendFunc(GL_ONE, GL_ONE);
        glBindTexture(GL_TEXTURE_2D, material.texture);
        drawGroup(i);
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
    }
    if (texturing) {
        glEnable(GL_TEXTURE_2D);
    } else {
        glDisable(GL_TEXTURE_2D);
    }
}

void Model::drawGroup(int groupIndex) {
    const ModelGroup& group = groups[groupIndex];
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < group.triangleCount; ++i) {
        const ModelTriangle& triangle = triangles[group.triangleIndices[i]];
        for (int k = 0; k < 3; ++k) {
            const ModelVertex& vertex = vertices[triangle.vertexIndices[k]];
            glTexCoord2f(triangle.s[k], triangle.t[k]);
            if (vertex.jointIndex == -1) {
                glNormal3fv(triangle.vertexNormals[k]);
                glVertex3fv(vertex.position);
                continue;
            }
            const Matrix4& final = joints[vertex.jointIndex].final;
            Vector4 normal(triangle.vertexNormals[k]);
            normal.transform3(final);
            const float length =
                std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
            const float n[3] = {normal.x / length, normal.y / length, normal.z / length};
            glNormal3fv(n);
            Vector4 position(vertex.position);
            position.transform(final);
            const float p[3] = {position.x, position.y, position.z};
            glVertex3fv(p);
        }
    }
    glEnd();
}
