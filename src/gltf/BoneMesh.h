// BoneMesh: the skinned mesh of tapered boxes, one per bone, for the glTF export.
#pragma once

#include "math/Vector3.h"

#include <cstdint>
#include <vector>

namespace kestrune {

// A skinned mesh of tapered boxes, one per bone, each weighted wholly to the
// joint the bone leaves from, in the bind pose (every rotation zero).
struct BoneMesh {
    std::vector<float> positions;        // x y z per vertex
    std::vector<float> normals;          // x y z per vertex
    std::vector<std::uint16_t> joints;   // four joint indices per vertex
    std::vector<float> weights;          // four weights per vertex
    std::vector<std::uint32_t> indices;  // three per triangle

    std::size_t vertexCount() const { return positions.size() / 3; }

    // A box from start to end (bind-pose positions), thickest at start.
    void addBone(const Vector3& start, const Vector3& end, std::uint16_t joint);
};

}  // namespace kestrune
