// The figure drawn at a frame: placed, turned by its yaw, then the joint tree
// (a figure beyond the joint budget as lines from its pose); and the line of
// the root's path.
#include "bvh/BVHFigure.h"

#include "bvh/ErrorReport.h"
#include "drawing/PoseLines.h"
#include "drawing/ReducedPolyline.h"
#include "geometry/ThreadShares.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace {
// Long clips' root paths are filled in by a few threads.
constexpr std::size_t kFramesPerThread = 1 << 15;
constexpr std::size_t kMostThreads = 8;

// The drawn root path and what it was built from.
struct RootPathCache {
    std::uint64_t revision = 0;
    int frames = -1;
    bool adjustOffsets = true;
    ReducedPolyline line;
};

// What the figure keeps between draws.
struct DrawingCache {
    RootPathCache rootPath;
    PoseLines poseLines;
};

DrawingCache& cacheOf(const BVHFigure& figure) {
    if (!figure.drawingCache) figure.drawingCache = std::make_shared<DrawingCache>();
    return *static_cast<DrawingCache*>(figure.drawingCache.get());
}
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
    if (PoseLines::exceedsBudget(*this))
        return cacheOf(*this).poseLines.draw(*this, frameIndex, shadowPass, skeleton, skin, joints, box);
    getRootPosition(frameIndex).glTranslate();
    if (adjustRotation) glRotated(yawTrack[frameIndex].y, 0.0, 1.0, 0.0);
    return root->drawFrame(frameIndex, shadowPass, skeleton, skin, joints, box, jointRadius);
}


void BVHFigure::drawRootPath() const {
    if (!root) return;
    RootPathCache& cache = cacheOf(*this).rootPath;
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
