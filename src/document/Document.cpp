// The document's construction, switches, current frame, loop marks and control point sampling.
#include "document/Document.h"

#include <algorithm>
#include <cmath>

namespace kestrune {

Document::Document() {
    nextPointName_ = 1;
    const double size = layout_.markerSize();
    controlPoints_.emplace_back(ControlPoint::LightPoint, -40, 40, 0, size, nextPointName_++);
    controlPoints_.emplace_back(ControlPoint::PathPoint, 4, 1, 4, size, nextPointName_++);
    controlPoints_.emplace_back(ControlPoint::PathPoint, 4, 5, -4, size, nextPointName_++);
    pathEdit_.setCurveKind(2);
    history_ = std::make_unique<EditHistory>(
        figure_, pathEdit_, controlPoints_.front(),
        [this](const std::vector<Vector3>& positions) { replacePathPoints(positions); });
}

Document::~Document() = default;

void Document::setCurrentFrame(int frame) {
    currentFrame_ = std::clamp(frame, 0, std::max(figure_.numFrames - 1, 0));
}

std::optional<LoopMatch> Document::makeLoop() {
    if (!hasFrames()) return std::nullopt;
    const FrameMarks::Range range = markedRange();
    const int halfSecond = figure_.frameTime > 0 ? static_cast<int>(std::ceil(0.5 / figure_.frameTime - 1e-9)) : 1;
    std::optional<LoopMatch> loop = findLoop(figure_, range.first, range.last, halfSecond);
    if (loop) marks_.set(loop->first, loop->last);
    return loop;
}

void Document::setNumControlPoints(int n) {
    numControlPoints_ = n;
    if (!hasFrames()) return;
    rebuildPath();
    if (history_->recordRebuild(numControlPoints_)) editChanged();
}

void Document::setAdjustOffsets(bool on) {
    figure_.setAdjustOffsets(on);
    reLayIfItDependsOnAdjusting();
    recordEdit();
}

void Document::setAdjustRotation(bool on) {
    figure_.setAdjustRotation(on);
    reLayIfItDependsOnAdjusting();
    recordEdit();
}

void Document::setKeepSpeed(bool on) {
    pathEdit_.setKeepSpeed(on);
    reLayAsAnEdit();
}

void Document::setKeepFeetPlanted(bool on) {
    pathEdit_.setKeepFeetPlanted(on);
    reLayAsAnEdit();
}

void Document::setLocatePlants(bool on) {
    pathEdit_.setLocatePlants(on);
    if (figure_.root) pathEdit_.applyToFigure();
}

// The plain re-lay reads the Adjust switches when drawing; Keep Speed turns
// the offsets, a turned path turns them too, and Keep Feet Planted bends the
// legs by them when re-laying, and locating the plants follows the feet as
// re-laid.
void Document::reLayIfItDependsOnAdjusting() {
    if (figure_.root && (pathEdit_.keepSpeed || pathEdit_.keepFeetPlanted || pathEdit_.locatePlants ||
                         pathEdit_.pathTurn != 0.0))
        pathEdit_.applyToFigure();
}

// A switch of the re-lay changes it at once, without waiting for the next
// drag, as one undoable step.
void Document::reLayAsAnEdit() {
    if (figure_.root) pathEdit_.applyToFigure();
    recordEdit();
}

void Document::commitPointMoves() {
    pathEdit_.applyToFigure();
    recordEdit();
}

}  // namespace kestrune
