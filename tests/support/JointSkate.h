// Footskate measured from joint positions alone, apart from the planting code it checks.
#pragma once

// Skate as it is measured on a saved file: the joints are the ankle, ball
// and toe tip of each leg (each End Site near the lowest one in the rest
// pose, its parent and its grandparent); a joint is in contact at a frame of
// the ORIGINAL clip while it is within 3 % of the figure's height H of its
// own lowest height there and moves slower than 0.3 H per second (its
// travel between the frames on either side); skate is its horizontal travel
// between consecutive contact frames, summed, per contact frame, in % of H.
// Positions are per frame, every node in pre-order (End Sites included), as
// an independent reader such as three.js's BVHLoader gives them.

#include "motion/BVHFigure.h"
#include "motion/FigurePose.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace kestrune {

using JointFrames = std::vector<std::vector<Vector3>>;  // per frame, every node in pre-order

struct SkateJoint {
    std::string label;
    std::size_t index;  // in pre-order
};

constexpr double kSkateContactHeight = 0.03;
constexpr double kSkateContactSpeed = 0.3;

namespace skate_detail {
struct RestNode {
    const BVHNode* node;
    Vector3 at;
    std::size_t parent;
};

inline std::vector<RestNode> restNodes(const BVHFigure& figure) {
    std::vector<RestNode> nodes;
    if (!figure.root) return nodes;
    std::vector<RestNode> pending{{figure.root.get(), Vector3(), static_cast<std::size_t>(-1)}};
    while (!pending.empty()) {
        RestNode n = pending.back();
        pending.pop_back();
        const std::size_t at = nodes.size();
        nodes.push_back(n);
        for (auto c = n.node->children.rbegin(); c != n.node->children.rend(); ++c)
            pending.push_back({c->get(), n.at.plus((*c)->offset), at});
    }
    return nodes;
}
}  // namespace skate_detail

// Top minus bottom of the rest pose.
inline double skateHeight(const BVHFigure& figure) {
    double top = 0, bottom = 0;
    for (const auto& n : skate_detail::restNodes(figure)) top = std::max(top, n.at.y), bottom = std::min(bottom, n.at.y);
    return top - bottom;
}

// Ankle, ball and tip of every leg, the tips being the End Sites within 10 %
// of H of the lowest one at rest.
inline std::vector<SkateJoint> skateJoints(const BVHFigure& figure) {
    const auto nodes = skate_detail::restNodes(figure);
    double lowest = 0;
    for (const auto& n : nodes) lowest = std::min(lowest, n.at.y);
    std::vector<SkateJoint> joints;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (!nodes[i].node->isLeaf() || nodes[i].at.y > lowest + 0.1 * skateHeight(figure)) continue;
        const std::size_t ball = nodes[i].parent;
        if (ball == static_cast<std::size_t>(-1) || nodes[ball].parent == static_cast<std::size_t>(-1)) continue;
        const std::size_t ankle = nodes[ball].parent;
        joints.push_back({nodes[ankle].node->name, ankle});
        joints.push_back({nodes[ball].node->name, ball});
        joints.push_back({nodes[ball].node->name + " tip", i});
    }
    return joints;
}

// Every node's position at every frame of a figure as read from a file.
inline JointFrames jointFrames(const BVHFigure& figure) {
    JointFrames frames;
    FigurePose pose;
    for (int k = 0; k < figure.numFrames; ++k) {
        pose.evaluate(figure, k);
        frames.emplace_back();
        for (std::size_t i = 0; i < pose.size(); ++i) frames.back().push_back(pose.position(i));
    }
    return frames;
}

// Per joint, whether it is in contact at each frame.
inline std::vector<std::vector<bool>> skateContacts(const JointFrames& original, const std::vector<SkateJoint>& joints,
                                                   double frameTime, double height) {
    std::vector<std::vector<bool>> contacts;
    const int n = static_cast<int>(original.size());
    for (const SkateJoint& j : joints) {
        double floor = 1e300;
        for (const auto& frame : original) floor = std::min(floor, frame[j.index].y);
        contacts.emplace_back(original.size(), false);
        for (int k = 0; k < n; ++k) {
            const int a = std::max(k - 1, 0), b = std::min(k + 1, n - 1);
            const Vector3 d = original[b][j.index].minus(original[a][j.index]);
            const double speed = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) / ((b - a) * frameTime);
            contacts.back()[k] = b > a && original[k][j.index].y - floor <= kSkateContactHeight * height &&
                                 speed < kSkateContactSpeed * height;
        }
    }
    return contacts;
}

// Per joint, skate in % of H (0 for a joint without contact frames).
inline std::vector<double> skatePercent(const JointFrames& frames, const std::vector<SkateJoint>& joints,
                                        const std::vector<std::vector<bool>>& contacts, double height) {
    std::vector<double> skate;
    for (std::size_t j = 0; j < joints.size(); ++j) {
        double travel = 0;
        int count = 0;
        for (std::size_t k = 0; k < frames.size() && k < contacts[j].size(); ++k) {
            if (!contacts[j][k]) continue;
            ++count;
            if (k == 0 || !contacts[j][k - 1]) continue;
            const Vector3& p = frames[k][joints[j].index];
            const Vector3& q = frames[k - 1][joints[j].index];
            travel += std::hypot(p.x - q.x, p.z - q.z);
        }
        skate.push_back(count > 0 ? 100.0 * travel / count / height : 0.0);
    }
    return skate;
}

}  // namespace kestrune
