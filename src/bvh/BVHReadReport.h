// BVHReadReport: how a read ended, its code, line, detail and warnings.
#pragma once

#include "bvh/BVHReadWarning.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrune {

// How a read ended: its code, where and why it failed, and what it warned
// about, the same as its console lines tell.
struct BVHReadReport {
    int code = 0;             // 0, or the error code the read failed with
    std::int64_t line = 0;    // the line it failed at; 0 when it did not, or could not open the file
    std::string detail;       // what is wrong, in the words of the failure's first report
    std::string openFailure;  // why the file could not be opened, in the system's words
    std::vector<BVHReadWarning> warnings;  // in the order they were first met
};

}  // namespace kestrune
