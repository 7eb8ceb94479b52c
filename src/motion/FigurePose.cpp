// The vectorized pose: angles gathered, sines taken at once, transforms composed down the tree.
#include "motion/FigurePose.h"

#include "motion/BVHFigure.h"
#include "motion/JointWalkReports.h"
#include "base/ErrorReport.h"
#include "math/BoundBox.h"
#include "math/SinCos.h"

#include <algorithm>
#include <cstring>

namespace kestrune {

namespace {
// Poses are mostly taken frame after frame; each joint's samples are a stream
// of their own, more than the processor follows by itself: the next frames'
// samples are asked for ahead.
template <class Source>
void prefetchAhead(const Source& source, std::size_t start, std::size_t end) {
    constexpr std::size_t kAhead = 16;
    constexpr std::size_t kLine = 64 / sizeof(Vector3);
    const std::size_t last = std::min(end + kAhead, source.count);
    for (std::size_t f = start + kAhead; f < last; f += kLine) __builtin_prefetch(&source.samples[f]);
}
}  // namespace

// The plan is checked (and made again when the tree changed), each joint's
// angles gathered, the sines and cosines of all of them taken at once, and
// the transforms composed down the list.
int FigurePose::evaluate(const BVHFigure& figure, int frameIndex) {
    clear();
    if (!figure.root) return kCodeNoRoot;
    if (frameIndex < 0 || frameIndex >= figure.numFrames) return kCodeFrameOutOfRange;
    preparePlan(*figure.root);
    poseBlock(&figure, frameIndex, 1);
    show(0);
    return failure_;
}

int FigurePose::evaluate(const BVHNode& root, int frameIndex) {
    clear();
    preparePlan(root);
    poseBlock(nullptr, frameIndex, 1);
    show(0);
    return failure_;
}

void FigurePose::clear() {
    size_ = 0;
    failedNode_ = kNoNode;
    failure_ = 0;
}

bool FigurePose::beginRun(const BVHFigure& figure, int& first, int& end) {
    clear();
    first = std::max(first, 0);
    end = std::min(end, figure.numFrames);
    if (!figure.root || first >= end) return false;
    preparePlan(*figure.root);
    return true;
}

void FigurePose::preparePlan(const BVHNode& root) {
    if (!plan_.startsAt(&root) || !noteSources()) {
        plan_.build(root);
        noteSteps();
        noteSources();
    }
    size_ = plan_.steps().size();
    const std::size_t count = 3 * plan_.jointCount() + 1;
    angles_.resize(kBlockFrames * count);
    sines_.resize(kBlockFrames * count);
    cosines_.resize(kBlockFrames * count);
    worlds_.resize(kBlockFrames * (size_ + 1));
    translations_.resize(kBlockFrames * 3 * translated_.size());
}

void FigurePose::noteSteps() {
    const std::vector<PosePlan::Step>& steps = plan_.steps();
    sources_.resize(plan_.jointCount());
    translated_.resize(plan_.translatedCount());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const PosePlan::Step& step = steps[i];
        if (step.translation >= 0) translated_[static_cast<std::size_t>(step.translation)] = step.node;
        if (step.joint < 0) continue;
        const int missing = step.turns == 0 && step.status == 0 ? 0 : kCodeFrameOutOfRange;
        sources_[static_cast<std::size_t>(step.joint)] = {nullptr, 0, i, step.status, missing};
    }
}

// False as soon as the tree is not the planned one.
bool FigurePose::noteSources() {
    const PosePlan::Step* steps = plan_.steps().data();
    Source* sources = sources_.data();
    for (std::size_t i = 0; i < plan_.steps().size(); ++i) {
        if (!plan_.holds(i)) return false;
        const PosePlan::Step& step = steps[i];
        if (step.joint < 0) continue;
        const std::vector<Vector3>& rotations = step.node->data.rotations;
        sources[step.joint].samples = rotations.data();
        sources[step.joint].count = rotations.size();
    }
    return true;
}

void FigurePose::poseBlock(const BVHFigure* figure, int first, int frames) {
    const std::size_t count = 3 * sources_.size() + 1;
    blockFirst_ = first;
    gatherAngles(figure, first, frames);
    if (!translated_.empty()) gatherTranslations(first, frames);
    sinCosDegrees(angles_.data(), sines_.data(), cosines_.data(), frames * count);
    static_assert(kBlockFrames == 2, "a full block is composed as one pair");
    if (frames == kBlockFrames) composeTwo(figure, first);
    else composeOne(figure, first);
}

void FigurePose::show(int k) {
    failure_ = failures_[k].code;
    failedNode_ = failures_[k].node;
    shown_ = static_cast<std::size_t>(k) * (size_ + 1);
    frame_ = blockFirst_ + k;
}

// Joint after joint, each one's samples read in a row. A joint that cannot
// be turned at a frame gets angles of zero there, whose turns leave the
// columns as they are.
void FigurePose::gatherAngles(const BVHFigure* figure, int first, int frames) {
    const std::size_t joints = sources_.size();
    const std::size_t count = 3 * joints + 1;
    // A frame before the first wraps beyond every joint's samples.
    const auto start = static_cast<std::size_t>(first);
    const auto end = start + static_cast<std::size_t>(frames);
    double* __restrict angles = angles_.data();
    for (int k = 0; k < frames; ++k) failures_[k] = {kNoNode, 0};
    for (std::size_t j = 0; j < joints; ++j) {
        const Source& source = sources_[j];
        if (first >= 0) prefetchAhead(source, start, end);
        double* out = angles + 3 * j;
        for (int k = 0; k < frames; ++k, out += count) {
            const std::size_t f = start + static_cast<std::size_t>(k);
            const bool sampled = f < source.count;
            const int status = sampled ? source.status : source.missing;
            if (status == 0 && sampled) {
                std::memcpy(out, &source.samples[f].x, 3 * sizeof(double));
                continue;
            }
            out[0] = out[1] = out[2] = 0.0;
            Failure& failure = failures_[k];
            if (failure.code == 0 && status != 0) failure = {source.step, status};
        }
    }
    const bool turned = figure && figure->adjustRotation;
    for (int k = 0; k < frames; ++k)
        angles[static_cast<std::size_t>(k) * count + 3 * joints] = turned ? figure->yawTrack[start + k].y : 0.0;
}

void FigurePose::gatherTranslations(int first, int frames) {
    const std::size_t count = translated_.size();
    double* out = translations_.data();
    for (int k = 0; k < frames; ++k)
        for (std::size_t j = 0; j < count; ++j, out += 3) {
            const Vector3 t = translated_[j]->translationAt(first + k);
            out[0] = t.x;
            out[1] = t.y;
            out[2] = t.z;
        }
}

namespace {
using Lanes = double __attribute__((vector_size(32)));

// The columns u and v of a transform turned by an angle of sine s and
// cosine c, right-handed as glRotated turns them.
inline void turn(Lanes& u, Lanes& v, double s, double c) {
    const Lanes a = u;
    u = c * a + s * v;
    v = c * v - s * a;
}
// The three columns of a transform's rotation.
struct Axes {
    Lanes x, y, z;
};
// Turns them about one axis, 0 = X, 1 = Y, 2 = Z.
template <int Axis>
inline void turnAbout(Axes& a, double s, double c) {
    if constexpr (Axis == 0) turn(a.y, a.z, s, c);
    if constexpr (Axis == 1) turn(a.z, a.x, s, c);
    if constexpr (Axis == 2) turn(a.x, a.y, s, c);
}
inline void turnAbout(int axis, Axes& a, double s, double c) {
    if (axis == 0) turnAbout<0>(a, s, c);
    else if (axis == 1) turnAbout<1>(a, s, c);
    else turnAbout<2>(a, s, c);
}
// About each axis once, A first, with the sines and cosines of the joint's
// X, Y and Z angles.
template <int A, int B>
inline void turnInOrder(Axes& a, const double* s, const double* c) {
    constexpr int C = 3 - A - B;
    turnAbout<A>(a, s[A], c[A]);
    turnAbout<B>(a, s[B], c[B]);
    turnAbout<C>(a, s[C], c[C]);
}

void load(Axes& a, Lanes& t, const double (&columns)[4][4]) {
    std::memcpy(&a.x, columns[0], sizeof(Lanes));
    std::memcpy(&a.y, columns[1], sizeof(Lanes));
    std::memcpy(&a.z, columns[2], sizeof(Lanes));
    std::memcpy(&t, columns[3], sizeof(Lanes));
}
void store(const Axes& a, const Lanes& t, double (&columns)[4][4]) {
    std::memcpy(columns[0], &a.x, sizeof(Lanes));
    std::memcpy(columns[1], &a.y, sizeof(Lanes));
    std::memcpy(columns[2], &a.z, sizeof(Lanes));
    std::memcpy(columns[3], &t, sizeof(Lanes));
}

// One frame's transforms as they are composed down the list: the last
// node's columns, which most nodes, listed right after their parent, take up
// from the registers, the frame's sines and cosines, and where its joints
// that translate stand from their parents.
struct Composing {
    Axes a;
    Lanes t;
    const double* __restrict sines;
    const double* __restrict cosines;
    const double* __restrict translations;
};

// The figure placed and turned by its yaw as the figure's switches say;
// without a figure, the origin.
inline Composing placed(const BVHFigure* figure, int frameIndex, const double* sines, const double* cosines,
                        std::size_t yaw, const double* translations) {
    const Vector3 placement = figure ? figure->getRootPosition(frameIndex) : Vector3();
    Composing c{{Lanes{1, 0, 0, 0}, Lanes{0, 1, 0, 0}, Lanes{0, 0, 1, 0}},
                Lanes{placement.x, placement.y, placement.z, 1}, sines, cosines, translations};
    if (figure && figure->adjustRotation) turnAbout<1>(c.a, sines[yaw], cosines[yaw]);
    return c;
}

// Each node's transform is its parent's times T(offset, moved by the
// translation sample of a joint that translates), turned about each of its
// axes in channel order as glRotated turns the matrix: a turn mixes two of
// the three columns, four doubles at a time. Trees without such joints,
// the most, are composed without asking.
template <bool Translating>
inline __attribute__((always_inline)) void composeNode(const PosePlan::Step& step, Composing& f) {
    Axes& a = f.a;
    const double* local = &step.node->offset.x;
    if (Translating && step.translation >= 0) local = f.translations + 3 * static_cast<std::size_t>(step.translation);
    f.t = a.x * local[0] + a.y * local[1] + a.z * local[2] + f.t;
    const std::size_t first = step.joint < 0 ? 0 : 3 * static_cast<std::size_t>(step.joint);
    const double* s = f.sines + first;
    const double* c = f.cosines + first;
    switch (step.order) {
        case 1 + 3 * 0 + 1: turnInOrder<0, 1>(a, s, c); break;
        case 1 + 3 * 0 + 2: turnInOrder<0, 2>(a, s, c); break;
        case 1 + 3 * 1 + 0: turnInOrder<1, 0>(a, s, c); break;
        case 1 + 3 * 1 + 2: turnInOrder<1, 2>(a, s, c); break;
        case 1 + 3 * 2 + 0: turnInOrder<2, 0>(a, s, c); break;
        case 1 + 3 * 2 + 1: turnInOrder<2, 1>(a, s, c); break;
        default:
            for (int k = 0; k < step.turns; ++k) turnAbout(step.axes[k], a, s[step.axes[k]], c[step.axes[k]]);
    }
}

// The transforms of one frame down the list, after the placement's slot.
template <bool Translating, class Columns>
inline __attribute__((always_inline)) void composeFrame(const PosePlan::Step* steps, std::size_t size, Composing f,
                                                        Columns* __restrict worlds) {
    store(f.a, f.t, worlds[0].columns);
    for (std::size_t i = 0; i < size; ++i) {
        // kNoNode + 1 wraps to the placement's slot.
        if (steps[i].parent + 1 != i) load(f.a, f.t, worlds[steps[i].parent + 1].columns);
        composeNode<Translating>(steps[i], f);
        store(f.a, f.t, worlds[i + 1].columns);
    }
}

// Two frames side by side keep the processor busy while each waits for its
// last turn.
template <bool Translating, class Columns>
inline __attribute__((always_inline)) void composeFrames(const PosePlan::Step* steps, std::size_t size, Composing f,
                                                         Composing g, Columns* __restrict worlds,
                                                         Columns* __restrict next) {
    store(f.a, f.t, worlds[0].columns);
    store(g.a, g.t, next[0].columns);
    for (std::size_t i = 0; i < size; ++i) {
        if (steps[i].parent + 1 != i) {
            load(f.a, f.t, worlds[steps[i].parent + 1].columns);
            load(g.a, g.t, next[steps[i].parent + 1].columns);
        }
        composeNode<Translating>(steps[i], f);
        composeNode<Translating>(steps[i], g);
        store(f.a, f.t, worlds[i + 1].columns);
        store(g.a, g.t, next[i + 1].columns);
    }
}
}  // namespace

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define KESTRUNE_POSE_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define KESTRUNE_POSE_CLONES
#endif

KESTRUNE_POSE_CLONES void FigurePose::composeOne(const BVHFigure* figure, int first) {
    const std::size_t yaw = 3 * sources_.size();
    const Composing f = placed(figure, first, sines_.data(), cosines_.data(), yaw, translations_.data());
    if (translated_.empty())
        composeFrame<false>(plan_.steps().data(), size_, f, worlds_.data());
    else
        composeFrame<true>(plan_.steps().data(), size_, f, worlds_.data());
}

KESTRUNE_POSE_CLONES void FigurePose::composeTwo(const BVHFigure* figure, int first) {
    const std::size_t count = 3 * sources_.size() + 1;
    const double* translations = translations_.data();
    const Composing f = placed(figure, first, sines_.data(), cosines_.data(), count - 1, translations);
    const Composing g = placed(figure, first + 1, sines_.data() + count, cosines_.data() + count, count - 1,
                               translations + 3 * translated_.size());
    Columns* worlds = worlds_.data();
    if (translated_.empty())
        composeFrames<false>(plan_.steps().data(), size_, f, g, worlds, worlds + size_ + 1);
    else
        composeFrames<true>(plan_.steps().data(), size_, f, g, worlds, worlds + size_ + 1);
}
#undef KESTRUNE_POSE_CLONES

RigidTransform FigurePose::transform(std::size_t i) const {
    RigidTransform t;
    const Columns& w = worlds_[shown_ + i + 1];
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row) t.r[3 * col + row] = w.columns[col][row];
    for (int row = 0; row < 3; ++row) t.t[row] = w.columns[3][row];
    return t;
}

// The drawing adds, at each joint it turned, the joint's origin and its
// children's origins; a failed joint ends the walk before its own turn. In
// pre-order that is every node whose parent precedes the failed joint. The
// smallest and largest of each coordinate, compared in node order as
// BoundBox::extend compares one point after the other, go to the box: the
// same box, without a branch per coordinate.
void FigurePose::extendBox(BoundBox& box) const {
    const std::size_t reached = failedNode_ == kNoNode ? size_ : failedNode_;
    if (size_ == 0 || node(0).isLeaf() || reached == 0) return;
    double low[3] = {box.minX(), box.minY(), box.minZ()};
    double high[3] = {box.maxX(), box.maxY(), box.maxZ()};
    for (std::size_t i = 0; i < size_; ++i) {
        const bool added = i == 0 || parent(i) < reached;
        if (!added) continue;
        const double* p = worlds_[shown_ + i + 1].columns[3];
        for (int k = 0; k < 3; ++k) {
            low[k] = p[k] < low[k] ? p[k] : low[k];
            high[k] = p[k] > high[k] ? p[k] : high[k];
        }
    }
    box.extend(low[0], low[1], low[2]);
    box.extend(high[0], high[1], high[2]);
}

void FigurePose::reportFailedWalk() const {
    if (failedNode_ == kNoNode) return;
    if (failure_ == kCodeBadAxis) reportBadRotationAxis();
    reportRotationFailed();
    for (std::size_t i = failedNode_; parent(i) != kNoNode; i = parent(i)) reportChildFailed();
}

}  // namespace kestrune
