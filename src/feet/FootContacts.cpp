// Finding legs and feet in the rest pose, and the stances of a foot.
#include "feet/FootContacts.h"

#include "motion/BVHFigure.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace kestrune {

namespace {
struct RestNode {
    const BVHNode* node;
    Vector3 position;
};

// Every node below `top` (included) with its rest position, in pre-order:
// every rotation zero, each node where the first frame's translation puts it
// from its parent (its OFFSET, unless it translates).
std::vector<RestNode> restPose(const BVHNode& top, const Vector3& at) {
    std::vector<RestNode> nodes;
    std::vector<RestNode> pending{{&top, at}};
    while (!pending.empty()) {
        const RestNode next = pending.back();
        pending.pop_back();
        nodes.push_back(next);
        // Pushed last to first, so that the first child is popped next and the order stays
        // pre-order.
        for (auto child = next.node->children.rbegin(); child != next.node->children.rend(); ++child)
            pending.push_back({child->get(), next.position.plus((*child)->translationAt(0))});
    }
    return nodes;
}

// The lowest of the nodes that pass `keep` (an End Site wins a tie); null if none.
template <class Keep>
const BVHNode* lowest(const std::vector<RestNode>& nodes, Keep keep) {
    const RestNode* best = nullptr;
    for (const RestNode& n : nodes) {
        if (!keep(*n.node)) continue;
        // Between equally low nodes of the same kind, the first in pre-order stays.
        if (!best || n.position.y < best->position.y ||
            (n.position.y == best->position.y && n.node->isLeaf() && !best->node->isLeaf()))
            best = &n;
    }
    return best ? best->node : nullptr;
}

// Matches anywhere in the name and in any case, so "LeftToeBase" passes.
bool namedLikeAFoot(const BVHNode& node) {
    std::string name = node.name;
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name.find("foot") != std::string::npos || name.find("toe") != std::string::npos ||
           name.find("ankle") != std::string::npos;
}

// Counts rotation channels without looking at their axes.
bool hasThreeRotations(const BVHNode& node) {
    int rotations = 0;
    for (int i = 0; i < node.data.format.channelCount(); ++i)
        if (node.data.format.channels[i].type == ChannelType::ROTATE) ++rotations;
    return rotations == 3 && !node.isLeaf();
}

// Hip, knee and ankle: the ends of the two longest consecutive bones above the foot.
void findLegJoints(FootChain& foot, const BVHNode& branch) {
    std::vector<const BVHNode*> chain;
    // Stops before the branch's parent, so the chain runs from the top of the branch down to
    // foot.point.
    for (const BVHNode* n = foot.point; n && n != branch.parent; n = n->parent) chain.insert(chain.begin(), n);
    double best = 0;
    for (std::size_t i = 0; i + 2 < chain.size(); ++i) {
        // A node's translation is the bone from its parent, so these are the bones chain[i] to
        // chain[i + 1] and chain[i + 1] to chain[i + 2]. With translations of 10, 40, 42 and 15
        // along the chain, i = 0 gives 82 and i = 1 gives 57, so the hip is chain[0].
        const double length = chain[i + 1]->translationAt(0).length() + chain[i + 2]->translationAt(0).length();
        // The uppermost of equally long pairs wins, and a pair of zero length is never taken. If
        // no pair qualifies, the foot's joints stay as they were.
        if (length <= best || !hasThreeRotations(*chain[i]) || !hasThreeRotations(*chain[i + 1]) ||
            !hasThreeRotations(*chain[i + 2]))
            continue;
        best = length;
        foot.hip = chain[i];
        foot.knee = chain[i + 1];
        foot.ankle = chain[i + 2];
    }
}

// Follows single children down to the first node that branches. A figure that never branches ends
// at its leaf, which has no children, so findFeet then returns no feet.
const BVHNode* hips(const BVHNode& root) {
    const BVHNode* n = &root;
    while (n->children.size() == 1) n = n->children.front().get();
    return n;
}
}  // namespace

// Gives at most one foot for each branch below the node hips returns. A branch that reaches far
// enough down gives its lowest node whatever its name; any other gives a foot only through a
// matching name.
std::vector<FootChain> findFeet(const BVHFigure& figure) {
    if (!figure.root) return {};
    const BVHNode* top = hips(*figure.root);
    std::vector<std::vector<RestNode>> branches;
    // Heights are measured from the branching node. Starting at 0 means that deepest stays 0 when
    // nothing hangs below it, and then only names count.
    double deepest = 0;
    for (const auto& child : top->children) {
        branches.push_back(restPose(*child, child->translationAt(0)));
        for (const RestNode& n : branches.back()) deepest = std::min(deepest, n.position.y);
    }
    std::vector<FootChain> feet;
    for (std::size_t b = 0; b < branches.size(); ++b) {
        const auto& nodes = branches[b];
        // With deepest at -90, a branch needs a node at -45 or lower; an arm that hangs to -30 is
        // left to the name test.
        const bool reachesDown = deepest < 0 && std::any_of(nodes.begin(), nodes.end(), [&](const RestNode& n) {
                                     return n.position.y <= deepest / 2;
                                 });
        FootChain foot;
        foot.point = reachesDown ? lowest(nodes, [](const BVHNode&) { return true; }) : lowest(nodes, namedLikeAFoot);
        if (!foot.point) continue;
        // branches was filled in the order of top->children, so b names the same branch in both.
        // The foot is kept even when no leg joints are found.
        findLegJoints(foot, *top->children[b]);
        feet.push_back(foot);
    }
    return feet;
}

double restHeight(const BVHFigure& figure) {
    if (!figure.root) return 0;
    double top = 0, bottom = 0;
    // The root is put at the starting point without its own translation, which would not change
    // the height anyway.
    for (const RestNode& n : restPose(*figure.root, Vector3())) {
        top = std::max(top, n.position.y);
        bottom = std::min(bottom, n.position.y);
    }
    return top - bottom;
}

namespace {
// Per frame, whether the joint is low and slow.
void markDown(const std::vector<Vector3>& track, double dt, double figureHeight, std::vector<bool>& down) {
    const int frames = static_cast<int>(track.size());
    // The floor is this track's own lowest height, so each joint is compared with itself. The
    // track must not be empty.
    double floor = track[0].y;
    for (const Vector3& p : track) floor = std::min(floor, p.y);
    for (int k = 0; k < frames; ++k) {
        // Speed is taken across both neighbours, and across one at the ends: with dt 0.01 a middle
        // frame divides by 0.02, the first by 0.01. Two frames or more keep b above a, so the
        // divisor is not zero.
        const int a = std::max(k - 1, 0), b = std::min(k + 1, frames - 1);
        const double speed = track[b].minus(track[a]).length() / ((b - a) * dt);
        // Both limits scale with the figure's height, so the figure's units do not matter. Frames
        // are only ever set to true, so one joint that is low and slow is enough to mark the foot
        // down.
        if (track[k].y - floor <= kStanceHeight * figureHeight && speed <= kStanceSpeed * figureHeight)
            down[static_cast<std::size_t>(k)] = true;
    }
}
}  // namespace

std::vector<ContactRun> findStances(const std::vector<std::vector<Vector3>>& joints, double frameTime,
                                    double figureHeight) {
    // The negated test also refuses a NaN height. markDown relies on the two-frame minimum.
    if (joints.empty() || joints.front().size() < 2 || !(figureHeight > 0)) return {};
    const double dt = frameTime > 0 && std::isfinite(frameTime) ? frameTime : 1.0 / 30;
    const int frames = static_cast<int>(joints.front().size());
    std::vector<bool> down(static_cast<std::size_t>(frames), false);
    for (const auto& track : joints)
        if (static_cast<int>(track.size()) == frames) markDown(track, dt, figureHeight, down);
    const int gap = static_cast<int>(std::lround(kStanceGapSeconds / dt));
    std::vector<ContactRun> stances;
    for (int k = 0; k < frames; ++k) {
        if (!down[static_cast<std::size_t>(k)]) continue;
        // Bridges short breaks in contact. With gap 3, a stance ending at frame 10 is extended by
        // frame 14, as the 3 frames between fit, while frame 15 would start a new one. The runs
        // come out in order and do not overlap.
        if (!stances.empty() && k - stances.back().last - 1 <= gap)
            stances.back().last = k;
        else
            stances.push_back({k, k});
    }
    return stances;
}

}  // namespace kestrune
