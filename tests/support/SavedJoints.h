// savedJointPositions(): every joint's and End Site's position in every frame of a BVH file, read on its own.
#pragma once

#include "ReferencePositions.h"
#include "TestFiles.h"

#include "math/Vector3.h"

#include <string>
#include <vector>

namespace kestrune {

// positions[frame][joint], joints (End Sites included) in file order, by the
// reader that shares nothing with the project's.
inline std::vector<std::vector<Vector3>> savedJointPositions(const std::string& path) {
    const ReferencePositions reference(readWholeFile(path));
    std::vector<std::vector<Vector3>> positions(reference.frames());
    for (std::size_t f = 0; f < positions.size(); ++f)
        for (const auto& p : reference.pose(f)) positions[f].emplace_back(p[0], p[1], p[2]);
    return positions;
}

}  // namespace kestrune
