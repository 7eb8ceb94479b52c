#pragma once

// Building joint trees by hand, as the reader would.

#include "bvh/BVHNode.h"

#include <gtest/gtest.h>

#include <memory>

// Appends a child with the given offset and, unless empty, CHANNELS line.
inline BVHNode* addChild(BVHNode& parent, Vector3 offset, const StrVec& channels) {
    parent.children.push_back(std::make_unique<BVHNode>(&parent));
    BVHNode* child = parent.children.back().get();
    child->offset = offset;
    if (!channels.empty()) {
        EXPECT_EQ(child->data.setSchema(channels), 0);
    }
    return child;
}
