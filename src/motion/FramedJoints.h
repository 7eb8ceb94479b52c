// framedJoints(): a subtree's non-leaf joints in the order their values stand on a frame line.
#pragma once

#include "motion/BVHNode.h"

#include <vector>

namespace kestrune {

// The non-leaf joints of a subtree in the order their values stand on a frame
// line: depth-first pre-order. Walked without recursion. Node is BVHNode or
// const BVHNode.
template <typename Node>
std::vector<Node*> framedJoints(Node& top) {
    std::vector<Node*> joints;
    std::vector<Node*> pending{&top};
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        if (node->isLeaf()) continue;
        joints.push_back(node);
        for (auto child = node->children.rbegin(); child != node->children.rend(); ++child)
            pending.push_back(child->get());
    }
    return joints;
}

}  // namespace kestrune
