/*
 * Holds a skeleton's motion with its per-frame tracks and fits the root's movement to a path.
 * Storing a path frame records the root's offset from the path and the path's tangent; applying
 * one places the root on a changed path and takes its yaw from the stored tangent, so storing
 * comes first. Tracks must be sized beforehand, and each change to them is followed by
 * tracksChanged().
 */
#include "bvh/BVHFigure.h"

#include "bvh/Console.h"
#include "bvh/ErrorReport.h"
#include "bvh/FigurePose.h"
#include "bvh/JointWalkReports.h"
#include "geometry/BoundBox.h"

#include <algorithm>
#include <ostream>

namespace {
// What the drawing prints when it stops at the pose's failed joint.
void reportFailedWalk(const FigurePose& pose, int code) {
    if (code == kCodeBadAxis) reportBadRotationAxis();
    reportRotationFailed();
    // Climbs from the failed joint to the root with one report per ancestor: a joint two levels
    // below the root prints two, as the returns of a recursive walk would.
    for (std::size_t i = pose.failedNode(); pose.parent(i) != FigurePose::kNoNode; i = pose.parent(i))
        reportChildFailed();
}
}  // namespace

BVHFigure::~BVHFigure() { clear(); }

int BVHFigure::clear() {
    if (!root) return 0;
    root.reset();
    tracksChanged();
    numFrames = 0;
    frameTime = 0.0;
    fileName.clear();
    return 0;
}

void BVHFigure::adoptMotion(BVHFigure&& from) {
    root = std::move(from.root);
    offsetTrack = std::move(from.offsetTrack);
    headingTrack = std::move(from.headingTrack);
    yawTrack = std::move(from.yawTrack);
    placementTrack = std::move(from.placementTrack);
    tracksChanged();
    storedHeadings = std::move(from.storedHeadings);
    fileName = std::move(from.fileName);
    numFrames = from.numFrames;
    frameTime = from.frameTime;
}

void BVHFigure::printInfo() const {
    if (fileName.empty()) {
        console() << "No File Loaded." << std::endl;
        return;
    }
    console() << "======= BVH File Info ========" << std::endl;
    console() << " FileName:         " << fileName << std::endl;
    console() << " Number of Frames: " << numFrames << std::endl;
    console() << " FrameRate:        " << frameTime << std::endl;
    console() << "==============================" << std::endl;
}

void BVHFigure::resizeTracks(int n) {
    const std::size_t size = static_cast<std::size_t>(std::max(n, 0));
    offsetTrack.assign(size, Vector3());
    headingTrack.assign(size, Vector3());
    yawTrack.assign(size, Vector3());
    placementTrack.assign(size, Vector3());
    tracksChanged();
}

Vector3 BVHFigure::getRootPosition(int frameIndex) const {
    const Vector3& placement = placementTrack[frameIndex];
    // The offset is sample minus path point, so adding it keeps the root's distance from the path:
    // sample x 5 and path x 3 store 2, and a placement at x 10 gives 12.
    if (adjustOffsets) return placement.plus(offsetTrack[frameIndex]);
    return placement;
}

// A frame without a translation sample (a root without translation channels)
// is taken as standing at the origin.
void BVHFigure::storePathFrame(int frameIndex, Vector3 p, Vector3 v) {
    const std::vector<Vector3>& samples = root->data.positions;
    const Vector3 sample = static_cast<std::size_t>(frameIndex) < samples.size() ? samples[frameIndex] : Vector3();
    offsetTrack[frameIndex] = sample.minus(p);
    tracksChanged();
    headingTrack[frameIndex] = v;
    if (storedHeadings.size() < headingTrack.size()) storedHeadings.resize(headingTrack.size());
    storedHeadings[frameIndex] = {v, headingAngle(v)};
}

// A tangent equal to its reference turns by exactly 0, as the difference of
// two equal headings would.
void BVHFigure::applyPathFrame(int frameIndex, Vector3 p, Vector3 v) {
    placementTrack[frameIndex] = p;
    tracksChanged();
    const bool unchanged = v.equals(headingTrack[frameIndex]);
    // The difference is not wrapped: a turn from -170 to 170 degrees gives 340, the same rotation
    // as -20.
    yawTrack[frameIndex].setY(unchanged ? 0.0 : headingAngle(v) - referenceHeading(frameIndex));
}

void BVHFigure::placePathFrame(int frameIndex, Vector3 p, double yawDegrees) {
    placementTrack[frameIndex] = p;
    tracksChanged();
    yawTrack[frameIndex].setY(yawDegrees);
}

double BVHFigure::referenceHeading(int frameIndex) const {
    const Vector3& reference = headingTrack[frameIndex];
    const auto k = static_cast<std::size_t>(frameIndex);
    // The saved angle counts only while its tangent still equals the track entry. resizeTracks()
    // resets the track but not the saved headings, so an outdated one has to fall through to a new
    // computation.
    if (k < storedHeadings.size() && storedHeadings[k].tangent.equals(reference))
        return storedHeadings[k].angle;
    return headingAngle(reference);
}

// Signed angle from +Z with the height dropped; a negative x makes it negative. (-1, 5, 0) gives a
// quarter turn with a minus sign, while (0, 0, -1) keeps a positive half turn.
double headingAngle(Vector3 v) {
    v.setY(0.0);
    const double angle = Vector3(0.0, 0.0, 1.0).angle(v);
    return v.x < 0 ? -angle : angle;
}

int BVHFigure::computeBoundBox(int frameIndex, BoundBox* box) const {
    if (!root) return kCodeNoRoot;
    if (frameIndex < 0 || frameIndex >= numFrames) {
        reportError("BVHFigure::drawFigure()", "Frameindex out of bound.");
        return kCodeFrameOutOfRange;
    }
    box->resetTo(getRootPosition(frameIndex));
    thread_local FigurePose pose;
    const int code = pose.evaluate(*this, frameIndex);
    // Runs before the code is looked at, so a nonzero result does not mean an untouched box.
    pose.extendBox(*box);
    if (code != 0) reportFailedWalk(pose, code);
    return code;
}

