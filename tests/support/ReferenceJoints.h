// The reference joint positions kept beside a shared capture, per frame and node.
#pragma once

#include "math/Vector3.h"

#include <map>
#include <string>
#include <vector>

namespace kestrune {

struct ReferenceJoint {
    std::string name;
    Vector3 position;
};

// The reference positions beside a shared capture (its .joints.csv): frame ->
// every node in depth-first pre-order, End Sites included.
std::map<int, std::vector<ReferenceJoint>> readReferenceJoints(const std::string& csvPath);

}  // namespace kestrune
