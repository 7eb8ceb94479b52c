/*
 * Turns channel names into type and axis pairs through one table, and answers which channel types
 * a joint's schema holds.
 */
#include "bvh/DataFormat.h"

#include "bvh/ErrorReport.h"
#include "bvh/TextUtils.h"

#include <algorithm>

namespace {
struct ChannelName {
    BVHKeywordIndex keyword;
    ChannelType type;
    int axis;
};

constexpr ChannelName kChannelNames[] = {
    {KW_XROTATION, ROTATE, 0},    {KW_YROTATION, ROTATE, 1},    {KW_ZROTATION, ROTATE, 2},
    {KW_XPOSITION, TRANSLATE, 0}, {KW_YPOSITION, TRANSLATE, 1}, {KW_ZPOSITION, TRANSLATE, 2},
};
}  // namespace

// The caller keeps index within 0 to 5 and sets numChannels itself; an unmatched name leaves the
// slot as it was.
int DataFormat::SetChannel(int index, std::string name) {
    toUpper(name);
    for (const ChannelName& c : kChannelNames) {
        if (name == BVHKeywords[c.keyword].match) {
            channels[index] = {c.type, c.axis, true};
            return 0;
        }
    }
    reportError("DataFormat::SetChannel() - Known datatype:", name);
    return kCodeUnknownDatatype;
}

// Slots past channelCount() are ignored, so an empty schema declares nothing.
bool DataFormat::declares(int type) const {
    return std::any_of(channels, channels + channelCount(), [type](const ChannelDesc& c) { return c.type == type; });
}
