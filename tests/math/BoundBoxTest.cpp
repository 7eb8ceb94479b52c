// Resetting, growing and centring a bounding box, and transforming a point by a GL matrix.
#include "math/BoundBox.h"

#include <gtest/gtest.h>

using namespace kestrune;

TEST(BoundBox, ResetExtendCentre) {
    BoundBox box;
    EXPECT_EQ(box.maxY(), 0);
    box.resetTo(Vector3(1, 2, 3));
    box.extend(0, 5, 3);
    EXPECT_EQ(box.minX(), 0);
    EXPECT_EQ(box.maxX(), 1);
    EXPECT_EQ(box.minY(), 2);
    EXPECT_EQ(box.maxY(), 5);
    EXPECT_EQ(box.minZ(), 3);
    EXPECT_EQ(box.maxZ(), 3);
    EXPECT_TRUE(box.centre().equals(Vector3(0.5, 3.5, 3)));
    box.extend(1, 5, 3);
    EXPECT_TRUE(box.topRightFront().equals(Vector3(1, 5, 3)));
    EXPECT_TRUE(box.bottomLeftBack().equals(Vector3(0, 2, 3)));
    EXPECT_TRUE(box.topLeftBack().equals(Vector3(0, 5, 3)));
    EXPECT_TRUE(box.bottomRightFront().equals(Vector3(1, 2, 3)));
}

TEST(BoundBox, TransformPoint) {
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    double x, y, z;
    transformPoint(identity, 1, 2, 3, x, y, z);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
    EXPECT_EQ(z, 3);
    double moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
    transformPoint(moved, 1, 2, 3, x, y, z);
    EXPECT_EQ(x, 11);
    EXPECT_EQ(y, 22);
    EXPECT_EQ(z, 33);
    // A quarter turn about +Y sends +X to -Z; w is never divided out.
    double turn[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 5};
    transformPoint(turn, 1, 0, 0, x, y, z);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(z, -1);
}
