// posePositions(): every node's position at a frame as the pose computes it, in pre-order.
#pragma once

#include "motion/BVHFigure.h"
#include "motion/FigurePose.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrune {

// Every node's position at a frame, as the pose computes it, in pre-order.
inline std::vector<Vector3> posePositions(const BVHFigure& f, int frame) {
    FigurePose pose;
    EXPECT_EQ(pose.evaluate(f, frame), 0);
    std::vector<Vector3> positions;
    for (std::size_t i = 0; i < pose.size(); ++i) positions.push_back(pose.position(i));
    return positions;
}

}  // namespace kestrune
