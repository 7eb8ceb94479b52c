// Picking and dragging points and the light, re-laying at release, and orbiting and zooming by mouse.
#include "SameBits.h"
#include "SceneCommandFixture.h"

using namespace kestrune;

namespace {

// Sends mouse and key events to a real scene view and checks what they do to the control points,
// the light, the laid figure and the cameras. A gesture starts by projecting a point to its pixel
// and pressing there. That pixel is kept in the fixture, so the drag and release that follow are
// offsets from it. While the button is down the view reports a pressed point and the figure stays
// as it was; the release re-lays it, and a cancelled drag restores it. Picking is also compared,
// pixel by pixel, with OpenGL's selection mode.
class ScenePickTest : public SceneCommandTest {
protected:
    void SetUp() override {
        SceneCommandTest::SetUp();
        drawNow();
    }
    // Finds a point by its name, not its place in the list, and returns a reference into the
    // document, so setPosition on the result edits the scene itself. An unknown name throws, which
    // ends the test instead of going on with a wrong point.
    ControlPoint& point(int name) {
        for (ControlPoint& p : view->document().controlPoints())
            if (p.getName() == name) return p;
        throw std::runtime_error("no point named " + std::to_string(name));
    }
    // Projects the point under the current camera and stores the pixel in x and y before sending
    // the push. Call it again after a point or the camera has moved, since the stored pixel is
    // then stale.
    void pressOn(const ControlPoint& p, int state = 0) {
        screenOf(p.getPosition(), x, y);
        send(FL_PUSH, x, y, FL_LEFT_MOUSE, state);
    }
    // The light is counted as well, being one of the document's control points.
    int selectedCount() const {
        int n = 0;
        for (const ControlPoint& p : view->document().controlPoints()) n += p.isSelected();
        return n;
    }
    // Pixel of the latest press, from which the tests measure their drags and releases.
    int x = 0, y = 0;
};

TEST_F(ScenePickTest, APressOnTheLightPicksAndADragMovesIt) {
    pressOn(light());
    EXPECT_EQ(view->pickedName(), 1);
    EXPECT_TRUE(light().isSelected());
    EXPECT_EQ(selectedCount(), 1);
    EXPECT_TRUE(view->pointPressed());

    send(FL_DRAG, x + 30, y + 20);
    send(FL_RELEASE, x + 30, y + 20);
    EXPECT_EQ(light().getY(), 40);
    // A plain drag slides the light in its horizontal plane: the height stays exactly 40, so the
    // move from (-40, 40, 0) has to show in x or z.
    EXPECT_GT(std::abs(light().getX() + 40) + std::abs(light().getZ()), 1);
    EXPECT_TRUE(light().isSelected()) << "the dragged point stays selected";
    EXPECT_FALSE(view->pointPressed());
    drawNow();
}

TEST_F(ScenePickTest, OfTwoOverlappingPointsTheNearerIsPicked) {
    const Vector3 eye(view->freeCamera().eyeX(), view->freeCamera().eyeY(), view->freeCamera().eyeZ());
    const Vector3 p(4, 1, 4);
    // Lies on the ray from the eye through p, 30 % farther away, so both points project to the
    // same pixel and depth alone decides between them.
    const Vector3 behind = p.plus(p.minus(eye).scaled(0.3));
    for (bool laterBehind : {true, false}) {
        // The two places are swapped between the rounds, so that neither the order in the list nor
        // the name can pass for nearness.
        point(2).setPosition(laterBehind ? p.x : behind.x, laterBehind ? p.y : behind.y,
                             laterBehind ? p.z : behind.z);
        point(3).setPosition(laterBehind ? behind.x : p.x, laterBehind ? behind.y : p.y,
                             laterBehind ? behind.z : p.z);
        pressOn(point(2));
        send(FL_RELEASE, x, y);
        const int nearer = laterBehind ? 2 : 3;
        EXPECT_EQ(view->pickedName(), nearer) << "later point behind: " << laterBehind;
        EXPECT_TRUE(point(nearer).isSelected());
        // The names are 2 and 3, so 5 - nearer is the other one: 5 - 2 = 3 and 5 - 3 = 2.
        EXPECT_FALSE(point(5 - nearer).isSelected());
    }
    point(3).setPosition(p.x, p.y, p.z);
    pressOn(point(2));
    EXPECT_EQ(view->pickedName(), 3) << "of two points in one place, the later";
}

// What OpenGL's selection mode finds under the 5 x 5 pixels at a press over
// the view's own drawing of the markers: the record of least depth, the later
// of equal ones.
int selectionModePick(GSceneWindow& view, int x, int y) {
    view.make_current();
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    std::vector<GLuint> buffer(512);
    // The buffer has to be given before selection mode is entered. A record with one name takes
    // four values, so 512 values hold 128 such records.
    glSelectBuffer(static_cast<GLsizei>(buffer.size()), buffer.data());
    glRenderMode(GL_SELECT);
    glInitNames();
    // Puts one entry on the name stack, because glLoadName can replace the top name but fails on
    // an empty stack.
    glPushName(0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The pick matrix must be on the projection before the view's own projection is multiplied
    // onto it; loading a fresh projection afterwards would lose the 5 x 5 limit. Window y counts
    // from the top and OpenGL's from the bottom, hence viewport[3] - y.
    gluPickMatrix(x, viewport[3] - y, 5, 5, viewport);
    view.setupView(false);
    view.draw_control_points(false);
    // Leaving selection mode returns the number of records. It is negative when the buffer
    // overflowed; the loop then does not run and the result is 0, as for no hit.
    const GLint hits = glRenderMode(GL_RENDER);
    int name = 0;
    GLuint least = 0xffffffffu;
    for (GLint record = 0, i = 0; record < hits; ++record) {
        const GLuint count = buffer[i], depth = buffer[i + 1];
        // least starts at the greatest depth value, so the first named record is accepted, and <=
        // lets a later record of equal depth replace an earlier one.
        if (count > 0 && depth <= least) {
            least = depth;
            // A record holds the name count, the least and the greatest depth, then the names. The
            // last name is at i + 2 + count: with one name that is i + 3, and the next record
            // starts at i + 4.
            name = static_cast<int>(buffer[i + 2 + count]);
        }
        i += 3 + static_cast<GLint>(count);
    }
    return name;
}

// Presses over a grid of the view on scenes with markers apart, overlapping,
// at the view's edge and cut by the near plane find what selection finds.
TEST_F(ScenePickTest, APressPicksWhatSelectionModeFindsUnderIt) {
    const Vector3 eye(view->freeCamera().eyeX(), view->freeCamera().eyeY(), view->freeCamera().eyeZ());
    const Vector3 centre(view->freeCamera().centre()[0], view->freeCamera().centre()[1],
                         view->freeCamera().centre()[2]);
    const Vector3 toCentre = centre.minus(eye).scaled(1 / centre.minus(eye).length());
    // Used as a distance from the eye: in the last scene point 2 is centred this far along the
    // line of sight, where the near plane cuts its marker, and point 3 three times as far.
    const double nearPlane = view->document().layout().height() / 6;
    struct Scene {
        const char* what;
        Vector3 light, second, third;
    } scenes[] = {
        {"apart", {-40, 40, 0}, {4, 1, 4}, {30, 10, -20}},
        {"overlapping", {0, 20, 0}, {4, 18, 4}, {-3, 22, -2}},
        {"at the edge and near", {-75, 30, 60}, eye.plus(toCentre.scaled(nearPlane)), eye.plus(toCentre.scaled(3 * nearPlane))},
    };
    for (const Scene& scene : scenes) {
        light().setPosition(scene.light.x, scene.light.y, scene.light.z);
        point(2).setPosition(scene.second.x, scene.second.y, scene.second.z);
        point(3).setPosition(scene.third.x, scene.third.y, scene.third.z);
        int found = 0;
        for (int py = 1; py < kViewHeight; py += 6)
            for (int px = 1; px < kViewWidth; px += 6) {
                // pickPoint takes no position, so the mouse position is written straight into
                // FLTK's event state.
                Fl::e_x = px;
                Fl::e_y = py;
                const int expected = selectionModePick(*view, px, py);
                found += expected != 0;
                ASSERT_EQ(view->pickPoint(), expected) << scene.what << " at " << px << ", " << py;
            }
        // Guards against an empty success: if both methods found nothing at every pixel, all the
        // comparisons above would still hold.
        EXPECT_GT(found, 0) << scene.what << ": nothing under any press";
    }
}

TEST_F(ScenePickTest, APressOnEmptySpaceDeselectsAllAndADragMovesNothing) {
    // Everything is selected first, so that the count of 0 after the press shows a real change.
    for (int name : {1, 2, 3}) view->selectPoint(name);
    send(FL_PUSH, 5, 5);
    EXPECT_EQ(view->pickedName(), 0);
    EXPECT_EQ(selectedCount(), 0);
    EXPECT_FALSE(view->pointPressed());
    send(FL_DRAG, 200, 200);
    send(FL_RELEASE, 200, 200);
    EXPECT_EQ(light().getX(), -40);
    EXPECT_EQ(point(2).getX(), 4);
    EXPECT_EQ(point(3).getX(), 4);
}

TEST_F(ScenePickTest, APlainDragKeepsTheHeightAndACtrlDragKeepsTheDepth) {
    struct {
        int state;
        // The coordinate that must come through the drag unchanged: y for a plain drag, z with
        // Ctrl held.
        double Vector3::*kept;
    } cases[] = {{0, &Vector3::y}, {FL_CTRL, &Vector3::z}};
    for (const auto& c : cases) {
        point(2).setPosition(4, 1, 4);
        const Vector3 start = point(2).getPosition();
        pressOn(point(2), c.state);
        ASSERT_EQ(view->pickedName(), 2);
        send(FL_DRAG, x + 40, y - 30, FL_LEFT_MOUSE, c.state);
        send(FL_RELEASE, x + 40, y - 30, FL_LEFT_MOUSE, c.state);

        const Vector3 moved = point(2).getPosition();
        EXPECT_EQ(moved.*c.kept, start.*c.kept) << c.state;
        EXPECT_GT(moved.minus(start).length(), 1) << c.state;
        int sx, sy;
        screenOf(moved, sx, sy);
        // The new position is projected again and must land within one pixel of the mouse, which
        // leaves room for rounding to whole pixels.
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
        // The press comes before the camera is turned: the point has to be picked while it is
        // under the mouse, and the drag then meets the new view.
        pressOn(point(2), c.state);
        ASSERT_EQ(view->pickedName(), 2);
        // Look level at the origin: the ray through the view's centre is
        // horizontal, and with an azimuth of 90 it also keeps z.
        view->freeCamera().setCentre(0, 0, 0);
        view->freeCamera().setElevation(0);
        view->freeCamera().setAzimuth(c.azimuth);
        screenOf(Vector3(), x, y);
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
    const Vector3 loaded = view->document().figure().getRootPosition(44);

    pressOn(p);
    ASSERT_EQ(view->pickedName(), 7);
    for (int i = 1; i <= 5; ++i) {
        send(FL_DRAG, x + 8 * i, y + 5 * i);
        EXPECT_TRUE(view->pointPressed());
        // Compared exactly, as even a tiny change would mean that the figure had been laid again.
        EXPECT_EQ(view->document().figure().getRootPosition(44).x, loaded.x) << "re-laid during the drag";
    }
    EXPECT_GT(p.getPosition().minus(Vector3(44, 20, 22)).length(), 1);
    send(FL_RELEASE, x + 40, y + 25);
    EXPECT_FALSE(view->pointPressed());
    EXPECT_GT(view->document().figure().getRootPosition(44).minus(loaded).length(), 1);

    // A click without a move re-lays once as well, and changes nothing more.
    const Vector3 relaid = view->document().figure().getRootPosition(44);
    pressOn(p);
    send(FL_RELEASE, x, y);
    EXPECT_FALSE(view->pointPressed());
    EXPECT_EQ(view->document().figure().getRootPosition(44).x, relaid.x);
    drawNow();
}

// Escape while a point is dragged puts it back and makes no edit, and goes no
// further; without a drag it goes on to the window, which asks or quits.
TEST_F(ScenePickTest, EscapeDuringADragPutsThePointBackAndQuitsNothing) {
    load(clipFile("clip.bvh", 100));
    drawNow();
    ControlPoint& p = point(7);
    const Vector3 pressed = p.getPosition();
    const Vector3 loaded = view->document().figure().getRootPosition(44);
    pressOn(p);
    send(FL_DRAG, x + 30, y + 20);
    ASSERT_GT(p.getPosition().minus(pressed).length(), 1) << "the drag moved nothing";

    Fl::e_keysym = FL_Escape;
    // Marks the left button as still held, as it is when Escape is pressed in mid-drag.
    Fl::e_state = FL_BUTTON1;
    EXPECT_EQ(view->handle(FL_SHORTCUT), 1) << "Escape during a drag would go on to the window";
    EXPECT_TRUE(sameBits({p.getPosition()}, {pressed}));
    EXPECT_FALSE(view->pointPressed());
    // The button is still down after Escape, so more drag events and a release arrive; they must
    // not take hold of the point again.
    send(FL_DRAG, x + 60, y + 40);
    send(FL_RELEASE, x + 60, y + 40);
    EXPECT_TRUE(sameBits({p.getPosition()}, {pressed})) << "the rest of the drag moved the point";
    EXPECT_TRUE(sameBits({view->document().figure().getRootPosition(44)}, {loaded}));
    EXPECT_FALSE(view->document().hasUnsavedEdits());

    EXPECT_FALSE(view->cancelDrag()) << "no drag after the release";
    Fl::e_state = 0;
    EXPECT_EQ(view->handle(FL_SHORTCUT), 0) << "Escape without a drag must reach the window";
}

// A load asked for during a drag ends the drag first: the point goes back
// before the question about the clip's edits.
TEST_F(ScenePickTest, ALoadDuringADragPutsThePointBackBeforeItAsks) {
    load(clipFile("clip.bvh", 100));
    drawNow();
    ControlPoint& p = point(7);
    const Vector3 pressed = p.getPosition();
    pressOn(p);
    send(FL_DRAG, x + 30, y + 20);
    // If the question did come up, this answer would refuse the load, so a wrongly asked question
    // cannot go unnoticed.
    unsavedAnswer = UnsavedEditsChoice::Cancel;
    load("");
    EXPECT_TRUE(questions.empty()) << "the drag was taken for an edit";
    EXPECT_TRUE(sameBits({p.getPosition()}, {pressed}));
    EXPECT_FALSE(view->pointPressed());
    // One chooser call for each of the two loads: the second load got as far as asking for a file.
    EXPECT_EQ(chooserCalls.size(), 2u);
}

// Adds whole-gesture helpers for the camera tests. The drag is sent as a single event, so the
// camera receives the full distance in one step.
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
        // Depends on the camera's current radius, so take it before a zoom changes that. The ratio
        // is negative for a positive scene size and radius: a move to the right lowers the
        // azimuth.
        const GCamera& cam = view->freeCamera();
        return std::asin(-2 * view->document().sceneSize() / kViewWidth / cam.radius()) * 565.47342;
    }
};

TEST_F(SceneOrbitTest, ElevationStopsAtNinety) {
    view->freeCamera().setElevation(89);
    dragBy(0, 5);
    EXPECT_EQ(view->freeCamera().elevation(), 90);
    // The arcsine of a ratio outside [-1, 1] is not a number, and it would spread to the elevation
    // and the eye; hence the checks for finite values.
    dragBy(0, -1000);  // a ratio far outside [-1, 1]
    EXPECT_TRUE(std::isfinite(view->freeCamera().elevation()));
    EXPECT_TRUE(std::isfinite(view->freeCamera().eyeY()));
    view->freeCamera().setElevation(-89);
    dragBy(0, -5);
    EXPECT_EQ(view->freeCamera().elevation(), -90);
}

TEST_F(SceneOrbitTest, AzimuthWrapsByOneTurn) {
    struct {
        double reached, expected;
    } cases[] = {{362, 2}, {-1, 359}, {180, 180}};
    for (const auto& c : cases) {
        // Starts one pixel's turn short of the wanted angle, so the one-pixel drag arrives at it:
        // reaching 362 must read 2, reaching -1 must read 359, and 180 stays.
        view->freeCamera().setAzimuth(c.reached - azimuthPerPixel());
        dragBy(1, 0);
        EXPECT_NEAR(view->freeCamera().azimuth(), c.expected, 1e-9) << c.reached;
    }
}

TEST_F(SceneOrbitTest, MiddleDragZoomsTheFreeCamera) {
    const double radius = view->freeCamera().radius();
    dragBy(0, 48, FL_MIDDLE_MOUSE);
    // Dragging down moves the camera away by 5 * 60 / kViewHeight a pixel, so 48 pixels add 14400
    // / kViewHeight to the radius.
    EXPECT_NEAR(view->freeCamera().radius(), radius + 48 * 5 * 60.0 / kViewHeight, 1e-9);
}

TEST_F(SceneOrbitTest, RightAndMiddleDragsMoveNoCameraOutsideTheFreeMode) {
    const GCamera* cameras[] = {&view->freeCamera(), &view->followCamera(), &view->rotationCamera()};
    // Mode 1, the free camera's, is left out.
    for (int mode : {0, 2, 3, 4, 5, 6, 7}) {
        OutputCapture quiet;
        view->setMode(mode);
        // Taken after setMode, so that a change made by the switch itself is not blamed on the
        // drags. Three values from three cameras make nine numbers, compared exactly.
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
