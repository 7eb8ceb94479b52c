// The figure drawn at a frame from its pose, computed on the processor: the
// joint tree (a figure beyond the joint budget as lines), then the caller's
// matrix placed and turned by the figure's yaw; and the line of the root's
// path.
#include "motion/BVHFigure.h"

#include "base/ErrorReport.h"
#include "motion/PoseReuse.h"
#include "render/DrawingStore.h"
#include "render/JointDrawing.h"
#include "render/PoseLines.h"
#include "render/ReducedPolyline.h"
#include "base/ThreadShares.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kestrune {

namespace {
// Long clips' root paths are filled in by a few threads.
constexpr std::size_t kFramesPerThread = 1 << 15;
constexpr std::size_t kMostThreads = 8;

// The drawn root path and what it was built from.
struct RootPathLine {
    std::uint64_t revision = 0;
    int frames = -1;
    bool adjustOffsets = true;
    ReducedPolyline line;
};

thread_local DrawingStore<RootPathLine> rootPaths;
thread_local PoseLines poseLines;
}  // namespace

int BVHFigure::drawFigure(int frameIndex, int shadowPass, BoundBox* box) const {
    return drawFigure(frameIndex, shadowPass, showSkeleton, showSkin, showJoints, box);
}

int BVHFigure::drawFigure(int frameIndex, int shadowPass, bool skeleton, bool skin, bool joints,
                          BoundBox* box) const {
    if (!root) return kCodeNoRoot;
    if (frameIndex < 0 || frameIndex >= numFrames) {
        reportError("BVHFigure::drawFigure()", "Frameindex out of bound.");
        return kCodeFrameOutOfRange;
    }
    const PoseReuse::Posed posed = PoseReuse::pose(*this, frameIndex);
    if (PoseLines::exceedsBudget(*this)) {
        poseLines.draw(posed.pose, shadowPass, skeleton, skin, joints, box);
    } else {
        JointDrawing{shadowPass, skeleton, skin, joints, jointRadius}.draw(posed.pose, box);
        if (posed.code != 0) posed.pose.reportFailedWalk();
    }
    getRootPosition(frameIndex).glTranslate();
    if (adjustRotation) glRotated(yawTrack[frameIndex].y, 0.0, 1.0, 0.0);
    return posed.code;
}

void BVHFigure::drawRootPath() const {
    if (!root) return;
    RootPathLine& cache = rootPaths.of(instanceId());
    if (cache.revision != tracksRevision() || cache.frames != numFrames ||
        cache.adjustOffsets != adjustOffsets) {
        std::vector<GLdouble> vertices = cache.line.takeVertices();
        const std::size_t frames = static_cast<std::size_t>(std::max(numFrames, 0));
        vertices.resize(3 * frames);
        const std::size_t threads = std::min({frames / kFramesPerThread + 1, usableCores(), kMostThreads});
        runShares(threads, [&](std::size_t t) {
            for (std::size_t i = frames * t / threads; i < frames * (t + 1) / threads; ++i) {
                const Vector3 p = getRootPosition(static_cast<int>(i));
                vertices[3 * i] = p.x;
                vertices[3 * i + 1] = p.y;
                vertices[3 * i + 2] = p.z;
            }
        });
        cache.line.assign(std::move(vertices));
        cache.revision = tracksRevision();
        cache.frames = numFrames;
        cache.adjustOffsets = adjustOffsets;
    }
    cache.line.draw();
}

}  // namespace kestrune
