#pragma once

#include "geometry/Vector3.h"

#include <map>
#include <string>
#include <vector>

struct ReferenceJoint {
    std::string name;
    Vector3 position;
};

// The reference positions beside a shared capture (its .joints.csv): frame ->
// every node in depth-first pre-order, End Sites included.
std::map<int, std::vector<ReferenceJoint>> readReferenceJoints(const std::string& csvPath);
