// DataFormat: the channel schema of one joint, its channels' types and axes in file order.
#pragma once

#include "base/Failure.h"

#include <algorithm>
#include <iosfwd>
#include <string>

namespace kestrune {

enum class ChannelType : int { UNKNOWN = 0, TRANSLATE = 1, SCALE = 2, ROTATE = 3 };

struct ChannelDesc {
    ChannelType type = ChannelType::UNKNOWN;
    int axis = -1;       // 0 = X, 1 = Y, 2 = Z, -1 = none
    bool used = false;
};

// The channel schema of one joint, in file order.
class DataFormat {
public:
    virtual ~DataFormat() = default;

    int SetChannel(int index, std::string name);
    // SetChannel without the report: the failure tells it.
    Failure readChannel(int index, std::string name);
    void writeChannels(std::ostream& out) const;

    // The slots in use: numChannels, kept within the six slots even after a
    // rejected CHANNELS line left an out-of-range count behind.
    int channelCount() const { return std::clamp(numChannels, 0, 6); }
    // Whether a slot in use has this ChannelType.
    bool declares(ChannelType type) const;

    ChannelDesc channels[6];
    int numChannels = 0;
};

}  // namespace kestrune
