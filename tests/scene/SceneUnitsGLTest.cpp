// The sizes the picture fixes in units follow the clip's units, so a clip in
// metres shows what the same clip in centimetres shows.
#include "OutputCapture.h"
#include "ScenePicture.h"
#include "SharedData.h"

#include <cmath>
#include <limits>

namespace {
// The list is taken by value, so the caller's points keep their own units and can be reused for
// both clips.
std::vector<Vector3> scaled(std::vector<Vector3> points, double factor) {
    for (Vector3& p : points) p = p.scaled(factor);
    return points;
}

// Share of pixels whose colour differs by more than a few levels.
double differingShare(const Picture& a, const Picture& b) {
    // Both pictures must have the same size: the loop runs over a's bytes, three per pixel, and
    // reads b at the same indices.
    size_t differing = 0;
    for (size_t i = 0; i < a.rgb.size(); i += 3)
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(a.rgb[i + c] - b.rgb[i + c]) > 8) {
                ++differing;
                // One channel over the limit is enough; leaving the channel loop here counts the
                // pixel once even when all three differ.
                break;
            }
    return static_cast<double>(differing) / (a.width * a.height);
}
}  // namespace

TEST(SceneUnits, ScaleIsOneForCentimetreFiguresAndAPowerOfTenOtherwise) {
    const double inf = std::numeric_limits<double>::infinity();
    // The scale brings height / scale into the range from 24 up to but not including 240: 24 and
    // 239 stay at 1, 240 becomes 24 with scale 10, and 1.7 becomes 170 with 0.01. Zero, negative,
    // infinite and NaN heights have no usable power of ten and fall back to 1.
    const struct {
        double height, scale;
    } cases[] = {{170, 1},    {25.3, 1},  {60, 1},     {239, 1},   {24, 1},
                 {240, 10},   {1700, 10}, {1.7, 0.01}, {1.45, 0.01}, {15, 0.1},
                 {0.017, 1e-4}, {0, 1},   {-3, 1},     {inf, 1},   {std::nan(""), 1}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(GSceneWindow::unitScaleFor(c.height), c.scale) << c.height;
}

TEST(SceneUnits, AClipInMetresDrawsThePictureOfTheClipInCentimetres) {
    const auto dir = makeTempDir("units");
    const std::vector<Vector3> walk = {{0, 0, 0}, {20, 0, 10}, {40, 0, 30}, {60, 5, 60}};
    ScenePicture centimetres, metres;
    loadThroughTheCommand(centimetres.scene(), writeStickClip(dir / "", walk, {0, 85, 0}));
    const std::filesystem::path metreDir = dir / "m";
    std::filesystem::create_directories(metreDir);
    // Both the root path and the offset shrink by 0.01, so the two clips differ in units alone.
    loadThroughTheCommand(metres.scene(),
                          writeStickClip(metreDir, scaled(walk, 0.01), {0, 0.85, 0}));
    EXPECT_EQ(centimetres.scene().unitScale, 1);
    EXPECT_DOUBLE_EQ(metres.scene().unitScale, 0.01);
    // The light is the first control point, and its x of -40 becomes -40 * 0.01 = -0.4.
    EXPECT_NEAR(metres.scene().controlPoints.front().getX(), -0.4, 1e-12) << "the light";

    // The frame also indexes walk below, so it must be a whole number under 4; frame 2 puts the
    // chest at (0.4, 0.85, 0.3).
    for (double frame : {0.0, 2.0}) {
        centimetres.setFrame(frame);
        metres.setFrame(frame);
        const Picture expected = centimetres.render();
        const Picture picture = metres.render();
        // Single-precision rounding moves a few edge pixels, nothing more.
        EXPECT_LT(differingShare(expected, picture), 0.005) << "frame " << frame;
        // Joint spheres stay small against the figure: the chest's sphere
        // covers a few pixels, not the figure.
        const Vector3 chest = walk[size_t(frame)].scaled(0.01).plus(Vector3(0, 0.85, 0));
        int x, y;
        metres.project(chest, x, y);
        int red = 0;
        // The window is 81 by 81 pixels, 6561 in all, so the limit of 400 allows about 6 % of it
        // to be red.
        for (int dy = -40; dy <= 40; ++dy)
            for (int dx = -40; dx <= 40; ++dx) {
                if (!picture.contains(x + dx, y + dy)) continue;
                const Rgb c = picture.at(x + dx, y + dy);
                // The condition adds 0 or 1. Red must be at least moderately bright and more than
                // double both other channels, so greys and white don't count: (100, 30, 30) does,
                // (100, 60, 30) doesn't.
                red += c.r > 40 && c.r > 2 * c.g && c.r > 2 * c.b;
            }
        EXPECT_LT(red, 400) << "frame " << frame;
    }
    std::filesystem::remove_all(dir);
}

TEST(SceneUnits, EveryLoadFitsTheFreeCameraToTheClip) {
    const auto dir = makeTempDir("fit");
    ScenePicture view;
    GSceneWindow& scene = view.scene();
    {
        // The capture lives only in this block, so it swallows the output of the mode change and
        // nothing after it.
        OutputCapture quiet;
        scene.changeCameraMode(3);
    }
    // Moves the camera off its defaults first, so the checks below pass only if the load itself
    // sets the view again.
    scene.freeCamera.setAzimuth(120);
    scene.freeCamera.zoom(100);
    loadThroughTheCommand(scene, writeStickClip(dir, {{0, 0, 0}, {10, 0, 0}}, {0, 0.85, 0}));
    EXPECT_EQ(scene.cameraMode, 3);
    const double s = scene.sceneSize;
    EXPECT_NEAR(s, 1.7, 1e-6);
    // With s = 1.7 the radius is 3 * 1.7 + 0.1 = 5.2, whatever the zoom before the load.
    EXPECT_DOUBLE_EQ(scene.freeCamera.radius(), 3 * s + 0.1);
    EXPECT_NEAR(scene.freeCamera.azimuth(), 0.982793723247329, 1e-12);
    EXPECT_EQ(scene.freeCamera.elevation(), 30);
    EXPECT_DOUBLE_EQ(scene.freeCamera.centre()[1], s / 2);
    EXPECT_DOUBLE_EQ(scene.rotationCamera.radius(), 1.8);
    // Zooming in stops at the scaled nearest radius.
    scene.freeCamera.zoom(-100);
    EXPECT_DOUBLE_EQ(scene.freeCamera.radius(), 0.02);
    std::filesystem::remove_all(dir);
}
