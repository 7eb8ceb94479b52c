// The whole picture against reference screenshots, so that any change to
// what the view shows is seen. KESTRUNE_UPDATE_REFERENCE=1 rewrites them.
#include "OutputCapture.h"
#include "ScenePicture.h"
#include "SharedData.h"

namespace {
void loadThroughTheCommand(GSceneWindow& scene, const std::string& path) {
    // The lambda holds its own copy of the path, so the pointer it returns stays valid after this
    // function's argument is gone.
    scene.setFileChooser([path](const char*, const char*, const char*) { return path.c_str(); });
    // Collects what the load prints, to be shown only if no figure comes of it.
    OutputCapture quiet;
    scene.readBVHFile();
    ASSERT_TRUE(scene.figure.root) << quiet.text();
}
}  // namespace

TEST(GSceneWindowPicture, StartScene) {
    // Nothing is loaded and no frame is set, so the picture is of a newly built view.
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
        // What the switch prints is caught, and the capture ends with this block, before the
        // picture is rendered.
        scene.changeCameraMode(3);
    }
    view.setFrame(600);
    reference::expectMatches(view.render(), "cmu_131_01_strobed_box");
}
