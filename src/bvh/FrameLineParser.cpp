#include "bvh/FrameLineParser.h"

#include "bvh/BVHNode.h"
#include "bvh/ErrorReport.h"
#include "bvh/ExactDecimal.h"
#include "bvh/FramedJoints.h"
#include "bvh/TextUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {
// The text between two delimiter runs.
class Cursor {
public:
    explicit Cursor(std::string_view line) : p_(line.data()), end_(line.data() + line.size()) {}

    bool atToken() {
        while (p_ < end_ && isBVHDelimiter(*p_)) ++p_;
        return p_ < end_;
    }

    // Converts the token at the cursor and moves past it: a decimal that
    // readExactDecimal takes whole here, every other text through toDouble.
    double number() {
        const char* start = p_;
        double value;
        if (readExactDecimal(p_, end_, value, isBVHDelimiter)) return value;
        p_ = start;
        skipToken();
        return toDouble(std::string_view(start, static_cast<std::size_t>(p_ - start)));
    }

    void skipToken() {
        while (p_ < end_ && !isBVHDelimiter(*p_)) ++p_;
    }

private:
    const char* p_;
    const char* end_;
};
}  // namespace

// Where each channel's value goes: slots 0-2 translation x y z, 3-5 rotation
// x y z, 6 nowhere (the value is consumed and dropped).
FrameLineParser::Joint FrameLineParser::makeJoint(DataContainer& data) {
    Joint joint{&data, data.format.channelCount(), {}, false, false};
    for (int i = 0; i < joint.channels; ++i) {
        const ChannelDesc& c = data.format.channels[i];
        const bool valid = c.axis >= 0 && c.axis <= 2 && (c.type == TRANSLATE || c.type == ROTATE);
        joint.slot[i] = valid ? (c.type == ROTATE ? 3 : 0) + c.axis : 6;
        joint.translates |= valid && c.type == TRANSLATE;
        joint.rotates |= valid && c.type == ROTATE;
    }
    return joint;
}

void FrameLineParser::store(const Joint& joint, const double* sample) {
    DataContainer& data = *joint.data;
    data.hasPositions |= joint.translates;
    data.hasRotations |= joint.rotates;
    if (data.hasPositions) data.positions.emplace_back(sample[0], sample[1], sample[2]);
    if (data.hasRotations) data.rotations.emplace_back(sample[3], sample[4], sample[5]);
}

FrameLineParser::FrameLineParser(BVHNode& root) {
    for (BVHNode* node : framedJoints(root)) {
        joints_.push_back(makeJoint(node->data));
        valuesPerLine_ += joints_.back().channels;
        samplesPerLine_ += joints_.back().translates + joints_.back().rotates;
    }
}

bool FrameLineParser::isBlank(std::string_view line) {
    return std::all_of(line.begin(), line.end(), isBVHDelimiter);
}

FrameLineParser::Result FrameLineParser::read(std::string_view line) const {
    Result result;
    Cursor cursor(line);
    double sample[7];  // translation, rotation, and a slot for dropped values
    for (const Joint& joint : joints_) {
        std::fill_n(sample, 6, 0.0);
        int taken = 0;
        for (; taken < joint.channels && cursor.atToken(); ++taken) {
            const double value = cursor.number();
            const bool finite = std::isfinite(value);
            result.nonFinite += !finite;
            sample[joint.slot[taken]] = finite ? value : 0.0;
        }
        if (taken < joint.channels) {
            reportError("DataContainer::setData()", "Not enough data in string vector to fill data.");
            result.code = kCodeDataTooShort;
            result.tokens = result.index + taken;
            return result;
        }
        store(joint, sample);
        result.index += joint.channels;
    }
    result.tokens = result.index;
    for (; cursor.atToken(); cursor.skipToken()) ++result.tokens;
    return result;
}
