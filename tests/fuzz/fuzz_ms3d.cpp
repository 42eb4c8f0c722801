// libFuzzer target: the MS3D reader on any bytes. A model it accepts is then
// walked the way drawing walks it, so an index it let through that points
// outside its tables shows under AddressSanitizer.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "model/model.h"
#include "model/ms3d_reader.h"

namespace {

class FuzzModel final : public Model {
public:
    bool load(const char*) override { return false; }
};

float walk(const Model& model) {
    float sum = 0;
    for (int g = 0; g < model.groupCount; ++g) {
        const ModelGroup& group = model.groups[g];
        if (group.materialIndex >= 0) sum += model.materials[group.materialIndex].shininess;
        for (int i = 0; i < group.triangleCount; ++i) {
            const ModelTriangle& triangle = model.triangles[group.triangleIndices[i]];
            for (int k = 0; k < 3; ++k) {
                const ModelVertex& vertex = model.vertices[triangle.vertexIndices[k]];
                Vector4 position(vertex.position);
                if (vertex.jointIndex != -1)
                    position.transform(model.joints[vertex.jointIndex].final);
                sum += position.x + triangle.s[k] + triangle.t[k];
            }
        }
    }
    for (int j = 0; j < model.jointCount; ++j) {
        const int parent = model.joints[j].parent;
        if (parent != -1) sum += model.joints[parent].translation[0];
    }
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzModel model;
    // Also after a failure: a model whose parent was missing keeps what was read.
    ms3d::read(data, size, model);
    volatile float sink = walk(model);
    (void)sink;
    return 0;
}
