#pragma once

#include <cstdint>
#include <string>
#include <vector>

class BVHNode;

// What a read met and where, for tools that point at the lines of a file:
// filled by BVHReader when it is given one. Line numbers count from 1.
struct BVHReadLog {
    struct Node {
        const BVHNode* node;
        std::int64_t line;  // its ROOT, JOINT or End Site line
        bool endSite;
    };
    struct Warning {
        std::int64_t line;  // where it happens first
        std::int64_t count;  // on how many lines
        std::string message;
    };

    std::vector<Node> nodes;  // in file order, the root first
    std::int64_t framesLine = 0;
    std::int64_t frameTimeLine = 0;
    std::int64_t declaredFrames = 0;
    std::vector<Warning> warnings;
    std::int64_t failureLine = 0;  // where the read failed, 0 when it did not
    std::string failureReason;     // why the file could not be opened
};
