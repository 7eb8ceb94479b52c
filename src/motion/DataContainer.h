// DataContainer: one joint's channel schema and its per-frame translation and rotation samples.
#pragma once

#include "motion/DataFormat.h"
#include "base/Failure.h"
#include "base/TextUtils.h"
#include "math/Vector3.h"

#include <iosfwd>
#include <vector>

namespace kestrune {

// The schema plus the sampled values of one joint: per frame at most one
// translation and one rotation, addressed by axis rather than channel order.
class DataContainer {
public:
    virtual ~DataContainer() = default;

    int setSchema(StrVec tokens);
    // setSchema without the report: the failure tells it.
    Failure readSchema(const StrVec& tokens);
    void allocate(int n);
    int setData(const StrVec& tokens, int& index);
    int pushRotation(int frameIndex) const;
    int writeFrame(std::ostream& out, int frameIndex) const;

    DataFormat format;
    std::vector<Vector3> positions;
    std::vector<Vector3> rotations;
    bool hasPositions = false;
    bool hasRotations = false;
    int numFrames = 0;
};

}  // namespace kestrune
