#pragma once

// Joint positions as the figure draws them, read back through OpenGL feedback.

#include "GLFeedback.h"
#include "GLTestContext.h"
#include "bvh/BVHFigure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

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

// Every node's origin at one frame, in pre-order, from the bone lines the
// figure draws inside an orthographic box around `around`.
inline std::vector<Vector3> drawnPositions(const BVHFigure& f, int frame, const std::vector<Vector3>& around) {
    Vector3 low = around.front(), high = around.front();
    for (const Vector3& p : around) {
        low.set(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
        high.set(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
    Vector3 centre;
    centre.setMidpoint(low, high);
    const double half = 1.2 * std::max({high.x - low.x, high.y - low.y, high.z - low.z}) / 2.0 + 0.1;
    GLTestContext::makeCurrent();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(centre.x - half, centre.x + half, centre.y - half, centre.y + half, -centre.z - half, -centre.z + half);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    const Feedback feedback = captureFeedback([&] { EXPECT_EQ(f.drawFigure(frame, 0, true, false, false, nullptr), 0); });
    glPopMatrix();

    const std::vector<const BVHNode*> nodes = preOrder(*f.root);
    std::map<const BVHNode*, std::size_t> index;
    for (std::size_t i = 0; i < nodes.size(); ++i) index[nodes[i]] = i;
    std::vector<Vector3> positions(nodes.size());
    std::size_t line = 0;
    for (const BVHNode* node : nodes) {
        for (const auto& child : node->children) {
            if (line >= feedback.lines.size()) return {};
            if (line == 0) positions[0] = feedback.lines[0][0].p;
            positions[index[child.get()]] = feedback.lines[line++][1].p;
        }
    }
    return positions;
}
