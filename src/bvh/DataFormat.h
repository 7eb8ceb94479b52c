#pragma once

#include <algorithm>
#include <iosfwd>
#include <string>

enum ChannelType { UNKNOWN = 0, TRANSLATE = 1, SCALE = 2, ROTATE = 3 };

struct ChannelDesc {
    int type = UNKNOWN;  // a ChannelType
    int axis = -1;       // 0 = X, 1 = Y, 2 = Z, -1 = none
    bool used = false;
};

// The channel schema of one joint, in file order.
class DataFormat {
public:
    virtual ~DataFormat() = default;

    int SetChannel(int index, std::string name);
    void writeChannels(std::ostream& out) const;

    // The slots in use: numChannels, kept within the six slots even after a
    // rejected CHANNELS line left an out-of-range count behind.
    int channelCount() const { return std::clamp(numChannels, 0, 6); }
    // Whether a slot in use has this ChannelType.
    bool declares(int type) const;

    ChannelDesc channels[6];
    int numChannels = 0;
};
