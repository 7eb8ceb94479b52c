// The scene view's cameras: the start view, projection, field of view and each mode's target.
#include "OutputCapture.h"
#include "ScenePicture.h"
#include "SharedData.h"

#include <cmath>

using namespace kestrune;

namespace {
// Checks where the scene view's cameras stand and what they look at, against eyes and centres
// worked out by hand. A test may load a small stick clip through the fixture, then picks a mode or
// a frame and calls setupView() before it reads the camera, the viewport or the OpenGL matrices.
// Some eyes are also read back from the modelview matrix, which ties the camera object to what
// OpenGL is really given. The fixture holds the view and a temporary directory for the clips, so
// each test starts from a fresh scene.
void expectEye(const GCamera& camera, double x, double y, double z, double tolerance = 0.01) {
    EXPECT_NEAR(camera.eyeX(), x, tolerance);
    EXPECT_NEAR(camera.eyeY(), y, tolerance);
    EXPECT_NEAR(camera.eyeZ(), z, tolerance);
}

void expectCentre(GCamera& camera, double x, double y, double z) {
    EXPECT_NEAR(camera.centre()[0], x, 1e-9);
    EXPECT_NEAR(camera.centre()[1], y, 1e-9);
    EXPECT_NEAR(camera.centre()[2], z, 1e-9);
}

class SceneCameraTest : public ::testing::Test {
protected:
    // Reads the clip straight into the document's figure. A failed ASSERT leaves only this helper,
    // so the calling test still runs on.
    void load(const std::vector<Vector3>& placements) {
        OutputCapture quiet;
        ASSERT_EQ(scene().document().figure().readFile(writeStickClip(dir, placements)), 0);
    }
    GSceneWindow& scene() { return view.scene(); }
    void setupView() {
        // The matrices are set and later read back in the current OpenGL context, so the view's
        // own must be current first.
        scene().make_current();
        scene().setupView(true);
    }
    // The eye in world coordinates, read back from the modelview matrix.
    Vector3 eyeOfModelview() {
        // OpenGL stores matrices by column: m[12] to m[14] hold the translation t, and m[0] to
        // m[2] the first column of R, which is the first row of R^T. With no rotation and t = (0,
        // 0, -5) the eye comes out at (0, 0, 5).
        double m[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, m);
        // eye = -R^T t for the rigid view transform
        return {-(m[0] * m[12] + m[1] * m[13] + m[2] * m[14]),
                -(m[4] * m[12] + m[5] * m[13] + m[6] * m[14]),
                -(m[8] * m[12] + m[9] * m[13] + m[10] * m[14])};
    }

    ScenePicture view;
    std::filesystem::path dir = makeTempDir("camera");
};
}  // namespace

TEST_F(SceneCameraTest, StartsWithTheFreeCameraAboveTheScene) {
    GCamera& camera = scene().freeCamera();
    EXPECT_EQ(scene().options().cameraMode, 1);
    EXPECT_EQ(&scene().currentCamera(), &camera);
    EXPECT_EQ(camera.radius(), 190);
    EXPECT_EQ(camera.elevation(), 30);
    EXPECT_NEAR(camera.azimuth(), 0.982793723247329, 1e-12);
    expectCentre(camera, 0, 30, 0);
    // The eye is measured from the origin, not from the centre: 190 sin 30 = 95 high and 190 cos
    // 30 = 164.5 out, which the small azimuth turns to x = 2.82. The centre's height of 30 is not
    // added.
    expectEye(camera, 2.82, 95, 164.5, 0.05);

    setupView();
    const Vector3 eye = eyeOfModelview();
    EXPECT_NEAR(eye.x, camera.eyeX(), 1e-3);
    EXPECT_NEAR(eye.y, camera.eyeY(), 1e-3);
    EXPECT_NEAR(eye.z, camera.eyeZ(), 1e-3);

    EXPECT_EQ(scene().rotationCamera().radius(), 180);
    EXPECT_EQ(scene().rotationCamera().elevation(), 30);
    expectCentre(scene().rotationCamera(), 0, 30, 0);
}

TEST_F(SceneCameraTest, ProjectionFitsTheWindowAndTheSceneSize) {
    setupView();
    double p[16];
    glGetDoublev(GL_PROJECTION_MATRIX, p);
    // Half of a 45 degree vertical field of view gives f = 2.414. The entries checked below are
    // those of a standard perspective matrix, so p[10] is 690 / -670 = -1.030 and p[14] is 13600 /
    // -670 = -20.30.
    const double f = 1 / std::tan(22.5 * M_PI / 180), near = 10, far = 680;
    EXPECT_NEAR(p[5], f, 1e-6);
    EXPECT_NEAR(p[0], f / (855.0 / 715.0), 1e-6);
    EXPECT_NEAR(p[10], (far + near) / (near - far), 1e-6);
    EXPECT_NEAR(p[14], 2 * far * near / (near - far), 1e-5);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 855);
    EXPECT_EQ(viewport[3], 715);
}

TEST_F(SceneCameraTest, EveryCameraUsesTheFieldOfView) {
    load({{0, 0, 0}, {10, 0, 0}});
    for (double degrees : {10.0, 90.0, 170.0}) {
        scene().setFieldOfView(degrees);
        for (int mode : {1, 2, 6}) {
            scene().setMode(mode);
            setupView();
            double p[16];
            glGetDoublev(GL_PROJECTION_MATRIX, p);
            // p[5] depends on the vertical angle alone: 10 degrees gives 11.43, 90 gives 1 and 170
            // gives 0.087.
            EXPECT_NEAR(p[5], 1 / std::tan(degrees / 2 * M_PI / 180), 1e-6)
                << degrees << " degrees in mode " << mode;
        }
    }
}

TEST_F(SceneCameraTest, FollowModesLookAtTheRootFromTheSceneDiagonal) {
    load({{10, 20, 30}, {-5, 0, 7}});
    for (int mode : {2, 4}) {
        scene().setMode(mode);
        view.setFrame(0);
        setupView();
        expectCentre(scene().followCamera(), 10, 20, 30);
        // The eye keeps 60 from the root along each axis: (10, 20, 30) becomes (70, 80, 90), and
        // frame 1's root (-5, 0, 7) gives (55, 60, 67).
        expectEye(scene().followCamera(), 70, 80, 90, 1e-9);
        view.setFrame(1.7);  // truncated to frame 1
        setupView();
        expectCentre(scene().followCamera(), -5, 0, 7);
        const Vector3 eye = eyeOfModelview();
        EXPECT_NEAR(eye.x, 55, 1e-3);
        EXPECT_NEAR(eye.y, 60, 1e-3);
        EXPECT_NEAR(eye.z, 67, 1e-3);
    }
}

TEST_F(SceneCameraTest, MidBoxModesLookAtTheCentreOfThePose) {
    load({{10, 20, 30}});  // two upright bones of 30 above the root
    for (int mode : {3, 6}) {
        scene().setMode(mode);
        setupView();
        // The pose reaches from y = 20 to 20 + 2 * 30 = 80, so its middle is at 50; x and z stay
        // the root's because the bones are upright.
        expectCentre(scene().currentCamera(), 10, 50, 30);
    }
    expectEye(scene().followCamera(), 70, 110, 90, 1e-9);
}

TEST_F(SceneCameraTest, RotationCameraTurnsOncePerClip) {
    // With 200 frames, frame 50 is a quarter of the turn, 90 degrees, and frame 150 is 270. The
    // root stands still so that only the azimuth can move the eye.
    load(std::vector<Vector3>(200, Vector3(10, 20, 30)));
    for (int mode : {5, 7}) {
        scene().setMode(mode);
        view.setFrame(50);
        setupView();
        GCamera& camera = scene().rotationCamera();
        EXPECT_EQ(&scene().currentCamera(), &camera);
        EXPECT_DOUBLE_EQ(camera.azimuth(), 90);
        // The eye circles the origin even though the centre is the root: 180 cos 30 = 155.88 out
        // along +x and 180 sin 30 = 90 high.
        expectEye(camera, 155.88, 90, 0);
        expectCentre(camera, 10, 20, 30);
        view.setFrame(150);
        setupView();
        EXPECT_DOUBLE_EQ(camera.azimuth(), 270);
        expectEye(camera, -155.88, 90, 0);
    }
}

TEST_F(SceneCameraTest, BeforeAnyClipTheMovingCamerasLookAtTheOrigin) {
    scene().setMode(5);
    setupView();
    EXPECT_EQ(scene().rotationCamera().azimuth(), 0);
    // Azimuth 0 puts the eye on the +z axis, at the same distance and height as in a loaded clip.
    expectEye(scene().rotationCamera(), 0, 90, 155.88);
    expectCentre(scene().rotationCamera(), 0, 0, 0);
    scene().setMode(2);
    setupView();
    expectEye(scene().followCamera(), 60, 60, 60, 1e-9);
    expectCentre(scene().followCamera(), 0, 0, 0);
}

TEST_F(SceneCameraTest, TargetsBeyondTheClipAreReadAtItsLastFrame) {
    load({{0, 0, 0}, {1, 2, 3}, {4, 5, 6}});
    view.setFrame(80);
    for (int mode : {2, 3, 5, 6}) {
        scene().setMode(mode);
        // A new capture for each mode, so that a message is blamed on the mode that printed it.
        OutputCapture out;
        setupView();
        EXPECT_EQ(out.text(), "") << "mode " << mode;
        // The last root is at y = 5. The box modes look at the middle of the 60 high pose, 5 + 30
        // = 35, the others at the root itself.
        const double y = (mode == 3 || mode == 6) ? 35 : 5;
        expectCentre(scene().currentCamera(), 4, y, 6);
    }
}

TEST_F(SceneCameraTest, ChoosingFreeCameraAgainRestoresIt) {
    GCamera& camera = scene().freeCamera();
    camera.setAzimuth(120);
    camera.zoom(-50);
    camera.setElevation(-10);
    {
        OutputCapture out;
        scene().changeCameraMode(3);
        EXPECT_EQ(out.text(), "Mode = 3\n");
    }
    EXPECT_EQ(camera.azimuth(), 120);  // other modes leave the free camera alone
    OutputCapture out;
    scene().changeCameraMode(0);
    // 190 - 50 = 140: mode 0 shows the free camera as it was left, without resetting it.
    EXPECT_EQ(camera.radius(), 140);
    EXPECT_EQ(&scene().currentCamera(), &camera);
    scene().changeCameraMode(1);
    scene().changeCameraMode(1);
    EXPECT_EQ(out.text(), "Mode = 0\nMode = 1\nMode = 1\n");
    // Read only after mode 1 was chosen twice, so this pins the state after the repeated choice
    // and not which of the two calls reset the camera.
    EXPECT_EQ(camera.radius(), 190);
    EXPECT_EQ(camera.elevation(), 30);
    expectEye(camera, 2.82, 95, 164.5, 0.05);
}
