// The whole picture against reference screenshots, so that any change to
// what the view shows is seen. KESTRUNE_UPDATE_REFERENCE=1 rewrites them.
#include "OutputCapture.h"
#include "ScenePicture.h"
#include "SharedData.h"

using namespace kestrune;

TEST(GSceneWindowPicture, StartScene) {
    ScenePicture view;
    reference::expectMatches(view.render(), "start_scene");
}

TEST(GSceneWindowPicture, LoadedCapture) {
    REQUIRE_SHARED_BVH(cmu_131_01);
    ScenePicture view;
    loadThroughTheCommand(view.scene(), cmu_131_01Path);
    view.setFrame(300);
    reference::expectMatches(view.render(), "cmu_131_01_frame300");
}

TEST(GSceneWindowPicture, LoadedCaptureStrobedInTheBoxCamera) {
    REQUIRE_SHARED_BVH(cmu_131_01);
    ScenePicture view;
    loadThroughTheCommand(view.scene(), cmu_131_01Path);
    GSceneWindow& scene = view.scene();
    scene.setShowBoundBox(true);
    scene.setStrobing(true);
    scene.setNumStrobes(5);
    scene.setStrobeFrameDelay(20);
    {
        OutputCapture quiet;
        scene.changeCameraMode(3);
    }
    view.setFrame(600);
    reference::expectMatches(view.render(), "cmu_131_01_strobed_box");
}

// The scene the frame-rate benchmark strobes: 15 ghosts a frame apart, their
// back faces added through the blending.
TEST(GSceneWindowPicture, LoadedCaptureWithFifteenStrobes) {
    REQUIRE_SHARED_BVH(cmu_131_01);
    ScenePicture view;
    loadThroughTheCommand(view.scene(), cmu_131_01Path);
    view.scene().setStrobing(true);
    view.scene().setNumStrobes(15);
    view.setFrame(300);
    reference::expectMatches(view.render(), "cmu_131_01_15_strobes");
}

// A capture in metres: every size follows the figure, so it draws what the
// same capture in centimetres draws.
TEST(GSceneWindowPicture, CaptureInMetresLitCloseBy) {
    REQUIRE_SHARED_BVH(cmu_scaled_131_01);
    ScenePicture view;
    loadThroughTheCommand(view.scene(), cmu_scaled_131_01Path);
    view.setFrame(600);
    reference::expectMatches(view.render(), "cmu_scaled_131_01_frame600");
}

// The comparison itself: an edge moved by one pixel differs but is not
// displaced; a changed colour or an edge moved by two pixels is.
TEST(GSceneWindowPicture, ComparisonToleratesOnlyEdgesMovedByOnePixel) {
    auto stripe = [](int edge, unsigned char level) {
        Picture p;
        p.width = 8;
        p.height = 2;
        p.rgb.assign(3 * 16, 0);
        for (int y = 0; y < 2; ++y)
            for (int x = edge; x < 8; ++x) p.rgb[3 * (y * 8 + x)] = level;
        return p;
    };
    const Picture reference = stripe(4, 200);
    struct Case {
        Picture picture;
        size_t differing, displaced;
    };
    const Case cases[] = {
        {stripe(4, 200), 0, 0},  {stripe(4, 205), 0, 0}, {stripe(3, 200), 2, 0},
        {stripe(2, 200), 4, 2}, {stripe(4, 190), 8, 8},
    };
    for (const Case& c : cases) {
        const reference::PictureDifference d = reference::compare(c.picture, reference, 6);
        EXPECT_EQ(d.differing, c.differing);
        EXPECT_EQ(d.displaced, c.displaced);
    }
}
