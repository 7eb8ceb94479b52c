// Capturing the legs, planning each plant's frames and correcting hip and knee on threads.
#include "feet/FootPlanting.h"

#include "motion/BVHFigure.h"
#include "feet/ChainPose.h"
#include "feet/LegSolver.h"
#include "motion/RootTurn.h"
#include "math/ArcTangent.h"
#include "math/SinCos.h"
#include "base/ThreadShares.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <new>
#include <numbers>

namespace kestrune {

namespace {
// The correction blends in and out over this long in swing, or over half the
// swing where that is shorter.
constexpr double kBlendSeconds = 0.1;
// A held ankle farther from the hip than this share of the leg's length
// moves the root, once it lies more than kReachMissing of that length
// beyond (the solver stretches the leg to 0.999 of its length). A move can
// put the other foot out of reach, so moves are sought again around the
// frames that moved until none is missing, up to kReachPasses times.
constexpr double kReachRoom = 0.995;
constexpr double kReachMissing = 0.002;
constexpr int kReachPasses = 32;
constexpr double kDegrees = 180.0 / std::numbers::pi;
// Frames are taken and leg frames corrected independently of each other, so
// they are shared out among a few threads; a share of a few hundred takes
// about a tenth of a millisecond, well above what starting a thread costs.
constexpr std::size_t kItemsPerThread = 256;
constexpr std::size_t kMostThreads = 16;

double smoothStep(double x) { return x * x * (3 - 2 * x); }

// Per frame, the longest of the vectors within `around` frames of it (a
// sliding window's maximum, kept in a queue of falling lengths).
std::vector<Vec3> largestAround(const std::vector<Vec3>& v, int around) {
    const int n = static_cast<int>(v.size());
    std::vector<double> lengths(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) lengths[i] = v[i].length();
    std::vector<Vec3> largest(v.size());
    std::deque<int> window;
    for (int j = 0; j < n + around; ++j) {
        if (j < n) {
            while (!window.empty() && lengths[static_cast<std::size_t>(window.back())] <= lengths[static_cast<std::size_t>(j)])
                window.pop_back();
            window.push_back(j);
        }
        const int k = j - around;
        if (k < 0) continue;
        while (window.front() < k - around) window.pop_front();
        largest[static_cast<std::size_t>(k)] = v[static_cast<std::size_t>(window.front())];
    }
    return largest;
}

int blendFrames(double frameTime) {
    const double dt = frameTime > 0 && std::isfinite(frameTime) ? frameTime : 1.0 / 30;
    return std::max(static_cast<int>(std::lround(kBlendSeconds / dt)), 1);
}

// The frames or leg frames 0..count-1 shared out in consecutive ranges.
std::size_t shareCount(std::size_t count) { return rangeShares(count, kItemsPerThread, kMostThreads); }

template <class Work>
void inShares(std::size_t count, Work work) {
    runRanges(count, kItemsPerThread, kMostThreads, work);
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
    legs_.clear();
    plants_.clear();
    plantTurns_.clear();
    plantShifts_.clear();
    plantYaws_.clear();
    rootMoves_.clear();
    capturedRoot_ = nullptr;
    capturedFrames_ = 0;
    corrected_ = false;
}

// A guard only: whoever replaces the motion calls forget().
bool FootPlanting::holds(const BVHFigure& figure) const {
    return capturedRoot_ && figure.root.get() == capturedRoot_ && figure.numFrames == capturedFrames_;
}

void FootPlanting::capture(BVHFigure& figure) {
    forget();
    if (!figure.root || figure.numFrames <= 0) return;
    capturedRoot_ = figure.root.get();
    capturedFrames_ = figure.numFrames;
    const int frames = figure.numFrames;
    for (const FootChain& c : findFeet(figure)) {
        if (!c.hip || !hasAngles(c.hip, frames) || !hasAngles(c.knee, frames) || !hasAngles(c.ankle, frames)) continue;
        Leg leg{c, {c.hip, c.knee, c.ankle}, {}, {}, {}};
        if (threeRotationAxes(c.hip->data.format, leg.axes[0]) && threeRotationAxes(c.knee->data.format, leg.axes[1]) &&
            threeRotationAxes(c.ankle->data.format, leg.axes[2])) {
            leg.poses.reset(static_cast<LegPose*>(::operator new(sizeof(LegPose) * static_cast<std::size_t>(frames))));
            legs_.push_back(std::move(leg));
        }
    }
    if (legs_.empty()) return;

    ChainPose pose(*figure.root, chainEnds());
    FootTracks tracks(legs_.size(), std::vector<std::vector<Vector3>>(3, std::vector<Vector3>(static_cast<std::size_t>(frames))));
    take(figure, pose, false, &tracks);
    const double height = restHeight(figure);
    for (std::size_t l = 0; l < legs_.size(); ++l)
        planLeg(legs_[l], findStances(tracks[l], figure.frameTime, height), frames, figure.frameTime);
}

void FootPlanting::recapture(BVHFigure& figure) {
    if (!holds(figure)) return;
    restore(figure);
    take(figure, ChainPose(*figure.root, chainEnds()), true, nullptr);
}

FootPlanting::Bones FootPlanting::bonesAt(const Leg& leg, int frame) {
    return {Vec3(leg.joints[1]->translationAt(frame)), Vec3(leg.joints[2]->translationAt(frame))};
}

std::vector<const BVHNode*> FootPlanting::chainEnds() const {
    std::vector<const BVHNode*> ends;
    for (const Leg& leg : legs_) ends.push_back(leg.chain.point);
    return ends;
}

// Where each leg's joints stand in the chains' list of nodes.
std::vector<FootPlanting::ChainIndex> FootPlanting::chainIndices(const ChainPose& pose) const {
    std::vector<ChainIndex> chains;
    for (const Leg& leg : legs_) {
        const std::size_t hip = pose.indexOf(leg.chain.hip);
        const std::size_t point = pose.indexOf(leg.chain.point);
        chains.push_back({pose.parent(hip), hip, pose.indexOf(leg.chain.knee), pose.indexOf(leg.chain.ankle),
                          pose.parent(point), point});
    }
    return chains;
}

namespace {
void store(double (&to)[3], const Vector3& v) { to[0] = v.x, to[1] = v.y, to[2] = v.z; }
}  // namespace

// Every leg at every frame as the figure is drawn now, in the figure's own
// frame of reference (its placement and yaw taken out), and, when asked for,
// where the ankle, ball and tip of each foot stand in the captured motion.
// Each thread takes the frames of one stretch of the clip.
void FootPlanting::take(const BVHFigure& figure, const ChainPose& pose, bool rebasing, FootTracks* tracks) {
    const std::vector<ChainIndex> chains = chainIndices(pose);
    inShares(static_cast<std::size_t>(figure.numFrames), [&](std::size_t first, std::size_t last) {
        ChainPose share = pose;
        for (std::size_t k = first; k < last; ++k) {
            share.evaluate(static_cast<int>(k));
            for (std::size_t l = 0; l < legs_.size(); ++l) {
                const ChainIndex& c = chains[l];
                LegPose& p = rebasing ? legs_[l].poses[k] : *new (&legs_[l].poses[k]) LegPose{};
                // The captured motion's own placement is its root sample, unturned.
                const Vec3 root = rootSample(figure, static_cast<int>(k));
                // A save bakes the figure's yaw into the root's own rotation:
                // the parent's turn since the last take is that yaw; the hip
                // tells the shift that comes with it, less the moves that
                // brought the feet within reach, which were baked with it.
                if (rebasing) {
                    const Rotation3 baked = share.rotation(c.parent) * p.parent.transposed();
                    const double yaw = std::atan2(baked.m[0][2], baked.m[0][0]);
                    const Rotation3 turn = Rotation3::yaw(std::cos(yaw), std::sin(yaw));
                    p.bakedYaw += yaw * kDegrees;
                    p.bakedShift = turn.apply(p.bakedShift) + root + share.position(c.hip) - turn.apply(p.rootAt + p.hipAt);
                    if (k < rootMoves_.size()) p.bakedShift = p.bakedShift - rootMoves_[k];
                } else {
                    p.capturedAnkle = root + share.position(c.ankle);
                }
                p.rootAt = root;
                p.parent = share.rotation(c.parent);
                p.hip = share.rotation(c.hip);
                p.knee = share.rotation(c.knee);
                p.ankle = share.rotation(c.ankle);
                p.hipAt = share.position(c.hip);
                p.pointAt = share.position(c.point);
                for (std::size_t j = 0; j < kJoints; ++j)
                    store(p.angles[j], anglesAt(legs_[l].joints[j], static_cast<int>(k)));
                if (tracks) {
                    auto& foot = (*tracks)[l];
                    foot[0][k] = p.capturedAnkle.toVector3();
                    foot[1][k] = (root + share.position(c.ball)).toVector3();
                    foot[2][k] = (root + share.position(c.point)).toVector3();
                }
            }
        }
    });
}

// Every stance frame, and the swing frames on either side over which its
// correction blends in and out: at most half of each swing, so that the
// blends of two stances never meet.
void FootPlanting::planLeg(Leg& leg, const std::vector<ContactRun>& stances, int frames, double frameTime) {
    const int blend = blendFrames(frameTime);
    const int foot = static_cast<int>(&leg - legs_.data());
    for (std::size_t i = 0; i < stances.size(); ++i) {
        const ContactRun& stance = stances[i];
        const int before = i == 0 ? blend : std::min(blend, (stance.first - stances[i - 1].last - 1) / 2);
        const int after = i + 1 == stances.size() ? blend : std::min(blend, (stances[i + 1].first - stance.last - 1) / 2);
        const int plant = static_cast<int>(plants_.size());
        plants_.push_back({foot, stance, {}});
        for (int k = std::max(stance.first - before, 0); k <= std::min(stance.last + after, frames - 1); ++k) {
            const int outside = k < stance.first ? stance.first - k : std::max(k - stance.last, 0);
            const int reach = k < stance.first ? before : after;
            leg.steps.push_back({k, plant, outside == 0 ? 1.0 : smoothStep(1.0 - static_cast<double>(outside) / (reach + 1))});
        }
    }
}

const FootPlanting::Step& FootPlanting::middleOf(const Plant& plant) const {
    const Leg& leg = legs_[plant.foot];
    return *std::lower_bound(leg.steps.begin(), leg.steps.end(), plant.run.middle(),
                             [](const Step& s, int k) { return s.frame < k; });
}

void FootPlanting::locate(const BVHFigure& figure) {
    if (!holds(figure)) return;
    plantYaws_.clear();
    plantTurns_.clear();
    plantShifts_.clear();
    for (Plant& plant : plants_) {
        const Step& middle = middleOf(plant);
        const LegPose& pose = legs_[plant.foot].poses[static_cast<std::size_t>(middle.frame)];
        const Placement placement(figure, middle.frame);
        // captured -> the motion now (the baked move) -> its place in the re-lay
        plantYaws_.push_back(placement.yaw + pose.bakedYaw);
        plantTurns_.push_back(Rotation3::yaw(plantYaws_.back()));
        plantShifts_.push_back(placement.toWorld(pose.bakedShift - pose.rootAt));
        plant.position = placement.toWorld(pose.pointAt).toVector3();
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
    if (!corrected_ || !holds(figure)) return;
    for (const Leg& leg : legs_) {
        for (const Step& s : leg.steps)
            for (std::size_t j = 0; j < kJoints; ++j)
                setAngles(anglesAt(leg.joints[j], s.frame), leg.poses[static_cast<std::size_t>(s.frame)].angles[j]);
    }
    corrected_ = false;
}

// Every captured frame is corrected again, each starting from its captured
// angles, so there is nothing to restore first. The correction tells where a
// held ankle lies out of reach; the root then moves there and the frames it
// moved are corrected again, until every held ankle is reached.
void FootPlanting::apply(BVHFigure& figure) {
    if (!holds(figure)) return;
    locate(figure);
    rootMoves_.clear();
    std::vector<StepRun> runs;
    for (const Leg& leg : legs_) runs.push_back({&leg, 0, leg.steps.size()});
    std::vector<RootNeed> needs = correctRuns(figure, runs);
    for (int pass = 0; pass < kReachPasses && !needs.empty(); ++pass)
        needs = correctRuns(figure, stepRuns(moveRoot(figure, needs)));
    corrected_ = true;
}

// The root moves towards held ankles beyond reach, spread smoothly over the
// frames around: each frame takes the largest move within the blend's length
// around it, averaged over that length, so that the root eases in and out.
// Only the frames within twice that length of a need move. The move goes
// into the placement, which every re-lay lays anew. Returns the frames that
// moved, in order.
std::vector<FootPlanting::FrameRange> FootPlanting::moveRoot(BVHFigure& figure, const std::vector<RootNeed>& needs) {
    const int frames = figure.numFrames;
    const int around = blendFrames(figure.frameTime);
    std::vector<FrameRange> moved;
    for (const RootNeed& n : needs) {
        const FrameRange r{std::max(n.frame - 2 * around, 0), std::min(n.frame + 2 * around, frames - 1)};
        if (!moved.empty() && r.first <= moved.back().last + 1)
            moved.back().last = r.last;
        else
            moved.push_back(r);
    }
    rootMoves_.resize(static_cast<std::size_t>(frames));
    auto need = needs.begin();
    for (const FrameRange& r : moved) {
        const auto n = static_cast<std::size_t>(r.last - r.first + 1);
        std::vector<Vec3> local(n);
        for (; need != needs.end() && need->frame <= r.last; ++need)
            local[static_cast<std::size_t>(need->frame - r.first)] = need->move;
        const std::vector<Vec3> largest = largestAround(local, around);
        std::vector<Vec3> sums(n + 1);
        for (std::size_t i = 0; i < n; ++i) sums[i + 1] = sums[i] + largest[i];
        for (int k = r.first; k <= r.last; ++k) {
            // The window as the clip's ends cut it; beyond the range nothing moves.
            const int a = std::max(k - around, 0), b = std::min(k + around, frames - 1);
            const auto from = static_cast<std::size_t>(std::max(a, r.first) - r.first);
            const auto to = static_cast<std::size_t>(std::min(b, r.last) - r.first);
            const Vec3 move = (sums[to + 1] - sums[from]) * (1.0 / (b - a + 1));
            Vector3& at = figure.placementTrack[static_cast<std::size_t>(k)];
            at = (Vec3(at) + move).toVector3();
            rootMoves_[static_cast<std::size_t>(k)] = rootMoves_[static_cast<std::size_t>(k)] + move;
        }
    }
    figure.tracksChanged();
    return moved;
}

// Each leg's steps whose frames lie within the ranges.
std::vector<FootPlanting::StepRun> FootPlanting::stepRuns(const std::vector<FrameRange>& ranges) const {
    std::vector<StepRun> runs;
    for (const Leg& leg : legs_) {
        const auto byFrame = [](const Step& s, int k) { return s.frame < k; };
        for (const FrameRange& r : ranges) {
            const auto first = std::lower_bound(leg.steps.begin(), leg.steps.end(), r.first, byFrame);
            const auto last = std::lower_bound(first, leg.steps.end(), r.last + 1, byFrame);
            if (first != last)
                runs.push_back({&leg, static_cast<std::size_t>(first - leg.steps.begin()),
                                static_cast<std::size_t>(last - leg.steps.begin())});
        }
    }
    return runs;
}

// Corrects the runs' steps, a few threads sharing them out. A step's
// correction reads only the figure's placement and the capture, and writes
// only its own frame's samples of its own leg's joints, so the shares never
// meet. Returns, in frame order, where a held ankle lies beyond its leg's
// reach, with the root's move towards it by the distance missing, the
// larger move winning where both feet stand.
std::vector<FootPlanting::RootNeed> FootPlanting::correctRuns(BVHFigure& figure, const std::vector<StepRun>& runs) const {
    std::vector<std::size_t> offsets{0};
    for (const StepRun& r : runs) offsets.push_back(offsets.back() + (r.last - r.first));
    const std::size_t count = offsets.back();
    if (count == 0) return {};
    std::vector<std::vector<RootNeed>> found(shareCount(count));
    inShares(count, [&](std::size_t first, std::size_t last) {
        std::vector<RootNeed> own;
        auto run = static_cast<std::size_t>(std::upper_bound(offsets.begin(), offsets.end(), first) - offsets.begin()) - 1;
        for (std::size_t at = first; at < last; ++run) {
            const std::size_t end = std::min(last, offsets[run + 1]);
            const StepRun& r = runs[run];
            correctRange(figure, *r.leg, r.first + (at - offsets[run]), r.first + (end - offsets[run]), own);
            at = end;
        }
        std::size_t share = 0;
        while (count * share / found.size() != first) ++share;
        found[share] = std::move(own);
    });
    std::vector<RootNeed> needs;
    for (const auto& f : found) needs.insert(needs.end(), f.begin(), f.end());
    std::sort(needs.begin(), needs.end(), [](const RootNeed& a, const RootNeed& b) {
        return a.frame < b.frame || (a.frame == b.frame && a.move.length() > b.move.length());
    });
    needs.erase(std::unique(needs.begin(), needs.end(), [](const RootNeed& a, const RootNeed& b) { return a.frame == b.frame; }),
                needs.end());
    return needs;
}

// A block of frames at a time: the sines and cosines of their turns taken
// together, and their new rotations turned into angles, so that their arc
// tangents are taken together.
void FootPlanting::correctRange(BVHFigure& figure, const Leg& leg, std::size_t first, std::size_t last,
                                std::vector<RootNeed>& needs) const {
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
            const Vec3 toHeld = localRotations(figure, leg, step, sines + 2 * b, cosines + 2 * b, locals[b]);
            const double distance = toHeld.length();
            // Each frame's own bone lengths: a leg whose joints translate may stretch.
            const Bones bones = bonesAt(leg, step.frame);
            const double length = bones.thigh.length() + bones.shin.length();
            const double reach = kReachRoom * length, missing = reach + kReachMissing * length;
            if (step.weight >= 1 && distance > missing) {
                const Rotation3 turn = Rotation3::yaw(cosines[2 * b], sines[2 * b]);
                needs.push_back({step.frame, turn.apply(toHeld * ((distance - reach) / distance))});
            }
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
    const double turn = std::remainder(plantYaws_[step.plant] - (yaw + bakedYaw), 360.0);
    return {yaw, step.weight * turn};
}

// Hip and knee turned so that the ankle reaches its blended target, its
// captured place moved as the plant moves the foot; the ankle keeps its
// captured orientation, turned by the path's yaw at the plant's middle frame
// instead of its own. The rotations of hip, knee and ankle relative to their
// parents. The sines and cosines are those of the step's turns.
Vec3 FootPlanting::localRotations(const BVHFigure& figure, const Leg& leg, const Step& step, const double* sines,
                                  const double* cosines, Rotation3 locals[kJoints]) const {
    const LegPose& f = leg.poses[static_cast<std::size_t>(step.frame)];
    // Knee and ankle placed along their bones as the chains place them.
    const Bones bones = bonesAt(leg, step.frame);
    const Vec3 kneeAt = f.hipAt + f.hip.apply(bones.thigh);
    const Vec3 ankleAt = kneeAt + f.knee.apply(bones.shin);
    const Placement here(figure, step.frame, cosines[0], sines[0]);
    const Vec3 held = here.toOwn(heldAt(f, step.plant));
    const Vec3 target = ankleAt + (held - ankleAt) * step.weight;
    const Rotation3 ankle = Rotation3::yaw(cosines[1], sines[1]) * f.ankle;
    const LegTurns turns = solveLeg({f.hipAt, kneeAt, ankleAt}, target);
    const Rotation3 hip = turns.hip * f.hip;
    const Rotation3 knee = turns.knee * turns.hip * f.knee;
    locals[0] = f.parent.transposed() * hip;
    locals[1] = hip.transposed() * knee;
    locals[2] = knee.transposed() * ankle;
    return held - f.hipAt;
}

}  // namespace kestrune
