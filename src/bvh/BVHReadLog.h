// BVHReadLog: the joints, counts, warnings and failure a read met, each with its line number.
#pragma once

#include <cstdint>
#include <vector>

namespace kestrune {

class BVHNode;

// Where a read met the joints and the motion header, for tools that point at
// the lines of a file: filled by BVHReader when it is given one (its warnings
// and failure are in the BVHReadReport it returns). Line numbers count from 1.
struct BVHReadLog {
    struct Node {
        const BVHNode* node;
        std::int64_t line;  // its ROOT, JOINT or End Site line
        bool endSite;
    };

    std::vector<Node> nodes;  // in file order, the root first
    std::int64_t framesLine = 0;
    std::int64_t frameTimeLine = 0;
    std::int64_t declaredFrames = 0;
};

}  // namespace kestrune
