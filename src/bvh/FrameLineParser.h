// FrameLineParser: reads one frame line into the samples of every joint in one pass over the text.
#pragma once

#include "base/Failure.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kestrune {

class BVHNode;
class DataContainer;

// Reads one frame line of a BVH file into the samples of every non-leaf joint
// in depth-first pre-order, as BVHNode::readFrameData does, but in a single
// pass over the text: tokens are found and converted as they are met, and
// nothing is allocated per token. Numbers convert exactly as toDouble does;
// a value that is no finite number is stored as 0 and counted, and a token
// that is no number at all fails the line.
class FrameLineParser {
public:
    struct Result {
        // Unreported: kCodeDataTooShort when the line holds too few values,
        // kCodeMalformed when a token is no number.
        Failure failure;
        std::int64_t index = 0;   // tokens consumed by the joints that were read
        std::int64_t tokens = 0;  // tokens on the line
        std::int64_t nonFinite = 0;  // values that were no finite number, read as 0
    };

    explicit FrameLineParser(BVHNode& root);

    // A line of delimiters only (or empty) is no frame.
    static bool isBlank(std::string_view line);
    Result read(std::string_view line) const;
    // How many values a complete frame line holds.
    std::size_t valuesPerLine() const { return valuesPerLine_; }
    // How many samples (translations and rotations) one frame line adds.
    std::size_t samplesPerLine() const { return samplesPerLine_; }

private:
    struct Joint {
        DataContainer* data;
        int channels;
        int slot[6];  // per channel: the sample component it fills
        bool translates;
        bool rotates;
    };
    static Joint makeJoint(DataContainer& data);
    static void store(const Joint& joint, const double* sample);

    std::vector<Joint> joints_;
    std::size_t valuesPerLine_ = 0;
    std::size_t samplesPerLine_ = 0;
};

}  // namespace kestrune
