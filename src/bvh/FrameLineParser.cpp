// The single-pass, allocation-free conversion of a frame line into each joint's samples.
#include "bvh/FrameLineParser.h"

#include "motion/BVHNode.h"
#include "base/ErrorReport.h"
#include "base/ExactDecimal.h"
#include "motion/FramedJoints.h"
#include "base/TextUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kestrune {

namespace {
// The text between two delimiter runs.
class Cursor {
public:
    explicit Cursor(std::string_view line) : begin_(line.data()), p_(begin_), end_(begin_ + line.size()) {}

    bool atToken() {
        while (p_ < end_ && isBVHDelimiter(*p_)) ++p_;
        return p_ < end_;
    }

    // Converts the token at the cursor and moves past it: a decimal that
    // readExactDecimal takes whole here, every other text through
    // readNumber. False when the token is no number.
    bool number(double& value) {
        const char* start = p_;
        if (readExactDecimal(p_, end_, value, isBVHDelimiter)) return true;
        p_ = start;
        skipToken();
        return readNumber(std::string_view(start, static_cast<std::size_t>(p_ - start)), value);
    }

    void skipToken() {
        while (p_ < end_ && !isBVHDelimiter(*p_)) ++p_;
    }

    // The last token read, and its column counted from 1.
    std::string_view lastToken(const char* start) const { return {start, static_cast<std::size_t>(p_ - start)}; }
    const char* position() const { return p_; }
    std::int64_t column(const char* at) const { return at - begin_ + 1; }

private:
    const char* begin_;
    const char* p_;
    const char* end_;
};

Failure notANumber(const Cursor& cursor, const char* start) {
    return {kCodeMalformed, "FrameLineParser::read()",
            "Not a number: \"" + std::string(cursor.lastToken(start)) + "\" at column " +
                std::to_string(cursor.column(start)) + "."};
}
}  // namespace

// Where each channel's value goes: slots 0-2 translation x y z, 3-5 rotation
// x y z, 6 nowhere (the value is consumed and dropped).
FrameLineParser::Joint FrameLineParser::makeJoint(DataContainer& data) {
    Joint joint{&data, data.format.channelCount(), {}, false, false};
    for (int i = 0; i < joint.channels; ++i) {
        const ChannelDesc& c = data.format.channels[i];
        const bool valid = c.axis >= 0 && c.axis <= 2 && (c.type == ChannelType::TRANSLATE || c.type == ChannelType::ROTATE);
        joint.slot[i] = valid ? (c.type == ChannelType::ROTATE ? 3 : 0) + c.axis : 6;
        joint.translates |= valid && c.type == ChannelType::TRANSLATE;
        joint.rotates |= valid && c.type == ChannelType::ROTATE;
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
            const char* start = cursor.position();
            double value = 0.0;
            if (!cursor.number(value)) {
                result.failure = notANumber(cursor, start);
                result.tokens = result.index + taken;
                return result;
            }
            const bool finite = std::isfinite(value);
            result.nonFinite += !finite;
            sample[joint.slot[taken]] = finite ? value : 0.0;
        }
        if (taken < joint.channels) {
            result.failure = {kCodeDataTooShort, "DataContainer::setData()",
                              "Not enough data in string vector to fill data."};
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

}  // namespace kestrune
