// Joint positions as the figure draws them, read back from its bone lines through GL feedback.
#pragma once

// Joint positions as the figure draws them: the ends of the bone lines it
// sends to OpenGL, read back through feedback mode.

#include "GLFeedback.h"
#include "GLTestContext.h"
#include "motion/BVHFigure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <vector>

namespace kestrune {

// Every node of the tree in depth-first pre-order, End Sites included.
inline std::vector<const BVHNode*> preOrder(const BVHNode& root) {
    std::vector<const BVHNode*> nodes;
    std::vector<const BVHNode*> pending{&root};
    while (!pending.empty()) {
        const BVHNode* node = pending.back();
        pending.pop_back();
        nodes.push_back(node);
        for (auto child = node->children.rbegin(); child != node->children.rend(); ++child)
            pending.push_back(child->get());
    }
    return nodes;
}

// Looks at the box [low, high] orthographically, so that nothing in it is clipped.
inline void lookAtBox(const Vector3& low, const Vector3& high) {
    Vector3 centre;
    centre.setMidpoint(low, high);
    const double half = 1.2 * std::max({high.x - low.x, high.y - low.y, high.z - low.z}) / 2.0 + 0.1;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(centre.x - half, centre.x + half, centre.y - half, centre.y + half, -centre.z - half, -centre.z + half);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Draws the bones of each frame in turn, in the current context, and returns
// every node's origin per frame, in pre-order; empty when a frame drew fewer
// bones than the tree has.
inline std::vector<std::vector<Vector3>> drawnFrames(const BVHFigure& f, const std::vector<int>& frames) {
    const Feedback feedback = captureFeedback([&] {
        for (int frame : frames) {
            glPushMatrix();
            EXPECT_EQ(f.drawFigure(frame, 0, true, false, false, nullptr), 0);
            glPopMatrix();
        }
    });
    const std::vector<const BVHNode*> nodes = preOrder(*f.root);
    std::map<const BVHNode*, std::size_t> index;
    for (std::size_t i = 0; i < nodes.size(); ++i) index[nodes[i]] = i;
    std::vector<std::vector<Vector3>> positions(frames.size(), std::vector<Vector3>(nodes.size()));
    std::size_t line = 0;
    for (std::vector<Vector3>& pose : positions) {
        for (const BVHNode* node : nodes) {
            for (const auto& child : node->children) {
                if (line >= feedback.lines.size()) return {};
                if (node == nodes.front() && child == node->children.front()) pose[0] = feedback.lines[line][0].p;
                pose[index[child.get()]] = feedback.lines[line++][1].p;
            }
        }
    }
    return positions;
}

// One frame's positions, drawn in the test context inside a box around
// `around` (rough positions of the pose), so that the read-back is as precise
// as it can be.
inline std::vector<Vector3> drawnPositions(const BVHFigure& f, int frame, const std::vector<Vector3>& around) {
    Vector3 low = around.front(), high = around.front();
    for (const Vector3& p : around) {
        low.set(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
        high.set(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
    GLTestContext::makeCurrent();
    lookAtBox(low, high);
    std::vector<std::vector<Vector3>> drawn = drawnFrames(f, {frame});
    return drawn.empty() ? std::vector<Vector3>() : drawn.front();
}

// Every frame's positions, drawn in one box that holds the whole motion: the
// root's positions widened by the longest reach of the skeleton, with the
// farthest its joints below the root translate.
inline std::vector<std::vector<Vector3>> drawnAtEveryFrame(const BVHFigure& f) {
    double reach = 0;
    std::map<const BVHNode*, double> distance{{f.root.get(), f.root->offset.length()}};
    for (const BVHNode* node : preOrder(*f.root)) {
        for (const auto& child : node->children) {
            double bone = child->offset.length();
            for (int k = 0; k < f.numFrames; ++k) bone = std::max(bone, child->translationAt(k).length());
            distance[child.get()] = distance[node] + bone;
            reach = std::max(reach, distance[child.get()]);
        }
    }
    Vector3 low = f.getRootPosition(0), high = low;
    std::vector<int> frames;
    for (int i = 0; i < f.numFrames; ++i) {
        const Vector3 p = f.getRootPosition(i);
        low.set(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
        high.set(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
        frames.push_back(i);
    }
    lookAtBox(low.minus(Vector3(reach, reach, reach)), high.plus(Vector3(reach, reach, reach)));
    return drawnFrames(f, frames);
}

}  // namespace kestrune
