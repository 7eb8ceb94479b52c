// Keeping the poses taken while a PoseReuse lives on the thread, within a node budget.
#include "motion/PoseReuse.h"

#include "motion/BVHFigure.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace kestrune {

namespace {
// Poses are kept for reuse up to this many nodes in all: a paint of a figure
// of a few dozen joints keeps every strobe's pose, one of a hundred thousand
// joints keeps the last pose alone.
constexpr std::size_t kKeptNodes = 1 << 16;

struct Kept {
    const BVHFigure* figure = nullptr;
    int frame = 0;
    std::uint64_t revision = 0;
    bool adjustOffsets = false;
    bool adjustRotation = false;
    // Taken while a PoseReuse lives, and so to be reused.
    bool current = false;
    std::uint64_t lastUse = 0;
    int code = 0;
    FigurePose pose;

    bool isOf(const BVHFigure& f, int frameIndex) const {
        return current && figure == &f && frame == frameIndex && revision == f.tracksRevision() &&
               adjustOffsets == f.adjustOffsets && adjustRotation == f.adjustRotation;
    }
};

struct Reuse {
    int holders = 0;
    std::uint64_t uses = 0;
    std::vector<std::unique_ptr<Kept>> kept;

    // One not taken while a PoseReuse lives, else a new one while the kept
    // nodes allow, else the one used longest ago.
    Kept& free() {
        std::size_t nodes = 0;
        for (const auto& k : kept) {
            if (!k->current) return *k;
            nodes += k->pose.size();
        }
        if (nodes < kKeptNodes) return *kept.emplace_back(std::make_unique<Kept>());
        return **std::min_element(kept.begin(), kept.end(),
                                  [](const auto& a, const auto& b) { return a->lastUse < b->lastUse; });
    }
};

thread_local Reuse reuse;
}  // namespace

PoseReuse::PoseReuse() { ++reuse.holders; }

PoseReuse::~PoseReuse() {
    if (--reuse.holders > 0) return;
    for (const auto& k : reuse.kept) k->current = false;
}

PoseReuse::Posed PoseReuse::pose(const BVHFigure& figure, int frameIndex) {
    ++reuse.uses;
    for (const auto& k : reuse.kept) {
        if (!k->isOf(figure, frameIndex)) continue;
        k->lastUse = reuse.uses;
        return {k->pose, k->code};
    }
    Kept& k = reuse.free();
    k.code = k.pose.evaluate(figure, frameIndex);
    k.figure = &figure;
    k.frame = frameIndex;
    k.revision = figure.tracksRevision();
    k.adjustOffsets = figure.adjustOffsets;
    k.adjustRotation = figure.adjustRotation;
    k.current = reuse.holders > 0;
    k.lastUse = reuse.uses;
    return {k.pose, k.code};
}

}  // namespace kestrune
