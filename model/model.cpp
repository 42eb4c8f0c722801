#include "model/model.h"

Model::~Model() { clear(); }

void Model::clear() {
    groups.reset();
    groupCount = 0;
    materials.reset();
    materialCount = 0;
    triangles.reset();
    triangleCount = 0;
    vertices.reset();
    vertexCount = 0;
    jointCount = 0;
    joints.reset();
}

void Model::setupJoints() {
    // Without joints no vertex can be attached: nothing to move.
    if (jointCount == 0) return;
    for (int j = 0; j < jointCount; ++j) {
        ModelJoint& joint = joints[j];
        joint.relative.setRotationRadians(joint.angles);
        joint.relative.setTranslation(joint.translation);
        if (joint.parent == -1) {
            joint.absolute = joint.relative;
        } else {
            // A parent listed later (or the joint itself) still holds its
            // constructed identity here, so such a joint gets absolute = relative.
            joint.absolute = joints[joint.parent].absolute;
            joint.absolute.postMultiply(joint.relative);
        }
    }

    for (int v = 0; v < vertexCount; ++v) {
        ModelVertex& vertex = vertices[v];
        if (vertex.jointIndex == -1) continue;
        const float* a = joints[vertex.jointIndex].absolute.m;
        const float dx = vertex.position[0] - a[12];
        const float dy = vertex.position[1] - a[13];
        const float dz = vertex.position[2] - a[14];
        // The transpose of a rigid rotation is its inverse.
        vertex.position[0] = a[0] * dx + a[1] * dy + a[2] * dz;
        vertex.position[1] = a[4] * dx + a[5] * dy + a[6] * dz;
        vertex.position[2] = a[8] * dx + a[9] * dy + a[10] * dz;
    }

    for (int t = 0; t < triangleCount; ++t) {
        ModelTriangle& triangle = triangles[t];
        for (int k = 0; k < 3; ++k) {
            const ModelVertex& vertex = vertices[triangle.vertexIndices[k]];
            if (vertex.jointIndex == -1) continue;
            const float* a = joints[vertex.jointIndex].absolute.m;
            float* n = triangle.vertexNormals[k];
            const float nx = n[0], ny = n[1], nz = n[2];
            n[0] = a[0] * nx + a[1] * ny + a[2] * nz;
            n[1] = a[4] * nx + a[5] * ny + a[6] * nz;
            n[2] = a[8] * nx + a[9] * ny + a[10] * nz;
        }
    }
}

void Model::restart() {
    for (int j = 0; j < jointCount; ++j) joints[j].final = joints[j].absolute;
}
