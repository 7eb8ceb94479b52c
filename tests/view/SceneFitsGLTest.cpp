// The scene fits every clip: sizes that follow the figure's height, a floor
// under the whole path, a first view of the whole clip and cameras that keep
// the figure whole.
#include "OutputCapture.h"
#include "ReferenceJoints.h"
#include "ScenePicture.h"
#include "SharedData.h"
#include "document/SceneLayout.h"
#include "PosePositions.h"

#include <cmath>

using namespace kestrune;

namespace {
std::vector<Vector3> scaled(std::vector<Vector3> points, double factor) {
    for (Vector3& p : points) p = p.scaled(factor);
    return points;
}

// Share of pixels whose colour differs by more than a few levels.
double differingShare(const Picture& a, const Picture& b) {
    size_t differing = 0;
    for (size_t i = 0; i < a.rgb.size(); i += 3)
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(a.rgb[i + c] - b.rgb[i + c]) > 8) {
                ++differing;
                break;
            }
    return static_cast<double>(differing) / (a.width * a.height);
}

bool isFloorGreen(Rgb c) { return c.g > 40 && c.g > 2 * c.r && c.g > 2 * c.b; }

// Every shared capture and sample.
std::vector<std::string> everyClip() {
    std::vector<std::string> clips;
    for (const char* name : {"cmu_131_01", "cmu_131_02", "cmu_scaled_131_01", "figure8_walk"})
        if (const std::string path = sharedBvh(std::string(name) + ".bvh"); !path.empty()) clips.push_back(path);
    for (const char* name : {"run_straight", "turn_on_spot", "walk_curve"})
        clips.push_back(std::string(KESTRUNE_SOURCE_DIR) + "/samples/" + name + ".bvh");
    return clips;
}

struct WindowPoint {
    double x, y;
};

// A world point through the matrices the last render set up, read back from GL.
WindowPoint projected(const ScenePicture& view, const Vector3& p) {
    int x, y;
    view.project(p, x, y);
    return {static_cast<double>(x), static_cast<double>(y)};
}

bool insideView(GSceneWindow& scene, const WindowPoint& p) {
    return p.x >= 0 && p.y >= 0 && p.x < scene.w() && p.y < scene.h();
}
}  // namespace

TEST(SceneFits, TheStartSceneKeepsItsSizes) {
    const SceneLayout start;
    EXPECT_FALSE(start.holdsFigure());
    EXPECT_EQ(start.height(), 60);
    EXPECT_EQ(start.markerSize(), 5);
    EXPECT_EQ(start.lightRadius(), 5);
    EXPECT_EQ(start.shadowLightHeight(), 100);
    EXPECT_EQ(start.shadowHeight(), 0.01);
    EXPECT_EQ(start.linearAttenuation(), 0.0005);
    EXPECT_EQ(start.quadraticAttenuation(), 0.00001);
    EXPECT_EQ(start.nearestZoom(), 2);
    EXPECT_EQ(start.farPlane(190), 680);
    const FloorTiles& floor = start.floor();
    EXPECT_EQ(floor.startX, -150);
    EXPECT_EQ(floor.startZ, -150);
    EXPECT_EQ(floor.tile, 30);
    EXPECT_EQ(floor.columns, 10);
    EXPECT_EQ(floor.rows, 10);
    const Vector3 light = start.lightStart();
    EXPECT_EQ(light.x, -40);
    EXPECT_EQ(light.y, 40);
    EXPECT_EQ(light.z, 0);
}

TEST(SceneFits, EverySizeIsAShareOfTheFigureHeight) {
    for (double h : {1.42, 25.3, 142.0, 170.0, 1700.0}) {
        const SceneLayout layout(h, {0, 0.5 * h, 0}, {0, 0.5 * h, 0}, {-0.3 * h, 0, -0.2 * h},
                                 {0.3 * h, h, 0.2 * h});
        EXPECT_NEAR(layout.jointRadius() / h, 0.02, 1e-12) << h;
        EXPECT_NEAR(layout.lightRadius() / h, 1.0 / 12, 1e-12) << h;
        EXPECT_NEAR(layout.markerSize() / h, 1.0 / 12, 1e-12) << h;
        EXPECT_NEAR(layout.floor().tile / h, 0.2, 1e-12) << h;
        EXPECT_NEAR(layout.nearestZoom() / h, 1.0 / 30, 1e-12) << h;
        EXPECT_NEAR(layout.shadowLightHeight() / h, 100.0 / 60, 1e-12) << h;
        EXPECT_NEAR(layout.linearAttenuation() * h, 0.0005 * 60, 1e-12) << h;
        const Vector3 light = layout.lightStart();
        EXPECT_NEAR(light.x / h, -40.0 / 60, 1e-12) << h;
        EXPECT_NEAR(light.y / h, 40.0 / 60, 1e-12) << h;
    }
}

// Whole tiles, at least 10 a side, centred under the path, at least one
// figure height beyond it; long paths get larger tiles, never more than the
// cap.
TEST(SceneFits, TheFloorLiesUnderTheWholePathInWholeTiles) {
    const double h = 170;
    const struct {
        Vector3 low, high;
    } paths[] = {
        {{0, 90, 0}, {0, 90, 0}},
        {{-40, 90, 10}, {30, 95, 50}},
        {{100, 90, -600}, {4000, 100, 300}},
        {{-1e6, 90, -20}, {1e6, 90, 20}},
    };
    for (const auto& path : paths) {
        const SceneLayout layout(h, path.low, path.high, path.low, path.high);
        const FloorTiles& floor = layout.floor();
        const double endX = floor.startX + floor.columns * floor.tile;
        const double endZ = floor.startZ + floor.rows * floor.tile;
        EXPECT_GE(floor.columns, 10);
        EXPECT_GE(floor.rows, 10);
        EXPECT_LE(floor.columns, SceneLayout::kMaxTilesPerSide);
        EXPECT_LE(floor.rows, SceneLayout::kMaxTilesPerSide);
        const double factor = floor.tile / (0.2 * h);
        EXPECT_NEAR(factor, std::round(factor), 1e-9) << "the tile grows by whole factors";
        EXPECT_LE(floor.startX, path.low.x - h);
        EXPECT_LE(floor.startZ, path.low.z - h);
        EXPECT_GE(endX, path.high.x + h);
        EXPECT_GE(endZ, path.high.z + h);
        EXPECT_NEAR(floor.startX + endX, path.low.x + path.high.x, 1e-6 * std::abs(endX - floor.startX));
        EXPECT_NEAR(floor.startZ + endZ, path.low.z + path.high.z, 1e-6 * std::abs(endZ - floor.startZ));
    }
}

// A clip and its copies in other units draw the same picture.
TEST(SceneFits, AClipInAnyUnitDrawsTheSamePicture) {
    const auto dir = makeTempDir("units");
    const std::vector<Vector3> walk = {{0, 0, 0}, {20, 0, 10}, {40, 0, 30}, {60, 5, 60}};
    const Vector3 bone = {0, 85, 0};
    ScenePicture original;
    loadThroughTheCommand(original.scene(), writeStickClip(dir, walk, bone));
    int copy = 0;
    for (double factor : {0.01, 2.54, 7.0}) {
        const std::filesystem::path copyDir = dir / std::to_string(++copy);
        std::filesystem::create_directories(copyDir);
        ScenePicture scaledView;
        loadThroughTheCommand(scaledView.scene(), writeStickClip(copyDir, scaled(walk, factor), bone.scaled(factor)));
        for (int mode : {1, 5, 3}) {
            {
                OutputCapture quiet;
                original.scene().changeCameraMode(mode);
                scaledView.scene().changeCameraMode(mode);
            }
            for (double frame : {0.0, 2.0}) {
                original.setFrame(frame);
                scaledView.setFrame(frame);
                const Picture expected = original.render();
                const Picture picture = scaledView.render();
                // Single-precision rounding moves a few edge pixels, nothing more.
                EXPECT_LT(differingShare(expected, picture), 0.005)
                    << "scaled by " << factor << ", mode " << mode << ", frame " << frame;
            }
        }
    }
    std::filesystem::remove_all(dir);
}

// The joint spheres stay small against the figure in any unit: the chest's
// sphere covers a few pixels, not the figure.
TEST(SceneFits, JointSpheresAreSmallAgainstTheFigure) {
    REQUIRE_SHARED_BVH(cmu_scaled_131_01);
    for (const std::string& path : {sharedBvh("cmu_131_01.bvh"), cmu_scaled_131_01Path}) {
        ScenePicture view;
        loadThroughTheCommand(view.scene(), path);
        const BVHFigure& figure = view.scene().document().figure();
        EXPECT_NEAR(figure.jointRadius / view.scene().document().sceneSize(), 0.02, 1e-12) << path;
    }
}

// walk_curve walks far from where it starts: the floor is under every frame.
TEST(SceneFits, TheFloorIsUnderTheFigureAtEveryFrame) {
    ScenePicture view;
    GSceneWindow& scene = view.scene();
    loadThroughTheCommand(scene, std::string(KESTRUNE_SOURCE_DIR) + "/samples/walk_curve.bvh");
    const BVHFigure& figure = scene.document().figure();
    const FloorTiles& floor = scene.document().layout().floor();
    const double h = scene.document().sceneSize();
    for (const Vector3& p : figure.root->data.positions) {
        EXPECT_GE(p.x - floor.startX, h * 0.999);
        EXPECT_GE(p.z - floor.startZ, h * 0.999);
        EXPECT_GE(floor.startX + floor.columns * floor.tile - p.x, h * 0.999);
        EXPECT_GE(floor.startZ + floor.rows * floor.tile - p.z, h * 0.999);
    }
    // On screen: the floor shows around the last frame's feet (the shadow
    // may cover one side).
    const int last = figure.numFrames - 1;
    view.setFrame(last);
    const Picture picture = view.render();
    const Vector3 root = figure.root->data.positions[static_cast<size_t>(last)];
    int green = 0, shown = 0;
    for (const Vector3& side : {Vector3(0.9 * h, 0, 0), Vector3(-0.9 * h, 0, 0), Vector3(0, 0, 0.9 * h),
                                Vector3(0, 0, -0.9 * h)}) {
        int x, y;
        view.project(Vector3(root.x + side.x, 0, root.z + side.z), x, y);
        if (!picture.contains(x, y)) continue;
        ++shown;
        green += isFloorGreen(picture.at(x, y));
    }
    EXPECT_GE(shown, 2);
    EXPECT_GE(green, shown - 1) << "around the last frame";
}

// The first view looks at the clip from the side of its path: every control
// point shows inside the view, apart from every other. Where the figure
// stands still (the end of cmu_131_01, turn_on_spot) the points are sampled
// within a few hundredths of its height of each other, and no view shows
// them apart: pairs nearer than a quarter of the height are not counted.
TEST(SceneFits, TheFirstViewShowsEveryControlPointApart) {
    for (const std::string& path : everyClip()) {
        ScenePicture view;
        GSceneWindow& scene = view.scene();
        loadThroughTheCommand(scene, path);
        view.render();
        std::vector<WindowPoint> points;
        const PathEdit& edit = scene.document().pathEdit();
        for (int i = 0; i < edit.numPoints(); ++i)
            points.push_back(projected(view, edit.point(i).getPosition()));
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_TRUE(insideView(scene, points[i])) << path << " point " << i;
            for (size_t j = i + 1; j < points.size(); ++j) {
                const double apart = edit.point(i).getPosition().minus(edit.point(j).getPosition()).length();
                if (apart < scene.document().sceneSize() / 4) continue;
                EXPECT_GE(std::hypot(points[i].x - points[j].x, points[i].y - points[j].y), 12)
                    << path << " points " << i << " and " << j;
            }
        }
        // The view turns about the centre of what it frames.
        const Vector3 centre = scene.document().layout().centre();
        const GCamera& camera = scene.freeCamera();
        EXPECT_NEAR(camera.pivot().minus(centre).length(), 0, 1e-9) << path;
    }
}

// From any side, the pivot stays in the middle of the view and the path's
// far ends stay inside it.
TEST(SceneFits, OrbitingTheFirstViewKeepsThePathInView) {
    ScenePicture view;
    GSceneWindow& scene = view.scene();
    loadThroughTheCommand(scene, std::string(KESTRUNE_SOURCE_DIR) + "/samples/walk_curve.bvh");
    const SceneLayout& layout = scene.document().layout();
    for (double elevation : {30.0, 89.0}) {
        scene.freeCamera().setElevation(elevation);
        view.render();
        const WindowPoint middle = projected(view, layout.centre());
        EXPECT_NEAR(middle.x, scene.w() / 2.0, 1);
        EXPECT_NEAR(middle.y, scene.h() / 2.0, 1);
        const PathEdit& edit = scene.document().pathEdit();
        for (int i = 0; i < edit.numPoints(); ++i)
            EXPECT_TRUE(insideView(scene, projected(view, edit.point(i).getPosition())))
                << "point " << i << " at elevation " << elevation;
    }
}

// Every joint, as an independent loader places it, inside the view of the
// follow and rotation cameras at the reference frames.
TEST(SceneFits, FollowAndRotationCamerasKeepTheWholeFigure) {
    REQUIRE_SHARED_BVH(figure8_walk);
    for (const char* name : {"cmu_131_01", "cmu_scaled_131_01", "figure8_walk"}) {
        ScenePicture view;
        GSceneWindow& scene = view.scene();
        loadThroughTheCommand(scene, sharedBvh(std::string(name) + ".bvh"));
        const auto reference = readReferenceJoints(sharedBvh(std::string(name) + ".joints.csv"));
        for (int mode = 2; mode <= 7; ++mode) {
            {
                OutputCapture quiet;
                scene.changeCameraMode(mode);
            }
            for (const auto& [frame, joints] : reference) {
                view.setFrame(frame);
                view.render();
                for (const ReferenceJoint& joint : joints)
                    EXPECT_TRUE(insideView(scene, projected(view, joint.position)))
                        << name << " mode " << mode << " frame " << frame << " " << joint.name;
            }
        }
    }
}

// The samples at every tenth frame, with the joints where the pose puts them
// (walk_curve's frame 120 lost its head and feet before).
TEST(SceneFits, RotationCamerasKeepTheWholeFigureOfTheSamples) {
    for (const char* name : {"run_straight", "turn_on_spot", "walk_curve"}) {
        ScenePicture view;
        GSceneWindow& scene = view.scene();
        loadThroughTheCommand(scene, std::string(KESTRUNE_SOURCE_DIR) + "/samples/" + name + ".bvh");
        const BVHFigure& figure = scene.document().figure();
        for (int mode : {2, 4, 5, 7}) {
            {
                OutputCapture quiet;
                scene.changeCameraMode(mode);
            }
            for (int frame = 0; frame < figure.numFrames; frame += 10) {
                view.setFrame(frame);
                view.render();
                const std::vector<Vector3> joints = posePositions(figure, frame);
                for (size_t i = 0; i < joints.size(); ++i)
                    EXPECT_TRUE(insideView(scene, projected(view, joints[i])))
                        << name << " mode " << mode << " frame " << frame << " joint " << i;
            }
        }
    }
}

// The "Curve" cameras look at the edited curve's point of the frame, not at
// the root swaying about it.
TEST(SceneFits, CurveCamerasFollowThePathCurveWithoutTheSway) {
    ScenePicture view;
    GSceneWindow& scene = view.scene();
    loadThroughTheCommand(scene, std::string(KESTRUNE_SOURCE_DIR) + "/samples/walk_curve.bvh");
    const BVHFigure& figure = scene.document().figure();
    double largestSway = 0;
    for (int frame = 0; frame < figure.numFrames; frame += 7) {
        view.setFrame(frame);
        const Vector3 curve = figure.placementTrack[static_cast<size_t>(frame)].plus(figure.root->offset);
        const Vector3 root = figure.getRootPosition(frame).plus(figure.root->offset);
        largestSway = std::max(largestSway, curve.minus(root).length());
        for (const auto& [mode, expected] : {std::pair{4, curve}, {7, curve}, {2, root}, {5, root}}) {
            {
                OutputCapture quiet;
                scene.changeCameraMode(mode);
            }
            view.render();
            const double* centre = scene.currentCamera().centre();
            EXPECT_NEAR(Vector3(centre[0], centre[1], centre[2]).minus(expected).length(), 0, 1e-9)
                << "mode " << mode << " frame " << frame;
        }
    }
    EXPECT_GT(largestSway, 0.01 * scene.document().sceneSize()) << "the root sways about the curve";
}

TEST(SceneFits, EveryLoadFitsTheCamerasToTheClip) {
    const auto dir = makeTempDir("fit");
    ScenePicture view;
    GSceneWindow& scene = view.scene();
    {
        OutputCapture quiet;
        scene.changeCameraMode(3);
    }
    scene.freeCamera().setAzimuth(120);
    scene.freeCamera().zoom(100);
    loadThroughTheCommand(scene, writeStickClip(dir, {{0, 0, 0}, {10, 0, 0}}, {0, 0.85, 0}));
    EXPECT_EQ(scene.options().cameraMode, 3);
    const double s = scene.document().sceneSize();
    EXPECT_NEAR(s, 1.7, 1e-6);
    // The path runs along x: the camera looks across it, from +z.
    EXPECT_EQ(scene.freeCamera().azimuth(), 0);
    EXPECT_EQ(scene.freeCamera().elevation(), 30);
    // Zooming in stops at the nearest radius, a share of the figure.
    scene.freeCamera().zoom(-100);
    EXPECT_DOUBLE_EQ(scene.freeCamera().radius(), s / 30);
    std::filesystem::remove_all(dir);
}
