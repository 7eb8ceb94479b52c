// Setting a joint's channel schema, allocating its frames and storing a frame's values.
#include "motion/DataContainer.h"

#include "base/ErrorReport.h"

#include <algorithm>

namespace kestrune {

// Turns a CHANNELS line into the joint's schema, then stores each frame's values by axis. The
// schema has to be read before allocate and setData, which take the channel types and count from
// it. A line that fails partway leaves the new count and the channels read so far in place.
int DataContainer::setSchema(StrVec tokens) { return reportFailure(readSchema(tokens)); }

Failure DataContainer::readSchema(const StrVec& tokens) {
    const char* where = "DataContainer::setSchema()";
    if (tokens.size() < 2) return {kCodeSchemaSpace, where, "String Vector Less Than 2"};
    std::string keyword = tokens[0];
    if (toUpper(keyword) != bvhKeyword(Keyword::Channels).match)
        return {kCodeBadKeyword, where, "Incorrect BVH key word to read Schema: " + tokens[0]};
    format.numChannels = toInt(tokens[1]);
    if (format.numChannels <= 0 || format.numChannels > 6)
        return {kCodeChannelCount, where, "Then number of channels should between 1-6." + tokens[1]};
    // The 2 stands for the keyword and the count: three channels need at least five tokens.
    if (static_cast<std::size_t>(format.numChannels) + 2 > tokens.size())
        return {kCodeSchemaTooShort, where, "Not enough channels to read in. (Size of StrVec too small)."};
    for (int i = 0; i < format.numChannels; ++i) {
        Failure failure = format.readChannel(i, tokens[i + 2]);
        if (failure.code != 0) return failure;
    }
    return {};
}

// Only reserves room; setData appends the samples, so frames must be read in order for a sample's
// index to be its frame.
void DataContainer::allocate(int n) {
    numFrames = n;
    hasPositions = format.declares(ChannelType::TRANSLATE);
    hasRotations = format.declares(ChannelType::ROTATE);
    const std::size_t room = static_cast<std::size_t>(std::max(n, 0));
    if (hasPositions) {
        positions.clear();
        positions.reserve(room);
    }
    if (hasRotations) {
        rotations.clear();
        rotations.reserve(room);
    }
}

int DataContainer::setData(const StrVec& tokens, int& index) {
    const int n = format.channelCount();
    // Checked before anything is stored, so a short line leaves both the samples and index as they
    // were.
    if (index < 0 || static_cast<std::size_t>(index) + n > tokens.size()) {
        reportError("DataContainer::setData()", "Not enough data in string vector to fill data.");
        return kCodeDataTooShort;
    }
    Vector3 t;
    Vector3 r;
    double* translation = &t.x;
    double* rotation = &r.x;
    for (int i = 0; i < n; ++i) {
        const ChannelDesc& c = format.channels[i];
        const double v = toDouble(tokens[index + i]);
        if (c.axis < 0 || c.axis > 2) continue;
        if (c.type == ChannelType::TRANSLATE) {
            // Channel order is dropped here: Zrotation Xrotation Yrotation with 10 20 30 gives r =
            // (20, 30, 10).
            translation[c.axis] = v;
            hasPositions = true;
        } else if (c.type == ChannelType::ROTATE) {
            rotation[c.axis] = v;
            hasRotations = true;
        }
    }
    if (hasPositions) positions.push_back(t);
    if (hasRotations) rotations.push_back(r);
    // Moves past this joint's values, so that the next joint in readFrameData starts at its own.
    index += n;
    return 0;
}

}  // namespace kestrune
