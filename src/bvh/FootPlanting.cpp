#include "bvh/FootPlanting.h"

#include "bvh/BVHFigure.h"
#include "bvh/ChainPose.h"
#include "bvh/LegSolver.h"
#include "bvh/RootTurn.h"
#include "geometry/ArcTangent.h"
#include "geometry/SinCos.h"
#include "geometry/ThreadShares.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {
constexpr double kBlendSeconds = 0.04;
constexpr int kFewestBlendFrames = 2;
constexpr int kMostBlendFrames = 10;
constexpr double kDegrees = 180.0 / 3.14159265358979323846;
// Frames are taken and leg frames corrected independently of each other, so
// they are shared out among a few threads; a share of a few hundred takes
// about a tenth of a millisecond, well above what starting a thread costs.
constexpr std::size_t kItemsPerThread = 256;
constexpr std::size_t kMostThreads = 8;

double smoothStep(double x) { return x * x * (3 - 2 * x); }

// Calls work(first, last) for a few consecutive shares [first, last) of the
// items 0..count-1, on up to kMostThreads threads (the first share here),
// and returns when all are done.
template <class Work>
void inShares(std::size_t count, Work work) {
    const std::size_t wanted = std::min<std::size_t>(count / kItemsPerThread, kMostThreads);
    const std::size_t shares = std::clamp<std::size_t>(wanted, 1, usableCores());
    runShares(shares, [&](std::size_t s) { work(count * s / shares, count * (s + 1) / shares); });
}

Vec3 rootSample(const BVHFigure& figure, int k) {
    const std::vector<Vector3>& samples = figure.root->data.positions;
    return static_cast<std::size_t>(k) < samples.size() ? Vec3(samples[k]) : Vec3();
}

Vector3& anglesAt(const BVHNode* node, int k) {
    return const_cast<BVHNode*>(node)->data.rotations[static_cast<std::size_t>(k)];
}

bool hasAngles(const BVHNode* node, int frames) {
    return node->data.rotations.size() >= static_cast<std::size_t>(frames);
}

}  // namespace

Placement::Placement(const BVHFigure& figure, int k)
    : at(figure.getRootPosition(k)), yaw(yawAt(figure, k)), turn(Rotation3::yaw(yaw)) {}

Placement::Placement(const BVHFigure& figure, int k, double cosine, double sine)
    : at(figure.getRootPosition(k)), yaw(yawAt(figure, k)), turn(Rotation3::yaw(cosine, sine)) {}

double Placement::yawAt(const BVHFigure& figure, int k) { return figure.adjustRotation ? figure.yawTrack[k].y : 0.0; }

void FootPlanting::forget() {
    legs.clear();
    plants_.clear();
    plantPositions.clear();
    plantYaws.clear();
    capturedRoot = nullptr;
    capturedFrames = 0;
    corrected = false;
}

// A guard only: whoever replaces the motion calls forget().
bool FootPlanting::holds(const BVHFigure& figure) const {
    return capturedRoot && figure.root.get() == capturedRoot && figure.numFrames == capturedFrames;
}

void FootPlanting::capture(BVHFigure& figure) {
    forget();
    if (!figure.root || figure.numFrames <= 0) return;
    capturedRoot = figure.root.get();
    capturedFrames = figure.numFrames;
    const int frames = figure.numFrames;
    for (const FootChain& c : findFeet(figure)) {
        if (!c.hip || !hasAngles(c.hip, frames) || !hasAngles(c.knee, frames) || !hasAngles(c.ankle, frames)) continue;
        Leg leg{c, {c.hip, c.knee, c.ankle}, {}, Vec3(c.knee->offset), Vec3(c.ankle->offset), {}, {}};
        if (threeRotationAxes(c.hip->data.format, leg.axes[0]) && threeRotationAxes(c.knee->data.format, leg.axes[1]) &&
            threeRotationAxes(c.ankle->data.format, leg.axes[2])) {
            leg.poses.reset(static_cast<LegPose*>(::operator new(sizeof(LegPose) * static_cast<std::size_t>(frames))));
            legs.push_back(std::move(leg));
        }
    }
    if (legs.empty()) return;

    ChainPose pose(*figure.root, chainEnds());
    std::vector<std::vector<Vector3>> tracks(legs.size(), std::vector<Vector3>(static_cast<std::size_t>(frames)));
    take(figure, pose, false, &tracks);
    const double height = restHeight(figure);
    for (std::size_t l = 0; l < legs.size(); ++l)
        planLeg(legs[l], findContacts(tracks[l], figure.frameTime, height), frames, figure.frameTime);
}

void FootPlanting::recapture(BVHFigure& figure) {
    if (!holds(figure)) return;
    restore(figure);
    take(figure, ChainPose(*figure.root, chainEnds()), true, nullptr);
}

std::vector<const BVHNode*> FootPlanting::chainEnds() const {
    std::vector<const BVHNode*> ends;
    for (const Leg& leg : legs) ends.push_back(leg.chain.point);
    return ends;
}

// Where each leg's joints stand in the chains' list of nodes.
std::vector<FootPlanting::ChainIndex> FootPlanting::chainIndices(const ChainPose& pose) const {
    std::vector<ChainIndex> chains;
    for (const Leg& leg : legs) {
        const std::size_t hip = pose.indexOf(leg.chain.hip);
        chains.push_back({pose.parent(hip), hip, pose.indexOf(leg.chain.knee), pose.indexOf(leg.chain.ankle),
                          pose.indexOf(leg.chain.point)});
    }
    return chains;
}

namespace {
void store(double (&to)[3], const Vector3& v) { to[0] = v.x, to[1] = v.y, to[2] = v.z; }
}  // namespace

// Every leg at every frame as the figure is drawn now, in the figure's own
// frame of reference (its placement and yaw taken out), and, when asked for,
// where each foot stands in the captured motion. Each thread takes the
// frames of one stretch of the clip.
void FootPlanting::take(const BVHFigure& figure, const ChainPose& pose, bool rebasing,
                        std::vector<std::vector<Vector3>>* tracks) {
    const std::vector<ChainIndex> chains = chainIndices(pose);
    inShares(static_cast<std::size_t>(figure.numFrames), [&](std::size_t first, std::size_t last) {
        ChainPose share = pose;
        for (std::size_t k = first; k < last; ++k) {
            share.evaluate(static_cast<int>(k));
            for (std::size_t l = 0; l < legs.size(); ++l) {
                const ChainIndex& c = chains[l];
                LegPose& p = rebasing ? legs[l].poses[k] : *new (&legs[l].poses[k]) LegPose{};
                // A save bakes the figure's yaw into the root's own rotation:
                // the parent's turn since the last take is that yaw.
                if (rebasing) {
                    const Rotation3 baked = share.rotation(c.parent) * p.parent.transposed();
                    p.bakedYaw += std::atan2(baked.m[0][2], baked.m[0][0]) * kDegrees;
                }
                p.parent = share.rotation(c.parent);
                p.hip = share.rotation(c.hip);
                p.knee = share.rotation(c.knee);
                p.ankle = share.rotation(c.ankle);
                p.hipAt = share.position(c.hip);
                p.pointAt = share.position(c.point);
                p.footLocal = share.rotation(c.ankle).transposed().apply(share.position(c.point) - share.position(c.ankle));
                for (std::size_t j = 0; j < kJoints; ++j)
                    store(p.angles[j], anglesAt(legs[l].joints[j], static_cast<int>(k)));
                // The captured motion's own placement is its root sample, unturned.
                if (tracks)
                    (*tracks)[l][k] = (rootSample(figure, static_cast<int>(k)) + share.position(c.point)).toVector3();
            }
        }
    });
}

// Every frame a run or its blend reaches, given to the run that weighs most there.
void FootPlanting::planLeg(Leg& leg, const std::vector<ContactRun>& runs, int frames, double frameTime) {
    const double dt = frameTime > 0 && std::isfinite(frameTime) ? frameTime : 1.0 / 30;
    const int blend = std::clamp(static_cast<int>(std::lround(kBlendSeconds / dt)), kFewestBlendFrames, kMostBlendFrames);
    std::vector<double> weight(static_cast<std::size_t>(frames), 0.0);
    std::vector<int> owner(static_cast<std::size_t>(frames), -1);
    const int foot = static_cast<int>(&leg - legs.data());
    for (const ContactRun& run : runs) {
        const int plant = static_cast<int>(plants_.size());
        plants_.push_back({foot, run, {}});
        for (int k = std::max(run.first - blend, 0); k <= std::min(run.last + blend, frames - 1); ++k) {
            const int outside = std::max({run.first - k, k - run.last, 0});
            const double w = smoothStep(1.0 - static_cast<double>(outside) / (blend + 1));
            if (w > weight[k]) {
                weight[k] = w;
                owner[k] = plant;
            }
        }
    }
    leg.steps.reserve(static_cast<std::size_t>(std::count_if(owner.begin(), owner.end(), [](int o) { return o >= 0; })));
    for (int k = 0; k < frames; ++k)
        if (owner[k] >= 0) leg.steps.push_back({k, owner[k], weight[k]});
}

const FootPlanting::Step& FootPlanting::middleOf(const Plant& plant) const {
    const Leg& leg = legs[plant.foot];
    return *std::lower_bound(leg.steps.begin(), leg.steps.end(), plant.run.middle(),
                             [](const Step& s, int k) { return s.frame < k; });
}

void FootPlanting::locate(const BVHFigure& figure) {
    if (!holds(figure)) return;
    plantYaws.clear();
    plantPositions.clear();
    for (Plant& plant : plants_) {
        const Step& middle = middleOf(plant);
        const LegPose& pose = legs[plant.foot].poses[static_cast<std::size_t>(middle.frame)];
        const Placement placement(figure, middle.frame);
        plantPositions.push_back(placement.toWorld(pose.pointAt));
        plant.position = plantPositions.back().toVector3();
        plantYaws.push_back(placement.yaw + pose.bakedYaw);
    }
}

namespace {
void setAngles(Vector3& to, const double (&from)[3]) {
    to.x = from[0];
    to.y = from[1];
    to.z = from[2];
}
}  // namespace

void FootPlanting::restore(BVHFigure& figure) {
    if (!corrected || !holds(figure)) return;
    for (const Leg& leg : legs) {
        for (const Step& s : leg.steps)
            for (std::size_t j = 0; j < kJoints; ++j)
                setAngles(anglesAt(leg.joints[j], s.frame), leg.poses[static_cast<std::size_t>(s.frame)].angles[j]);
    }
    corrected = false;
}

// Every captured frame is corrected again, each starting from its captured
// angles, so there is nothing to restore first.
void FootPlanting::apply(BVHFigure& figure) {
    if (!holds(figure)) return;
    locate(figure);
    correctAll(figure);
    corrected = true;
}

// Each thread corrects one stretch of every leg's frames. A frame's
// correction reads only the figure's placement and the capture, and writes
// only its own frame's samples of its own leg's joints, so the shares never
// meet.
void FootPlanting::correctAll(BVHFigure& figure) const {
    std::size_t steps = 0;
    for (const Leg& leg : legs) steps = std::max(steps, leg.steps.size());
    inShares(steps, [&](std::size_t first, std::size_t last) {
        for (const Leg& leg : legs) correctRange(figure, leg, first, std::min(last, leg.steps.size()));
    });
}

// A block of frames at a time: the sines and cosines of their turns taken
// together, and their new rotations turned into angles, so that their arc
// tangents are taken together.
void FootPlanting::correctRange(BVHFigure& figure, const Leg& leg, std::size_t first, std::size_t last) const {
    constexpr std::size_t kBlock = 64;
    constexpr std::size_t kPairs = 3 * kJoints;
    Rotation3 locals[kBlock][kJoints];
    bool free[kBlock][kJoints];
    double y[kBlock * kPairs], x[kBlock * kPairs], radians[kBlock * kPairs];
    double degrees[2 * kBlock], sines[2 * kBlock], cosines[2 * kBlock];
    for (std::size_t start = first; start < last; start += kBlock) {
        const std::size_t n = std::min(kBlock, last - start);
        for (std::size_t b = 0; b < n; ++b) {
            const Step& step = leg.steps[start + b];
            const Turns turns = turnsAt(figure, step, leg.poses[static_cast<std::size_t>(step.frame)].bakedYaw);
            degrees[2 * b] = turns.figure;
            degrees[2 * b + 1] = turns.ankle;
        }
        sinCosDegrees(degrees, sines, cosines, 2 * n);
        for (std::size_t b = 0; b < n; ++b) {
            const Step& step = leg.steps[start + b];
            localRotations(figure, leg, step, sines + 2 * b, cosines + 2 * b, locals[b]);
            for (std::size_t j = 0; j < kJoints; ++j) {
                double* py = y + b * kPairs + 3 * j;
                double* px = x + b * kPairs + 3 * j;
                free[b][j] = rotationTangents(leg.axes[j], locals[b][j].m, py, px);
                if (!free[b][j]) {  // decided apart; the pairs only filled in
                    std::fill(py, py + 3, 0.0);
                    std::fill(px, px + 3, 1.0);
                }
            }
        }
        arcTangents(y, x, radians, n * kPairs);
        for (std::size_t b = 0; b < n; ++b) {
            const Step& step = leg.steps[start + b];
            const LegPose& pose = leg.poses[static_cast<std::size_t>(step.frame)];
            for (std::size_t j = 0; j < kJoints; ++j) {
                // Among equivalent angles, those nearest the captured ones.
                Vector3& angles = anglesAt(leg.joints[j], step.frame);
                setAngles(angles, pose.angles[j]);
                if (free[b][j])
                    setRotationAnglesFrom(leg.axes[j], radians + b * kPairs + 3 * j, angles);
                else
                    setRotationAngles(leg.axes[j], locals[b][j].m, angles);
            }
        }
    }
}

FootPlanting::Turns FootPlanting::turnsAt(const BVHFigure& figure, const Step& step, double bakedYaw) const {
    const double yaw = Placement::yawAt(figure, step.frame);
    // The shorter way round: yaws differ by whole turns where headings wrap.
    const double turn = std::remainder(plantYaws[step.plant] - (yaw + bakedYaw), 360.0);
    return {yaw, step.weight * turn};
}

// Hip and knee turned so that the foot's point reaches its blended target;
// the ankle keeps its captured orientation, turned by the path's yaw at the
// plant's middle frame instead of its own. The rotations of hip, knee and
// ankle relative to their parents. The sines and cosines are those of the
// step's turns.
void FootPlanting::localRotations(const BVHFigure& figure, const Leg& leg, const Step& step, const double* sines,
                                  const double* cosines, Rotation3 locals[kJoints]) const {
    const LegPose& f = leg.poses[static_cast<std::size_t>(step.frame)];
    // Knee and ankle placed along their bones as the chains place them.
    const Vec3 kneeAt = f.hipAt + f.hip.apply(leg.kneeOffset);
    const Vec3 ankleAt = kneeAt + f.knee.apply(leg.ankleOffset);
    const Placement here(figure, step.frame, cosines[0], sines[0]);
    const Vec3 held = here.toOwn(plantPositions[step.plant]);
    const Vec3 target = f.pointAt + (held - f.pointAt) * step.weight;
    const Rotation3 ankle = Rotation3::yaw(cosines[1], sines[1]) * f.ankle;
    const Vec3 footFromAnkle = ankle.apply(f.footLocal);
    const LegTurns turns = solveLeg({f.hipAt, kneeAt, ankleAt}, target - footFromAnkle);
    const Rotation3 hip = turns.hip * f.hip;
    const Rotation3 knee = turns.knee * turns.hip * f.knee;
    locals[0] = f.parent.transposed() * hip;
    locals[1] = hip.transposed() * knee;
    locals[2] = knee.transposed() * ankle;
}
