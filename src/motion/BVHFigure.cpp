// The figure's clearing, adopting another motion, path tracks, heading and bounding box.
#include "motion/BVHFigure.h"

#include "base/Console.h"
#include "base/ErrorReport.h"
#include "motion/PoseReuse.h"
#include "math/BoundBox.h"

#include <algorithm>
#include <ostream>

namespace kestrune {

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
    storedHeadings_ = std::move(from.storedHeadings_);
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
    if (storedHeadings_.size() < headingTrack.size()) storedHeadings_.resize(headingTrack.size());
    storedHeadings_[frameIndex] = {v, headingAngle(v)};
}

// A tangent equal to its reference turns by exactly 0, as the difference of
// two equal headings would.
void BVHFigure::applyPathFrame(int frameIndex, Vector3 p, Vector3 v) {
    placementTrack[frameIndex] = p;
    tracksChanged();
    const bool unchanged = v.equals(headingTrack[frameIndex]);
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
    if (k < storedHeadings_.size() && storedHeadings_[k].tangent.equals(reference))
        return storedHeadings_[k].angle;
    return headingAngle(reference);
}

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
    const PoseReuse::Posed posed = PoseReuse::pose(*this, frameIndex);
    posed.pose.extendBox(*box);
    if (posed.code != 0) posed.pose.reportFailedWalk();
    return posed.code;
}

}  // namespace kestrune
