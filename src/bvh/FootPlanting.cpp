#include "bvh/FootPlanting.h"

#include "bvh/BVHFigure.h"
#include "bvh/FigurePose.h"
#include "bvh/LegSolver.h"
#include "bvh/RootTurn.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <thread>
#include <unordered_map>

namespace {
constexpr double kBlendSeconds = 0.04;
constexpr int kFewestBlendFrames = 2;
constexpr int kMostBlendFrames = 10;
constexpr double kDegrees = 180.0 / 3.14159265358979323846;
// Leg frames are corrected independently of each other, so they are shared
// out among a few threads; a share of a few hundred takes about a tenth of a
// millisecond, well above what starting a thread costs.
constexpr std::size_t kLegFramesPerThread = 256;
constexpr unsigned kMostThreads = 4;

double smoothStep(double x) { return x * x * (3 - 2 * x); }

Rotation3 rotationOf(const RigidTransform& t) {
    Rotation3 r;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) r.m[row][col] = t.r[col * 3 + row];
    return r;
}

Vec3 rootSample(const BVHFigure& figure, int k) {
    const std::vector<Vector3>& samples = figure.root->data.positions;
    return static_cast<std::size_t>(k) < samples.size() ? Vec3(samples[k]) : Vec3();
}

Vec3 positionOf(const FigurePose& pose, std::size_t i) { return Vec3(pose.position(i)); }

Vector3& anglesAt(const BVHNode* node, int k) {
    return const_cast<BVHNode*>(node)->data.rotations[static_cast<std::size_t>(k)];
}

// Vector3's assignment is out of line; restoring copies millions of these.
void copyAngles(Vector3& to, const Vector3& from) {
    to.x = from.x;
    to.y = from.y;
    to.z = from.z;
}

bool hasAngles(const BVHNode* node, int frames) {
    return node->data.rotations.size() >= static_cast<std::size_t>(frames);
}

}  // namespace

Placement::Placement(const BVHFigure& figure, int k)
    : at(figure.getRootPosition(k)), yaw(figure.adjustRotation ? figure.yawTrack[k].y : 0.0), turn(Rotation3::yaw(yaw)) {}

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
        Leg leg{c, {}, {}, {}, {}};
        if (threeRotationAxes(c.hip->data.format, leg.hipAxes) && threeRotationAxes(c.knee->data.format, leg.kneeAxes) &&
            threeRotationAxes(c.ankle->data.format, leg.ankleAxes))
            legs.push_back(leg);
    }
    if (legs.empty()) return;

    FigurePose pose;
    std::vector<ChainIndex> chains;
    std::vector<std::vector<Vector3>> tracks(legs.size());
    for (int k = 0; k < frames; ++k) {
        pose.evaluate(figure, k);
        if (pose.size() == 0) return forget();
        if (chains.empty()) chains = chainIndices(pose);
        // The captured motion's own placement is its root sample, unturned.
        const Placement placement(figure, k);
        for (std::size_t l = 0; l < legs.size(); ++l)
            tracks[l].push_back((rootSample(figure, k) + placement.toOwn(positionOf(pose, chains[l].point))).toVector3());
    }
    const double height = restHeight(figure);
    for (std::size_t l = 0; l < legs.size(); ++l)
        planLeg(legs[l], findContacts(tracks[l], figure.frameTime, height), frames, figure.frameTime);

    fill(figure, pose, chains, false);
}

void FootPlanting::recapture(BVHFigure& figure) {
    if (!holds(figure)) return;
    restore(figure);
    FigurePose pose;
    pose.evaluate(figure, 0);
    fill(figure, pose, chainIndices(pose), true);
}

// Where each leg's joints stand in a pose's list of nodes.
std::vector<FootPlanting::ChainIndex> FootPlanting::chainIndices(const FigurePose& pose) const {
    std::unordered_map<const BVHNode*, std::size_t> index;
    for (std::size_t i = 0; i < pose.size(); ++i) index[&pose.node(i)] = i;
    std::vector<ChainIndex> chains;
    for (const Leg& leg : legs)
        chains.push_back({pose.parent(index.at(leg.chain.hip)), index.at(leg.chain.hip), index.at(leg.chain.knee),
                          index.at(leg.chain.ankle), index.at(leg.chain.point)});
    return chains;
}

// The legs at every frame a plant corrects, as the figure is drawn now, with
// its placement and yaw taken out.
void FootPlanting::fill(const BVHFigure& figure, FigurePose& pose, const std::vector<ChainIndex>& chains,
                        bool rebasing) {
    std::vector<std::size_t> next(legs.size(), 0);
    for (int k = 0; k < figure.numFrames; ++k) {
        bool evaluated = false;
        for (std::size_t l = 0; l < legs.size(); ++l) {
            if (next[l] >= legs[l].frames.size() || legs[l].frames[next[l]].frame != k) continue;
            if (!evaluated) pose.evaluate(figure, k);
            evaluated = true;
            const Placement placement(figure, k);
            const Rotation3 unturn = placement.turn.transposed();
            LegFrame& f = legs[l].frames[next[l]++];
            const ChainIndex& c = chains[l];
            const Rotation3 parent = unturn * rotationOf(pose.transform(c.parent));
            // A save bakes the figure's yaw into the root's own rotation:
            // the parent's turn since the last fill is that yaw.
            if (rebasing) {
                const Rotation3 baked = parent * f.parent.transposed();
                f.bakedYaw += std::atan2(baked.m[0][2], baked.m[0][0]) * kDegrees;
            }
            f.parent = parent;
            f.hip = unturn * rotationOf(pose.transform(c.hip));
            f.knee = unturn * rotationOf(pose.transform(c.knee));
            f.ankle = unturn * rotationOf(pose.transform(c.ankle));
            f.hipAt = placement.toOwn(positionOf(pose, c.hip));
            f.kneeAt = placement.toOwn(positionOf(pose, c.knee));
            f.ankleAt = placement.toOwn(positionOf(pose, c.ankle));
            f.pointAt = placement.toOwn(positionOf(pose, c.point));
            f.hipAngles = anglesAt(legs[l].chain.hip, k);
            f.kneeAngles = anglesAt(legs[l].chain.knee, k);
            f.ankleAngles = anglesAt(legs[l].chain.ankle, k);
        }
    }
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
    for (int k = 0; k < frames; ++k) {
        if (owner[k] < 0) continue;
        LegFrame f;
        f.frame = k;
        f.plant = owner[k];
        f.weight = weight[k];
        leg.frames.push_back(f);
    }
}

const FootPlanting::LegFrame& FootPlanting::middleOf(const Plant& plant) const {
    const Leg& leg = legs[plant.foot];
    return *std::lower_bound(leg.frames.begin(), leg.frames.end(), plant.run.middle(),
                             [](const LegFrame& f, int k) { return f.frame < k; });
}

void FootPlanting::locate(const BVHFigure& figure) {
    if (!holds(figure)) return;
    plantYaws.clear();
    plantPositions.clear();
    for (Plant& plant : plants_) {
        const LegFrame& middle = middleOf(plant);
        const Placement placement(figure, middle.frame);
        plantPositions.push_back(placement.toWorld(middle.pointAt));
        plant.position = plantPositions.back().toVector3();
        plantYaws.push_back(placement.yaw + middle.bakedYaw);
    }
}

void FootPlanting::restore(BVHFigure& figure) {
    if (!corrected || !holds(figure)) return;
    for (const Leg& leg : legs)
        for (const LegFrame& f : leg.frames) {
            copyAngles(anglesAt(leg.chain.hip, f.frame), f.hipAngles);
            copyAngles(anglesAt(leg.chain.knee, f.frame), f.kneeAngles);
            copyAngles(anglesAt(leg.chain.ankle, f.frame), f.ankleAngles);
        }
    corrected = false;
}

void FootPlanting::apply(BVHFigure& figure) {
    if (!holds(figure)) return;
    restore(figure);
    locate(figure);
    correctAll(figure);
    corrected = true;
}

// Each thread takes the same share of every leg. A frame's correction reads
// only the figure's placement and the capture, and writes only its own
// frame's samples of its own leg's joints, so the shares never meet.
void FootPlanting::correctAll(BVHFigure& figure) const {
    std::size_t legFrames = 0;
    for (const Leg& leg : legs) legFrames += leg.frames.size();
    const unsigned cores = std::max(std::thread::hardware_concurrency(), 1u);
    const auto wanted = static_cast<unsigned>(std::min<std::size_t>(legFrames / kLegFramesPerThread, kMostThreads));
    const unsigned shares = std::clamp(wanted, 1u, cores);
    const auto correctShare = [&](unsigned share) {
        for (const Leg& leg : legs) {
            const std::size_t n = leg.frames.size();
            for (std::size_t i = n * share / shares; i < n * (share + 1) / shares; ++i)
                correct(figure, leg, leg.frames[i]);
        }
    };
    std::vector<std::thread> threads;
    for (unsigned share = 1; share < shares; ++share) {
        try {
            threads.emplace_back(correctShare, share);
        } catch (const std::system_error&) {
            correctShare(share);  // no thread to be had: do it here
        }
    }
    correctShare(0);
    for (std::thread& t : threads) t.join();
}

// Hip and knee turned so that the foot's point reaches its blended target;
// the ankle keeps its captured orientation, turned by the path's yaw at the
// plant's middle frame instead of its own.
void FootPlanting::correct(BVHFigure& figure, const Leg& leg, const LegFrame& f) const {
    const Placement here(figure, f.frame);
    const Vec3 held = here.toOwn(plantPositions[f.plant]);
    const Vec3 target = f.pointAt + (held - f.pointAt) * f.weight;
    // The shorter way round: yaws differ by whole turns where headings wrap.
    const double turn = std::remainder(plantYaws[f.plant] - (here.yaw + f.bakedYaw), 360.0);
    const Rotation3 ankle = Rotation3::yaw(f.weight * turn) * f.ankle;
    const Vec3 footFromAnkle = ankle.apply(f.ankle.transposed().apply(f.pointAt - f.ankleAt));
    const LegTurns turns = solveLeg({f.hipAt, f.kneeAt, f.ankleAt}, target - footFromAnkle);
    const Rotation3 hip = turns.hip * f.hip;
    const Rotation3 knee = turns.knee * turns.hip * f.knee;
    setRotationAngles(leg.hipAxes, (f.parent.transposed() * hip).m, anglesAt(leg.chain.hip, f.frame));
    setRotationAngles(leg.kneeAxes, (hip.transposed() * knee).m, anglesAt(leg.chain.knee, f.frame));
    setRotationAngles(leg.ankleAxes, (knee.transposed() * ankle).m, anglesAt(leg.chain.ankle, f.frame));
}
