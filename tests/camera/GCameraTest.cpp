// The camera's default orbit, radius limits, zoom steps, azimuth wrap and elevation stops.
#include "camera/GCamera.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kestrune;

namespace {
void expectEye(const GCamera& camera, double x, double y, double z, double tolerance = 1e-9) {
    EXPECT_NEAR(camera.eyeX(), x, tolerance);
    EXPECT_NEAR(camera.eyeY(), y, tolerance);
    EXPECT_NEAR(camera.eyeZ(), z, tolerance);
}
}  // namespace

TEST(GCamera, StartsWithTheDefaultOrbit) {
    GCamera camera;
    EXPECT_EQ(camera.radius(), 8);
    EXPECT_EQ(camera.elevation(), 15);
    EXPECT_EQ(camera.azimuth(), 25);
    EXPECT_EQ(camera.centre()[0], 0);
    EXPECT_EQ(camera.centre()[1], 3);
    EXPECT_EQ(camera.centre()[2], 0);
    // cos 15 * sin 25 * 8, sin 15 * 8, cos 15 * cos 25 * 8
    expectEye(camera, 3.265743, 2.070552, 7.003409, 1e-5);
}

// Only the radius and angles place the eye: at radius 180 and elevation 30 its height is 180 * sin
// 30 = 90 and its distance from the vertical axis 180 * cos 30 = 155.88. Had the centre (10, 20,
// 30) been added, every coordinate would be off.
TEST(GCamera, EyeCirclesTheOriginNotTheCentre) {
    GCamera camera;
    camera.setCentre(10, 20, 30);
    camera.setRadius(180);
    camera.setElevation(30);
    camera.setAzimuth(90);
    expectEye(camera, 155.884573, 90, 0, 1e-5);
    camera.setAzimuth(180);
    expectEye(camera, 0, 90, -155.884573, 1e-5);
}

TEST(GCamera, SetRadiusKeepsTheEyeUntilTheNextAngleChange) {
    GCamera camera;
    const double x = camera.eyeX();
    // setRadius stores the value without moving the eye; the angle setters below compute it anew.
    camera.setRadius(100);
    EXPECT_EQ(camera.eyeX(), x);
    camera.setElevation(0);
    camera.setAzimuth(0);
    expectEye(camera, 0, 0, 100);
}

TEST(GCamera, SetEyeLeavesTheSphericalValuesAlone) {
    GCamera camera;
    // After this the eye no longer matches the radius and angles, which still hold their defaults.
    camera.setEye(1, 2, 3);
    expectEye(camera, 1, 2, 3);
    EXPECT_EQ(camera.radius(), 8);
    EXPECT_EQ(camera.azimuth(), 25);
}

TEST(GCamera, ZoomStopsAtRadiusTwo) {
    GCamera camera;
    camera.setRadius(3);
    // 3 - 5 falls below the limit and is held at 2; the result is true because the radius changed.
    EXPECT_TRUE(camera.zoom(-5));
    EXPECT_EQ(camera.radius(), 2);
    camera.setEye(7, 7, 7);
    EXPECT_FALSE(camera.zoom(-1));
    // At radius 2 a positive amount is refused as well, and a refused zoom leaves the eye where
    // setEye put it.
    EXPECT_FALSE(camera.zoom(+1));
    EXPECT_EQ(camera.radius(), 2);
    expectEye(camera, 7, 7, 7);
}

TEST(GCamera, ZoomOutStepsUpToRadiusHundred) {
    GCamera camera;
    camera.setRadius(99.9);
    // A step is 0.2, so 99.9 would pass 100 and is held there; the next call has nothing left to
    // change and returns false.
    EXPECT_TRUE(camera.zoomOut());
    EXPECT_EQ(camera.radius(), 100);
    EXPECT_FALSE(camera.zoomOut());
    EXPECT_EQ(camera.radius(), 100);
    camera.setRadius(50);
    EXPECT_TRUE(camera.zoomOut());
    EXPECT_DOUBLE_EQ(camera.radius(), 50.2);
}

TEST(GCamera, AzimuthStepsWrapAroundTheCircle) {
    GCamera camera;
    camera.setAzimuth(358);
    // A step is 4 degrees: 358 + 4 = 362 wraps to 2, and 2 - 4 = -2 wraps to 358.
    EXPECT_TRUE(camera.increaseAzimuth());
    EXPECT_DOUBLE_EQ(camera.azimuth(), 2);
    EXPECT_TRUE(camera.decreaseAzimuth());
    EXPECT_DOUBLE_EQ(camera.azimuth(), 358);
    camera.setAzimuth(2);
    EXPECT_TRUE(camera.decreaseAzimuth());
    EXPECT_DOUBLE_EQ(camera.azimuth(), 358);
}

TEST(GCamera, ElevationStepsStopAtThePoles) {
    struct Case {
        double start;
        bool up;
        bool changed;
        double end;
    };
    const Case cases[] = {{88, true, true, 90},    {90, true, false, 90},
                          {10, true, true, 14},    {-88, false, true, -90},
                          {-90, false, false, -90}, {10, false, true, 6}};
    for (const Case& c : cases) {
        GCamera camera;
        camera.setElevation(c.start);
        // Moves the eye off its orbit, so that the height check below fails unless the step
        // computed it anew.
        camera.setEye(0, 0, 0);
        const bool changed = c.up ? camera.increaseElevation() : camera.decreaseElevation();
        EXPECT_EQ(changed, c.changed) << c.start << (c.up ? " up" : " down");
        EXPECT_DOUBLE_EQ(camera.elevation(), c.end);
        // The eye is recomputed whether or not the angle moved.
        EXPECT_NEAR(camera.eyeY(), 8 * std::sin(c.end * 0.01745329251994), 1e-9);
    }
}

TEST(GCamera, AnglesAreAcceptedUnlimited) {
    GCamera camera;
    // The steps limit or wrap the angles, but the setters keep what they are given.
    camera.setElevation(135);
    camera.setAzimuth(-400);
    EXPECT_EQ(camera.elevation(), 135);
    EXPECT_EQ(camera.azimuth(), -400);
}
