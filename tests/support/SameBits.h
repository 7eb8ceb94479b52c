// sameBits(): two vector lists equal to the last bit.
#pragma once

#include "math/Vector3.h"

#include <cstddef>
#include <vector>

namespace kestrune {

// The same vectors to the last bit, in the same order.
inline bool sameBits(const std::vector<Vector3>& a, const std::vector<Vector3>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z) return false;
    return true;
}

}  // namespace kestrune
