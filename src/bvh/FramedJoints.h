#pragma once

#include "bvh/BVHNode.h"

#include <vector>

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
