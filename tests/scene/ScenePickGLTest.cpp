/*
 * Drives the scene view with made-up mouse events and checks which control point is picked, how a
 * drag moves it, when the figure follows, and how right and middle drags turn or zoom the free
 * camera. A press projects a point to its pixel and keeps that pixel in the fixture, so the drags
 * and releases after it are written as offsets from there. The orbit tests build on the same
 * fixture but send whole drags from a fixed pixel, then read the cameras back.
 */
#include "SceneCommandFixture.h"

namespace {

class ScenePickTest : public SceneCommandTest {
protected:
    void SetUp() override {
        SceneCommandTest::SetUp();
        drawNow();
    }
    // Gives the point in the view's own list, so moving it moves it in the scene. An unknown name
    // throws, which fails the test, as there is no reference to return.
    ControlPoint& point(int name) {
        for (ControlPoint& p : view->controlPoints)
            if (p.getName() == name) return p;
        throw std::runtime_error("no point named " + std::to_string(name));
    }
    // Leaves the pressed pixel in x and y for the events that follow. The position is projected
    // anew at each press, so a point that has moved is still hit.
    void pressOn(const ControlPoint& p, int state = 0) {
        screenOf(p.getPosition(), x, y);
        send(FL_PUSH, x, y, FL_LEFT_MOUSE, state);
    }
    // The light is in the same list as the other points, so it counts too.
    int selectedCount() const {
        int n = 0;
        for (const ControlPoint& p : view->controlPoints) n += p.isSelected();
        return n;
    }
    int x = 0, y = 0;
};

TEST_F(ScenePickTest, APressOnTheLightPicksAndADragMovesIt) {
    pressOn(light());
    EXPECT_EQ(view->pickedName, 1);
    EXPECT_TRUE(light().isSelected());
    EXPECT_EQ(selectedCount(), 1);
    EXPECT_TRUE(view->pointPressed);

    send(FL_DRAG, x + 30, y + 20);
    send(FL_RELEASE, x + 30, y + 20);
    EXPECT_EQ(light().getY(), 40);
    // The light starts at x = -40, z = 0, so this sum is 0 if it has not moved; its height of 40
    // is kept by a plain drag.
    EXPECT_GT(std::abs(light().getX() + 40) + std::abs(light().getZ()), 1);
    EXPECT_TRUE(light().isSelected()) << "the dragged point stays selected";
    EXPECT_FALSE(view->pointPressed);
    drawNow();
}

TEST_F(ScenePickTest, OfTwoOverlappingPointsTheLaterInTheListIsPicked) {
    const Vector3 eye(view->freeCamera.eyeX(), view->freeCamera.eyeY(), view->freeCamera.eyeZ());
    const Vector3 p(4, 1, 4);
    // On the ray from the eye through p, 0.3 of the distance further out, so both points fall on
    // the same pixel: with p 10 away, this one is 13 away.
    const Vector3 behind = p.plus(p.minus(eye).scaled(0.3));
    // The two points swap places between the rounds. Point 3 has to win both times, which shows
    // that the order in the list decides and not the depth.
    for (bool laterBehind : {true, false}) {
        point(2).setPosition(laterBehind ? p.x : behind.x, laterBehind ? p.y : behind.y,
                             laterBehind ? p.z : behind.z);
        point(3).setPosition(laterBehind ? behind.x : p.x, laterBehind ? behind.y : p.y,
                             laterBehind ? behind.z : p.z);
        pressOn(point(2));
        send(FL_RELEASE, x, y);
        EXPECT_EQ(view->pickedName, 3) << "later point behind: " << laterBehind;
        EXPECT_TRUE(point(3).isSelected());
        EXPECT_FALSE(point(2).isSelected());
    }
}

TEST_F(ScenePickTest, APressOnEmptySpaceDeselectsAllAndADragMovesNothing) {
    // Selected first, so that the press has something to deselect.
    for (int name : {1, 2, 3}) view->selectPoint(name);
    send(FL_PUSH, 5, 5);
    EXPECT_EQ(view->pickedName, 0);
    EXPECT_EQ(selectedCount(), 0);
    EXPECT_FALSE(view->pointPressed);
    send(FL_DRAG, 200, 200);
    send(FL_RELEASE, 200, 200);
    EXPECT_EQ(light().getX(), -40);
    EXPECT_EQ(point(2).getX(), 4);
    EXPECT_EQ(point(3).getX(), 4);
}

TEST_F(ScenePickTest, APlainDragKeepsTheHeightAndACtrlDragKeepsTheDepth) {
    struct {
        int state;
        // The coordinate that must not change under this kind of drag. It is compared exactly
        // below, so even a rounding difference would fail.
        double Vector3::*kept;
    } cases[] = {{0, &Vector3::y}, {FL_CTRL, &Vector3::z}};
    for (const auto& c : cases) {
        point(2).setPosition(4, 1, 4);
        const Vector3 start = point(2).getPosition();
        pressOn(point(2), c.state);
        ASSERT_EQ(view->pickedName, 2);
        send(FL_DRAG, x + 40, y - 30, FL_LEFT_MOUSE, c.state);
        send(FL_RELEASE, x + 40, y - 30, FL_LEFT_MOUSE, c.state);

        const Vector3 moved = point(2).getPosition();
        EXPECT_EQ(moved.*c.kept, start.*c.kept) << c.state;
        EXPECT_GT(moved.minus(start).length(), 1) << c.state;
        int sx, sy;
        screenOf(moved, sx, sy);
        // The pixels are whole numbers, so the projected point may be one off.
        EXPECT_NEAR(sx, x + 40, 1) << "the point follows the mouse";
        EXPECT_NEAR(sy, y - 30, 1);
    }
}

TEST_F(ScenePickTest, ARayParallelToTheDragPlaneMovesNothing) {
    struct {
        int state;
        double azimuth;
    } cases[] = {{0, 0.98}, {FL_CTRL, 90}};
    for (const auto& c : cases) {
        point(2).setPosition(4, 1, 4);
        // The point is picked with the camera as it was; the camera turns only afterwards, so it
        // is the drag alone that meets the parallel ray.
        pressOn(point(2), c.state);
        ASSERT_EQ(view->pickedName, 2);
        // Look level at the origin: the ray through the view's centre is
        // horizontal, and with an azimuth of 90 it also keeps z.
        view->freeCamera.setCentre(0, 0, 0);
        view->freeCamera.setElevation(0);
        view->freeCamera.setAzimuth(c.azimuth);
        screenOf(Vector3(), x, y);
        // With a level camera every ray through the centre row is horizontal, so the plain drag
        // may use any column. The Ctrl drag needs the centre column, as only there does the ray
        // keep z as well.
        const int centreX = c.state ? kViewWidth / 2 : x;
        send(FL_DRAG, centreX, kViewHeight / 2 - 1, FL_LEFT_MOUSE, c.state);
        send(FL_RELEASE, centreX, kViewHeight / 2 - 1, FL_LEFT_MOUSE, c.state);
        EXPECT_EQ(point(2).getX(), 4) << c.state;
        EXPECT_EQ(point(2).getY(), 1) << c.state;
        EXPECT_EQ(point(2).getZ(), 4) << c.state;
        view->setMode(1);
    }
}

TEST_F(ScenePickTest, TheFigureIsReLaidAtTheReleaseNotDuringTheDrag) {
    load(clipFile("clip.bvh", 100));
    drawNow();
    ControlPoint& p = point(7);  // sampled at frame 44
    const Vector3 loaded = view->figure.getRootPosition(44);

    pressOn(p);
    ASSERT_EQ(view->pickedName, 7);
    for (int i = 1; i <= 5; ++i) {
        send(FL_DRAG, x + 8 * i, y + 5 * i);
        EXPECT_TRUE(view->pointPressed);
        EXPECT_EQ(view->figure.getRootPosition(44).x, loaded.x) << "re-laid during the drag";
    }
    // The point was loaded at (44, 20, 22). It has followed the mouse by now, while the figure's
    // root has not.
    EXPECT_GT(p.getPosition().minus(Vector3(44, 20, 22)).length(), 1);
    send(FL_RELEASE, x + 40, y + 25);
    EXPECT_FALSE(view->pointPressed);
    EXPECT_GT(view->figure.getRootPosition(44).minus(loaded).length(), 1);

    // A click without a move re-lays once as well, and changes nothing more.
    const Vector3 relaid = view->figure.getRootPosition(44);
    pressOn(p);
    send(FL_RELEASE, x, y);
    EXPECT_FALSE(view->pointPressed);
    EXPECT_EQ(view->figure.getRootPosition(44).x, relaid.x);
    drawNow();
}

class SceneOrbitTest : public ScenePickTest {
protected:
    // A right (or middle) drag by a number of pixels, from the view's middle.
    void dragBy(int dx, int dy, int button = FL_RIGHT_MOUSE) {
        send(FL_PUSH, 300, 200, button);
        send(FL_DRAG, 300 + dx, 200 + dy, button);
        send(FL_RELEASE, 300 + dx, 200 + dy, button);
    }
    // Degrees of azimuth that a one-pixel move to the right gives.
    double azimuthPerPixel() const {
        // Repeats the view's own reckoning for a move of one pixel. It reads the radius at the
        // time of the call, so the result holds only until the camera is zoomed.
        const GCamera& cam = view->freeCamera;
        return std::asin(-2 * view->sceneSize / kViewWidth / cam.radius()) * 565.47342;
    }
};

TEST_F(SceneOrbitTest, ElevationStopsAtNinety) {
    view->freeCamera.setElevation(89);
    dragBy(0, 5);
    EXPECT_EQ(view->freeCamera.elevation(), 90);
    // The arcsine of such a ratio is not a number, and would spread from the elevation to the
    // eye's position if it were stored.
    dragBy(0, -1000);  // a ratio far outside [-1, 1]
    EXPECT_TRUE(std::isfinite(view->freeCamera.elevation()));
    EXPECT_TRUE(std::isfinite(view->freeCamera.eyeY()));
    view->freeCamera.setElevation(-89);
    dragBy(0, -5);
    EXPECT_EQ(view->freeCamera.elevation(), -90);
}

TEST_F(SceneOrbitTest, AzimuthWrapsByOneTurn) {
    struct {
        double reached, expected;
    } cases[] = {{362, 2}, {-1, 359}, {180, 180}};
    for (const auto& c : cases) {
        // Starts one pixel's turn short of the target, so that the drag lands on it: 362 has to
        // wrap to 2 and -1 to 359, while 180 stays.
        view->freeCamera.setAzimuth(c.reached - azimuthPerPixel());
        dragBy(1, 0);
        EXPECT_NEAR(view->freeCamera.azimuth(), c.expected, 1e-9) << c.reached;
    }
}

TEST_F(SceneOrbitTest, MiddleDragZoomsTheFreeCamera) {
    const double radius = view->freeCamera.radius();
    dragBy(0, 48, FL_MIDDLE_MOUSE);
    // The 60.0 keeps the division in floating point; with whole numbers the fraction of 14400 /
    // kViewHeight would be lost.
    EXPECT_NEAR(view->freeCamera.radius(), radius + 48 * 5 * 60.0 / kViewHeight, 1e-9);
}

TEST_F(SceneOrbitTest, RightAndMiddleDragsMoveNoCameraOutsideTheFreeMode) {
    const GCamera* cameras[] = {&view->freeCamera, &view->followCamera, &view->rotationCamera};
    // Mode 1, the free camera's, is left out. The cameras are read after the switch, so a change
    // made by the switch itself does not count as one made by the drags.
    for (int mode : {0, 2, 3, 4, 5, 6, 7}) {
        OutputCapture quiet;
        view->setMode(mode);
        std::vector<double> before;
        for (const GCamera* cam : cameras)
            before.insert(before.end(), {cam->radius(), cam->elevation(), cam->azimuth()});
        dragBy(40, 30, FL_RIGHT_MOUSE);
        dragBy(40, 30, FL_MIDDLE_MOUSE);
        std::vector<double> after;
        for (const GCamera* cam : cameras)
            after.insert(after.end(), {cam->radius(), cam->elevation(), cam->azimuth()});
        EXPECT_EQ(after, before) << "mode " << mode;
    }
}

}  // namespace
