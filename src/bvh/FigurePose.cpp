#include "bvh/FigurePose.h"

#include "bvh/BVHFigure.h"
#include "bvh/ErrorReport.h"
#include "geometry/BoundBox.h"
#include "geometry/SinCos.h"

#include <cstring>

namespace {
// 0 when the joint can be turned at the frame, else the drawing's code.
int rotationStatus(const DataContainer& data, int frameIndex) {
    if (frameIndex < 0 || static_cast<std::size_t>(frameIndex) >= data.rotations.size()) return kCodeFrameOutOfRange;
    const ChannelDesc* channels = data.format.channels;
    for (int i = 0; i < data.format.channelCount(); ++i)
        if (channels[i].type == ROTATE && (channels[i].axis < 0 || channels[i].axis > 2)) return kCodeBadAxis;
    return 0;
}
// Poses are mostly taken frame after frame; each joint's samples are a stream
// of their own, more than the processor follows by itself.
void prefetchAhead(const std::vector<Vector3>& samples, int frameIndex) {
    constexpr std::size_t kAhead = 16;
    const std::size_t ahead = static_cast<std::size_t>(frameIndex) + kAhead;
    if (ahead < samples.size()) __builtin_prefetch(&samples[ahead]);
}
}  // namespace

int applyJointRotation(RigidTransform& t, const DataContainer& data, int frameIndex) {
    const int status = rotationStatus(data, frameIndex);
    if (status != 0) return status;
    const double* angles = &data.rotations[frameIndex].x;
    const ChannelDesc* channels = data.format.channels;
    for (int i = 0; i < data.format.channelCount(); ++i)
        if (channels[i].type == ROTATE) t.rotate(channels[i].axis, angles[channels[i].axis]);
    return 0;
}

// The plan is checked (and made again when the tree changed), each joint's
// angles gathered, the sines and cosines of all of them taken at once, and
// the transforms composed down the list.
int FigurePose::evaluate(const BVHFigure& figure, int frameIndex) {
    size_ = 0;
    failedNode_ = kNoNode;
    failure_ = 0;
    if (!figure.root) return kCodeNoRoot;
    if (frameIndex < 0 || frameIndex >= figure.numFrames) return kCodeFrameOutOfRange;
    if (!plan_.startsAt(figure.root.get()) || !gatherAngles(frameIndex)) {
        plan_.build(*figure.root);
        gatherAngles(frameIndex);
    }
    size_ = plan_.steps().size();
    angles_.back() = figure.adjustRotation ? figure.yawTrack[frameIndex].y : 0.0;
    sinCosDegrees(angles_.data(), sines_.data(), cosines_.data(), angles_.size());
    compose(figure.getRootPosition(frameIndex), figure.adjustRotation);
    return failure_;
}

// Checks the plan on the way, step by step: false as soon as the tree is not
// the planned one. A joint that cannot be turned at the frame gets angles of
// zero, whose turns leave the columns as they are. The figure's yaw comes
// last.
bool FigurePose::gatherAngles(int frameIndex) {
    failedNode_ = kNoNode;
    failure_ = 0;
    const std::size_t count = 3 * plan_.jointCount() + 1;
    angles_.resize(count);
    sines_.resize(count);
    cosines_.resize(count);
    const PosePlan::Step* steps = plan_.steps().data();
    const std::size_t n = plan_.steps().size();
    double* __restrict out = angles_.data();
    const auto frame = static_cast<std::size_t>(frameIndex);
    for (std::size_t i = 0; i < n; ++i) {
        if (!plan_.holds(i)) return false;
        const PosePlan::Step& step = steps[i];
        if (step.joint < 0) continue;
        const std::vector<Vector3>& rotations = step.node->data.rotations;
        const int status = frame < rotations.size() ? step.status : kCodeFrameOutOfRange;
        double* angles = out + 3 * static_cast<std::size_t>(step.joint);
        if (status == 0) {
            prefetchAhead(rotations, frameIndex);
            std::memcpy(angles, &rotations[frame].x, 3 * sizeof(double));
            continue;
        }
        angles[0] = angles[1] = angles[2] = 0.0;
        if (failure_ == 0) {
            failure_ = status;
            failedNode_ = i;
        }
    }
    return true;
}

namespace {
using Lanes = double __attribute__((vector_size(32)));

// The columns u and v of a transform turned by an angle of sine s and
// cosine c, as RigidTransform turns them.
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
}  // namespace

// Each node's transform is its parent's times T(offset), turned about each
// of its axes in channel order as glRotated turns the matrix: a turn mixes
// two of the three columns, four doubles at a time.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("arch=x86-64-v3", "default")))
#endif
void FigurePose::compose(const Vector3& placement, bool yawed) {
    const std::vector<PosePlan::Step>& plan = plan_.steps();
    worlds_.resize(plan.size() + 1);
    Axes placed{Lanes{1, 0, 0, 0}, Lanes{0, 1, 0, 0}, Lanes{0, 0, 1, 0}};
    if (yawed) turnAbout<1>(placed, sines_.back(), cosines_.back());
    const Lanes at = {placement.x, placement.y, placement.z, 1};
    Columns* __restrict worlds = worlds_.data();
    std::memcpy(worlds[0].columns[0], &placed.x, sizeof(Lanes));
    std::memcpy(worlds[0].columns[1], &placed.y, sizeof(Lanes));
    std::memcpy(worlds[0].columns[2], &placed.z, sizeof(Lanes));
    std::memcpy(worlds[0].columns[3], &at, sizeof(Lanes));

    const PosePlan::Step* steps = plan.data();
    const double* __restrict sines = sines_.data();
    const double* __restrict cosines = cosines_.data();
    const std::size_t n = plan.size();
    for (std::size_t i = 0; i < n; ++i) {
        const PosePlan::Step& step = steps[i];
        // kNoNode + 1 wraps to the placement's slot.
        const Columns& parent = worlds[step.parent + 1];
        Axes a;
        Lanes t;
        std::memcpy(&a.x, parent.columns[0], sizeof(Lanes));
        std::memcpy(&a.y, parent.columns[1], sizeof(Lanes));
        std::memcpy(&a.z, parent.columns[2], sizeof(Lanes));
        std::memcpy(&t, parent.columns[3], sizeof(Lanes));
        const Vector3& offset = step.node->offset;
        t = a.x * offset.x + a.y * offset.y + a.z * offset.z + t;
        const std::size_t first = step.joint < 0 ? 0 : 3 * static_cast<std::size_t>(step.joint);
        const double* s = sines + first;
        const double* c = cosines + first;
        switch (step.order) {
            case 1 + 3 * 0 + 1: turnInOrder<0, 1>(a, s, c); break;
            case 1 + 3 * 0 + 2: turnInOrder<0, 2>(a, s, c); break;
            case 1 + 3 * 1 + 0: turnInOrder<1, 0>(a, s, c); break;
            case 1 + 3 * 1 + 2: turnInOrder<1, 2>(a, s, c); break;
            case 1 + 3 * 2 + 0: turnInOrder<2, 0>(a, s, c); break;
            case 1 + 3 * 2 + 1: turnInOrder<2, 1>(a, s, c); break;
            default:
                for (int k = 0; k < step.turns; ++k) {
                    const PosePlan::Turn& r = step.turn[k];
                    turnAbout(static_cast<int>(r.axis), a, sines[r.angle], cosines[r.angle]);
                }
        }
        Columns& world = worlds[i + 1];
        std::memcpy(world.columns[0], &a.x, sizeof(Lanes));
        std::memcpy(world.columns[1], &a.y, sizeof(Lanes));
        std::memcpy(world.columns[2], &a.z, sizeof(Lanes));
        std::memcpy(world.columns[3], &t, sizeof(Lanes));
    }
}

RigidTransform FigurePose::transform(std::size_t i) const {
    RigidTransform t;
    const Columns& w = worlds_[i + 1];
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
        const double* p = worlds_[i + 1].columns[3];
        for (int k = 0; k < 3; ++k) {
            low[k] = p[k] < low[k] ? p[k] : low[k];
            high[k] = p[k] > high[k] ? p[k] : high[k];
        }
    }
    box.extend(low[0], low[1], low[2]);
    box.extend(high[0], high[1], high[2]);
}
