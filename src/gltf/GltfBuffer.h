// GltfBuffer: appends typed arrays to a glTF model's one buffer, each with its own accessor.
#pragma once

#include <cstdint>
#include <vector>

namespace tinygltf {
class Model;
}

namespace kestrune {

// Appends data to the model's one buffer, each array in a buffer view of its
// own with an accessor over it; every add returns the accessor's index.
class GltfBuffer {
public:
    explicit GltfBuffer(tinygltf::Model& model) : model_(model) {}

    // Floats grouped by type (TINYGLTF_TYPE_VEC3 and the like).
    int addFloats(const std::vector<float>& values, int type);
    // Animation key times, with the bounds glTF requires of them.
    int addTimes(const std::vector<float>& times);
    // Vertex attributes; positions carry their bounds.
    int addVertexFloats(const std::vector<float>& values, int type, bool withBounds);
    int addVertexJoints(const std::vector<std::uint16_t>& joints);
    int addIndices(const std::vector<std::uint32_t>& indices);

private:
    int add(const void* data, std::size_t bytes, int target, int componentType, int type, std::size_t count);

    tinygltf::Model& model_;
};

}  // namespace kestrune
