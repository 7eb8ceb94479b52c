// The figure drawn at a frame: placed, turned by its yaw, then the joint tree;
// and the line of the root's path.
#include "bvh/BVHFigure.h"

#include "bvh/ErrorReport.h"
#include "drawing/ReducedPolyline.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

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
    getRootPosition(frameIndex).glTranslate();
    if (adjustRotation) glRotated(yawTrack[frameIndex].y, 0.0, 1.0, 0.0);
    return root->drawFrame(frameIndex, shadowPass, skeleton, skin, joints, box, jointRadius);
}

namespace {
// The drawn root path and what it was built from.
struct RootPathCache {
    std::uint64_t revision = 0;
    int frames = -1;
    bool adjustOffsets = true;
    ReducedPolyline line;
};
}  // namespace

void BVHFigure::drawRootPath() const {
    if (!root) return;
    if (!drawingCache) drawingCache = std::make_shared<RootPathCache>();
    RootPathCache& cache = *static_cast<RootPathCache*>(drawingCache.get());
    if (cache.revision != tracksRevision() || cache.frames != numFrames ||
        cache.adjustOffsets != adjustOffsets) {
        std::vector<GLdouble> vertices;
        vertices.reserve(3 * static_cast<std::size_t>(std::max(numFrames, 0)));
        for (int i = 0; i < numFrames; ++i) {
            const Vector3 p = getRootPosition(i);
            vertices.insert(vertices.end(), {p.x, p.y, p.z});
        }
        cache.line.assign(std::move(vertices));
        cache.revision = tracksRevision();
        cache.frames = numFrames;
        cache.adjustOffsets = adjustOffsets;
    }
    cache.line.draw();
}
