// The mapping of channel names to types and axes, and the query of declared channel types.
#include "motion/DataFormat.h"

#include "base/ErrorReport.h"
#include "base/TextUtils.h"

#include <algorithm>
#include <utility>

namespace kestrune {

namespace {
// Maps channel names to a type and an axis through a fixed table, fills a joint's slots from it,
// and tells whether the slots in use include a given type.
struct ChannelName {
    Keyword keyword;
    ChannelType type;
    int axis;
};

constexpr ChannelName kChannelNames[] = {
    {Keyword::Xrotation, ChannelType::ROTATE, 0},    {Keyword::Yrotation, ChannelType::ROTATE, 1},    {Keyword::Zrotation, ChannelType::ROTATE, 2},
    {Keyword::Xposition, ChannelType::TRANSLATE, 0}, {Keyword::Yposition, ChannelType::TRANSLATE, 1}, {Keyword::Zposition, ChannelType::TRANSLATE, 2},
};
}  // namespace

int DataFormat::SetChannel(int index, std::string name) { return reportFailure(readChannel(index, std::move(name))); }

// The index is not checked here: readSchema refuses counts above 6 before it calls. An unknown
// name leaves the slot unchanged.
Failure DataFormat::readChannel(int index, std::string name) {
    toUpper(name);
    for (const ChannelName& c : kChannelNames) {
        if (name == bvhKeyword(c.keyword).match) {
            channels[index] = {c.type, c.axis, true};
            return {};
        }
    }
    return {kCodeUnknownDatatype, "DataFormat::SetChannel() - Known datatype:", name};
}

bool DataFormat::declares(ChannelType type) const {
    // Stops at channelCount, so slots left from a longer earlier schema are ignored; without
    // channels the answer is false.
    return std::any_of(channels, channels + channelCount(), [type](const ChannelDesc& c) { return c.type == type; });
}

}  // namespace kestrune
