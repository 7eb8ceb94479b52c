// BVHFigure: the loaded motion, its joint tree, frame timing, switches and four path tracks.
#pragma once

#include "motion/BVHNode.h"
#include "base/InstanceId.h"
#include "math/Vector3.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kestrune {

class BoundBox;

// The loaded motion: the joint tree, frame count and time, the display and
// path switches, and four per-frame tracks through which path editing moves
// and turns the figure without touching the motion itself.
class BVHFigure {
public:
    BVHFigure() = default;
    virtual ~BVHFigure();

    BVHFigure(const BVHFigure&) = delete;
    BVHFigure& operator=(const BVHFigure&) = delete;

    void setShowSkeleton(bool on) { showSkeleton = on; }
    void setShowSkin(bool on) { showSkin = on; }
    void setShowJoints(bool on) { showJoints = on; }
    void setAdjustOffsets(bool on) { adjustOffsets = on; }
    void setAdjustRotation(bool on) { adjustRotation = on; }

    int clear();
    // Takes over the motion of another figure (tree, tracks, file name, frame
    // count and time), keeping this figure's switches.
    void adoptMotion(BVHFigure&& from);
    void printInfo() const;
    void resizeTracks(int n);

    Vector3 getRootPosition(int frameIndex) const;
    void storePathFrame(int frameIndex, Vector3 p, Vector3 v);
    void applyPathFrame(int frameIndex, Vector3 p, Vector3 v);
    // Places a frame at p, turned by the given yaw (degrees about +Y).
    void placePathFrame(int frameIndex, Vector3 p, double yawDegrees);

    int drawFigure(int frameIndex, int shadowPass, BoundBox* box) const;
    int drawFigure(int frameIndex, int shadowPass, bool skeleton, bool skin, bool joints,
                   BoundBox* box) const;
    // The root's position in every frame as one line strip, built once per
    // change of the tracks (see tracksChanged) and drawn reduced to the view.
    // Defined in the drawing library, which keeps the strip.
    void drawRootPath() const;
    int computeBoundBox(int frameIndex, BoundBox* box) const;

    int readFile(std::string name);
    int writeFile(std::string sFileName);
    int writeFile();

    bool showSkeleton = true;
    bool showSkin = true;
    bool showJoints = true;
    bool adjustOffsets = true;
    bool adjustRotation = true;
    std::unique_ptr<BVHNode> root;
    std::vector<Vector3> offsetTrack;
    std::vector<Vector3> headingTrack;
    std::vector<Vector3> yawTrack;
    std::vector<Vector3> placementTrack;
    // To be called after writing the tracks other than through the calls
    // above, so that the root path is rebuilt.
    void tracksChanged() { ++trackRevision_; }
    std::uint64_t tracksRevision() const { return trackRevision_; }
    // What the drawing library keeps about this figure is found by it.
    std::uint64_t instanceId() const { return identity_.value(); }
    std::string fileName;
    int numFrames = 0;
    double frameTime = 0.0;
    // Radius of the joint spheres, in the clip's units.
    double jointRadius = 0.5;

private:
    double referenceHeading(int frameIndex) const;

    // The heading angle of each frame's reference tangent, taken when it was
    // stored, so that re-laying the motion costs one heading per frame. An
    // entry is used only while its tangent is still the track's.
    struct StoredHeading {
        Vector3 tangent;
        double angle = 0.0;
    };
    std::vector<StoredHeading> storedHeadings_;

    std::uint64_t trackRevision_ = 0;
    InstanceId identity_;
};

// Heading about the vertical axis in degrees: +Z is 0, +X is +90.
double headingAngle(Vector3 v);

}  // namespace kestrune
