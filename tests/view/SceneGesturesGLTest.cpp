// The view's editing gestures driven by synthesised events: Shift selection, the band, moving several points,
// moving and turning the whole path, double-click insert, Delete, Draw Path, and Escape during each.
#include "SameBits.h"
#include "SceneCommandFixture.h"

#include <algorithm>
#include <array>
#include <set>

using namespace kestrune;

namespace {

// Sends made-up mouse and key events to the view and compares the path points, the selection and
// some painted pixels with what they should become. The helpers work in two directions: events are
// aimed by projecting a world point to a pixel, while worldUnder turns a pixel back into a world
// point, so a test can work out on its own where the mouse points. Tests that run several cases in
// a loop undo or cancel the gesture at the end of a case, because the next one starts from the
// same path.
class SceneGestureTest : public SceneCommandTest {
protected:
    void SetUp() override {
        SceneCommandTest::SetUp();
        // At the default setting 100 frames give ten path points, at frames 0, 11, 22 and so on to
        // 99. The indices and counts written into the tests rely on this.
        load(clipFile("clip.bvh", 100));
        drawNow();
    }
    // pathPoints() hands out const pointers, so the cast gives write access to the point itself,
    // not to a copy. An index past the end throws in at().
    ControlPoint& pathPoint(std::size_t i) { return *const_cast<ControlPoint*>(pathPoints().at(i)); }
    std::vector<Vector3> pathPositions() const {
        std::vector<Vector3> positions;
        for (const ControlPoint* p : pathPoints()) positions.push_back(p->getPosition());
        return positions;
    }
    // The numbers are positions along the path, not the points' names, and the light is not among
    // them. A set lets tests compare without regard to the order of the clicks.
    std::set<std::size_t> selected() const {
        std::set<std::size_t> indices;
        const auto points = pathPoints();
        for (std::size_t i = 0; i < points.size(); ++i)
            if (points[i]->isSelected()) indices.insert(i);
        return indices;
    }
    // Press and release fall on the same pixel with no drag event between them, which is what
    // makes this a click.
    void click(const Vector3& at, int state = 0) {
        int x, y;
        screenOf(at, x, y);
        send(FL_PUSH, x, y, FL_LEFT_MOUSE, state);
        send(FL_RELEASE, x, y, FL_LEFT_MOUSE, state);
    }
    // A drag from a world point by a number of pixels, in four steps.
    void dragFrom(const Vector3& at, int dx, int dy, int state = 0) {
        // The point is projected once, before the first event, so the offset counts from where it
        // stood at the press even though it moves during the drag.
        int x, y;
        screenOf(at, x, y);
        drag(x, y, x + dx, y + dy, FL_LEFT_MOUSE, state);
    }
    // Returns the view's own answer: 1 when it used the key, 0 when it did not. The key and state
    // stay set in the toolkit's globals afterwards.
    int key(int k, int state = 0) {
        Fl::e_keysym = k;
        Fl::e_state = state;
        return view->handle(FL_SHORTCUT);
    }
    // Where the ray through a window point (toolkit coordinates) meets the
    // horizontal plane at this height.
    Vector3 worldUnder(int x, int y, double height) {
        // The context must be current and the view's camera set up before the matrices are read
        // back, or the ray would belong to some other projection than the one the view draws with.
        view->make_current();
        view->setupView(true);
        GLdouble modelview[16], projection[16], near[3], far[3];
        GLint viewport[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        // The toolkit counts y down from the top and OpenGL up from the bottom: in a viewport 480
        // high, y = 0 becomes 479.
        const double wy = viewport[3] - y - 1;
        // Depth 0 lies on the near plane and depth 1 on the far plane, so the two results span the
        // ray through the pixel.
        gluUnProject(x, wy, 0, modelview, projection, viewport, &near[0], &near[1], &near[2]);
        gluUnProject(x, wy, 1, modelview, projection, viewport, &far[0], &far[1], &far[2]);
        // The share of the way from near to far at which the ray reaches the height: from y = 10
        // down to y = -30, height 0 gives t = 0.25. The ray must not be level, as the divisor
        // would then be zero.
        const double t = (height - near[1]) / (far[1] - near[1]);
        return Vector3(near[0] + t * (far[0] - near[0]), height, near[2] + t * (far[2] - near[2]));
    }
    // The colour the view paints at a window point (toolkit coordinates).
    std::array<int, 3> paintedAt(int x, int y) {
        view->make_current();
        // Draws afresh and then reads the back buffer, so the pixel shows the view's present state
        // and not an earlier frame.
        view->draw();
        unsigned char rgb[3] = {};
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, view->h() - 1 - y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        return {rgb[0], rgb[1], rgb[2]};
    }
    // A window point near (x, y) with no marker under it.
    void emptySpotNear(int& x, int& y) {
        // Moves 7 pixels right and 3 down per try, for at most 40 tries. The position goes into
        // the toolkit's globals, where pickPoint finds it, and x and y are left at the spot that
        // was found. FAIL leaves just this helper, so the calling test runs on.
        for (int step = 0; step < 40; ++step, x += 7, y += 3) {
            Fl::e_x = x;
            Fl::e_y = y;
            if (view->pickPoint() == 0) return;
        }
        FAIL() << "no empty spot";
    }
};

TEST_F(SceneGestureTest, ShiftClickAddsOrRemovesAPointAndAPlainClickSelectsOneAlone) {
    click(pathPoint(3).getPosition());
    click(pathPoint(6).getPosition(), FL_SHIFT);
    click(pathPoint(8).getPosition(), FL_SHIFT);
    EXPECT_EQ(selected(), (std::set<std::size_t>{3, 6, 8}));
    // A second Shift click on point 6 takes it out again, and the other two stay selected.
    click(pathPoint(6).getPosition(), FL_SHIFT);
    EXPECT_EQ(selected(), (std::set<std::size_t>{3, 8}));
    click(pathPoint(8).getPosition());
    EXPECT_EQ(selected(), (std::set<std::size_t>{8})) << "a click on one of several keeps only it";
    EXPECT_FALSE(view->document().hasUnsavedEdits()) << "selecting is no edit";
}

// The band's corners lie on empty floor; what it selects is every path point
// whose centre the view shows inside it, found here by projecting each.
TEST_F(SceneGestureTest, AShiftBandOnEmptyFloorAddsThePointsInsideToTheSelection) {
    // Point 0 is selected beforehand to show that the band adds to a selection instead of
    // replacing it.
    click(pathPoint(0).getPosition());
    // The box starts inside out, low at the far edge and high at zero, so the first point sets
    // both bounds.
    int lowX = kViewWidth, lowY = kViewHeight, highX = 0, highY = 0;
    for (std::size_t i : {3, 4, 5}) {
        int x, y;
        screenOf(pathPoint(i).getPosition(), x, y);
        lowX = std::min(lowX, x), lowY = std::min(lowY, y), highX = std::max(highX, x), highY = std::max(highY, y);
    }
    // The margins keep the three points clear of the band's edges. As window y grows downwards, y1
    // is the lower edge, and the band is dragged from lower left to upper right.
    const int x1 = lowX - 12, y1 = highY + 14, x2 = highX + 12, y2 = lowY - 14;
    Fl::e_x = x1;
    Fl::e_y = y1;
    ASSERT_EQ(view->pickPoint(), 0) << "the band starts on a point";
    send(FL_PUSH, x1, y1, FL_LEFT_MOUSE, FL_SHIFT);
    send(FL_DRAG, x2, y2, FL_LEFT_MOUSE, FL_SHIFT);
    // Samples the middle of the band's upper edge, where its white outline runs. The same pixel is
    // read again after the release.
    EXPECT_EQ(paintedAt((x1 + x2) / 2, y2), (std::array<int, 3>{255, 255, 255})) << "the band shows while dragged";
    send(FL_RELEASE, x2, y2, FL_LEFT_MOUSE, FL_SHIFT);
    EXPECT_NE(paintedAt((x1 + x2) / 2, y2), (std::array<int, 3>{255, 255, 255})) << "the band stays after the release";

    // Point 0 was selected before the band. The loop tests all path points, since others than 3, 4
    // and 5 may also fall inside; together with point 0 there must be at least four.
    std::set<std::size_t> expected{0};
    for (std::size_t i = 0; i < pathPoints().size(); ++i) {
        int x, y;
        screenOf(pathPoint(i).getPosition(), x, y);
        if (x > x1 && x < x2 && y < y1 && y > y2) expected.insert(i);
    }
    EXPECT_GE(expected.size(), 4u);
    EXPECT_EQ(selected(), expected);
    EXPECT_FALSE(light().isSelected());
}

TEST_F(SceneGestureTest, DraggingASelectedPointMovesTheWholeSelectionInOneEdit) {
    struct {
        int state;
        // A pointer to the coordinate that the drag has to leave alone: y in a plain drag, z with
        // Ctrl held.
        double Vector3::*kept;
    } cases[] = {{0, &Vector3::y}, {FL_CTRL, &Vector3::z}};
    for (const auto& c : cases) {
        click(pathPoint(2).getPosition());
        click(pathPoint(5).getPosition(), FL_SHIFT);
        click(pathPoint(6).getPosition(), FL_SHIFT);
        const std::vector<Vector3> before = pathPositions();
        // The press lands on a point that is already selected, so the whole group has to follow. A
        // plain click there, without a drag, would narrow the selection to that point.
        dragFrom(pathPoint(5).getPosition(), 40, -30, c.state);
        const std::vector<Vector3> after = pathPositions();
        // The dragged point's own shift is the measure: points 2 and 6 must move by the same
        // vector and the others by nothing.
        const Vector3 step = after[5].minus(before[5]);
        EXPECT_GT(step.length(), 1) << c.state;
        for (std::size_t i = 0; i < after.size(); ++i) {
            const bool moved = i == 2 || i == 5 || i == 6;
            const Vector3 expected = moved ? before[i].plus(step) : before[i];
            EXPECT_NEAR(after[i].minus(expected).length(), 0, 1e-9) << c.state << " point " << i;
            // Compared exactly, without a tolerance, because this coordinate must not take part in
            // the move at all.
            EXPECT_EQ(after[i].*c.kept, before[i].*c.kept) << c.state << " point " << i;
        }
        // A single undo has to bring back all three points, and it also resets the path for the
        // next case.
        ASSERT_TRUE(view->undo());
        EXPECT_TRUE(sameBits(pathPositions(), before)) << "one edit for the whole drag";
    }
}

// A horizontal angle about the y axis, as seen from above.
double heading(const Vector3& from, const Vector3& to) { return std::atan2(to.x - from.x, to.z - from.z); }

TEST_F(SceneGestureTest, AltDragMovesTheWholePathAndAltShiftDragTurnsItAboutThePivot) {
    const std::vector<Vector3> before = pathPositions();
    const Vector3 lightBefore = light().getPosition();
    dragFrom(pathPoint(4).getPosition(), 30, 25, FL_ALT);
    std::vector<Vector3> after = pathPositions();
    const Vector3 step = after[4].minus(before[4]);
    EXPECT_GT(step.length(), 1);
    // The path slides in a horizontal plane, so not even a rounding error in height is accepted.
    EXPECT_EQ(step.y, 0);
    int x, y;
    // Uses the position from before the drag, as the point has moved by now. The same x and y
    // serve for the turns below, which start from the restored path.
    screenOf(before[4], x, y);
    // Both through single-precision matrices: far closer than a pixel.
    EXPECT_NEAR(after[4].minus(worldUnder(x + 30, y + 25, before[4].y)).length(), 0, 1e-4) << "under the mouse";
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_NEAR(after[i].minus(before[i].plus(step)).length(), 0, 1e-9) << "point " << i;
    EXPECT_TRUE(sameBits({light().getPosition()}, {lightBefore})) << "the light is no path point";
    ASSERT_TRUE(view->undo());
    EXPECT_TRUE(sameBits(pathPositions(), before));

    struct {
        PathPivot pivot;
        // The value before.size() is one past the last index and stands for no fixed point: with
        // ten points, First is 0, Last is 9 and Centre is 10.
        std::size_t fixed;  // the path point the turn leaves in place, or none
    } pivots[] = {{PathPivot::First, 0}, {PathPivot::Last, before.size() - 1}, {PathPivot::Centre, before.size()}};
    for (const auto& c : pivots) {
        view->document().setPathPivot(c.pivot);
        dragFrom(pathPoint(4).getPosition(), 0, 40, FL_ALT | FL_SHIFT);
        after = pathPositions();
        Vector3 pivot;
        // Adds up each point's share of 1/n, which gives the mean of the points and not the middle
        // of their bounding box. A pivot that is itself a path point replaces it on the next line.
        for (const Vector3& p : before) pivot = pivot.plus(p.scaled(1.0 / before.size()));
        if (c.fixed < before.size()) pivot = before[c.fixed];
        // The difference of two headings can be off by a full circle, so it is used below through
        // its sine and cosine alone.
        const double turn = heading(pivot, after[4]) - heading(pivot, before[4]);
        EXPECT_GT(std::abs(std::sin(turn)), 0.01) << "no turn";
        const Vector3 mouse = worldUnder(x, y + 40, before[4].y);
        // remainder brings the difference into the range from -pi to pi, so headings on either
        // side of the jump in atan2 still count as close.
        EXPECT_NEAR(std::remainder(heading(pivot, mouse) - heading(pivot, after[4]), 2 * M_PI), 0, 1e-5)
            << "the point turned as far as the mouse about the pivot";
        for (std::size_t i = 0; i < after.size(); ++i) {
            EXPECT_NEAR(after[i].y, before[i].y, 1e-9);
            const Vector3 b = before[i].minus(pivot), a = after[i].minus(pivot);
            EXPECT_NEAR(a.length(), b.length(), 1e-9) << "point " << i;
            // Each turned by the same angle: sine and cosine of the angle between them.
            if (b.length() < 1e-6) continue;
            // A turn keeps the horizontal length, so dividing by its square leaves the sine and
            // cosine. With b along z and a along x, both of length 1, cross is 1 and dot is 0: a
            // quarter turn, in the sense in which heading grows. The pivot point itself is skipped
            // above, as it would divide by zero.
            const double cross = b.z * a.x - b.x * a.z, dot = b.x * a.x + b.z * a.z;
            const double horizontal = b.x * b.x + b.z * b.z;
            EXPECT_NEAR(cross / horizontal, std::sin(turn), 1e-9) << "point " << i;
            EXPECT_NEAR(dot / horizontal, std::cos(turn), 1e-9) << "point " << i;
        }
        ASSERT_TRUE(view->undo());
        EXPECT_TRUE(sameBits(pathPositions(), before));
    }
}

TEST_F(SceneGestureTest, DoubleClickOnTheCurveInsertsAPointThereAndElsewhereNothing) {
    PathEdit& path = view->document().pathEdit();
    const Vector3 onCurve = path.curvePoint(3, 0.5);
    const std::size_t count = pathPoints().size();
    int x, y;
    screenOf(onCurve, x, y);
    struct {
        int dy;
        std::size_t added;
    } cases[] = {{60, 0}, {2, 1}};
    for (const auto& c : cases) {
        // The toolkit reports 0 for a single click and 1 for the second press of a double-click.
        // It is set back to 0 at the end so that later presses do not pass for double-clicks.
        Fl::e_clicks = 0;
        send(FL_PUSH, x, y + c.dy);
        send(FL_RELEASE, x, y + c.dy);
        Fl::e_clicks = 1;
        send(FL_PUSH, x, y + c.dy);
        send(FL_RELEASE, x, y + c.dy);
        Fl::e_clicks = 0;
        EXPECT_EQ(pathPoints().size(), count + c.added) << c.dy;
    }
    // The new point sits by the click: nearer to it than any point was before.
    double nearest = 1e300, nearestBefore = 1e300;
    for (const ControlPoint* p : pathPoints()) nearest = std::min(nearest, p->getPosition().minus(onCurve).length());
    // Takes the insert back between the two measurements, so the second loop sees the old path.
    view->undo();
    EXPECT_EQ(pathPoints().size(), count);
    for (const ControlPoint* p : pathPoints())
        nearestBefore = std::min(nearestBefore, p->getPosition().minus(onCurve).length());
    EXPECT_LT(nearest, nearestBefore);
}

TEST_F(SceneGestureTest, DeleteRemovesTheSelectedPointsWhileFourRemain) {
    click(pathPoint(2).getPosition());
    click(pathPoint(5).getPosition(), FL_SHIFT);
    // Kept as a copy of the position, because once point 2 is gone this point has index 2.
    const Vector3 kept = pathPoint(3).getPosition();
    EXPECT_EQ(key(FL_Delete), 1);
    EXPECT_EQ(pathPoints().size(), 8u);
    EXPECT_TRUE(view->document().hasUnsavedEdits());

    // The first click goes without Shift and so drops any earlier selection; the other four add to
    // it. Deleting these five of eight would leave three, so the key is refused with 0.
    for (std::size_t i = 0; i < 5; ++i) click(pathPoint(i).getPosition(), i ? FL_SHIFT : 0);
    EXPECT_EQ(key(FL_Delete), 0) << "three would remain";
    EXPECT_EQ(pathPoints().size(), 8u);
    // One undo returns to ten points, which shows that the refused Delete added no step of its
    // own.
    ASSERT_TRUE(view->undo());
    EXPECT_EQ(pathPoints().size(), 10u);
    EXPECT_TRUE(sameBits({pathPoint(3).getPosition()}, {kept}));
}

TEST_F(SceneGestureTest, DrawPathDrawsARouteOnTheFloorThatReplacesThePathAtTheRelease) {
    std::vector<bool> told;
    view->setDrawingPathListener([&told](bool on) { told.push_back(on); });
    EXPECT_EQ(key('p'), 1);
    EXPECT_TRUE(view->drawingPath());
    const std::size_t count = pathPoints().size();
    // The route is drawn on the floor at y = 0, but the new path must keep the height of the old
    // one.
    const double height = pathPoint(0).getY();
    const int x0 = 150, y0 = 400;
    send(FL_PUSH, x0, y0);
    for (int i = 1; i <= 20; ++i) {
        // The route bends as it goes: at i = 20 it reaches x0 + 300 and y0 - 80 - 133, which is
        // where the release is sent.
        send(FL_DRAG, x0 + 15 * i, y0 - 4 * i - (i * i) / 3);
        ASSERT_FALSE(view->stroke().empty());
        const Vector3 last = view->stroke().back();
        EXPECT_NEAR(last.y, 0, 1e-9) << "on the floor";
        int x, y;
        // Projecting the newest stroke point back to the window must give the mouse position, to
        // within one pixel of rounding.
        screenOf(last, x, y);
        EXPECT_NEAR(x, x0 + 15 * i, 1);
        EXPECT_NEAR(y, y0 - 4 * i - (i * i) / 3, 1);
    }
    // This is the route's pixel at i = 10: 150 across, and 40 plus 100 / 3 = 33 up.
    EXPECT_EQ(paintedAt(x0 + 150, y0 - 40 - 33), (std::array<int, 3>{255, 140, 0})) << "the route shows while drawn";
    // A copy is needed here, since the release empties the view's stroke.
    const std::vector<Vector3> stroke = view->stroke();
    send(FL_RELEASE, x0 + 300, y0 - 213);
    EXPECT_FALSE(view->drawingPath());
    EXPECT_TRUE(view->stroke().empty());
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
    ASSERT_EQ(pathPoints().size(), count);
    auto horizontal = [](const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); };
    EXPECT_LT(horizontal(pathPoints().front()->getPosition(), stroke.front()), 1e-6);
    EXPECT_LT(horizontal(pathPoints().back()->getPosition(), stroke.back()), 1e-6);
    for (const ControlPoint* p : pathPoints()) EXPECT_NEAR(p->getY(), height, 1e-9) << "at the path's height";
    EXPECT_TRUE(view->document().hasUnsavedEdits());

    // Drawing ended with the release, so a second drag over the floor must leave the new path as
    // it is.
    send(FL_PUSH, x0, y0);
    send(FL_DRAG, x0 + 50, y0 - 50);
    send(FL_RELEASE, x0 + 50, y0 - 50);
    EXPECT_EQ(pathPoints().size(), count);
    EXPECT_LT(horizontal(pathPoints().front()->getPosition(), stroke.front()), 1e-6) << "one drag only";
}

// With Ctrl as well the drag scales the path about the pivot, as far as the
// mouse's distance from the pivot on the floor grows.
TEST_F(SceneGestureTest, AltShiftCtrlDragScalesTheWholePathAboutThePivot) {
    const std::vector<Vector3> before = pathPositions();
    // With the first point as pivot, the fixed point of the scaling is known exactly from the
    // positions before the drag.
    view->document().setPathPivot(PathPivot::First);
    const Vector3 pivot = before.front();
    int x, y;
    screenOf(before[4], x, y);
    dragFrom(before[4], 40, 30, FL_ALT | FL_SHIFT | FL_CTRL);
    const std::vector<Vector3> after = pathPositions();
    const Vector3 mouse = worldUnder(x + 40, y + 30, before[4].y);
    // The expected factor is the mouse's distance from the pivot over the dragged point's
    // distance, both measured horizontally: from 40 to 50 would be 1.25.
    const double scale = std::hypot(mouse.x - pivot.x, mouse.z - pivot.z) /
                         std::hypot(before[4].x - pivot.x, before[4].z - pivot.z);
    EXPECT_GT(std::abs(scale - 1), 0.05) << "no scale";
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_NEAR(after[i].minus(pivot).minus(before[i].minus(pivot).scaled(scale)).length(), 0, 1e-4)
            << "point " << i;
    ASSERT_TRUE(view->undo());
    EXPECT_TRUE(sameBits(pathPositions(), before)) << "one edit for the whole drag";
}

// Escape in the middle of each gesture leaves everything as the press found
// it, makes no edit and ends the gesture.
TEST_F(SceneGestureTest, EscapeDuringAnyGestureCancelsIt) {
    struct {
        const char* what;
        int state;
        bool drawPath;
    } cases[] = {{"several points", 0, false},
                 {"whole path", FL_ALT, false},
                 {"turn", FL_ALT | FL_SHIFT, false},
                 {"scale", FL_ALT | FL_SHIFT | FL_CTRL, false},
                 {"band", FL_SHIFT, false},
                 {"route", 0, true}};
    for (const auto& c : cases) {
        // The plain click drops what the previous case left selected, so each case begins with
        // points 4 and 5.
        click(pathPoint(4).getPosition());
        click(pathPoint(5).getPosition(), FL_SHIFT);
        const std::vector<Vector3> before = pathPositions();
        const std::set<std::size_t> selectedBefore = selected();
        // Switched on after the clicks above, which would otherwise be taken as presses in drawing
        // mode.
        if (c.drawPath) view->setDrawingPath(true);
        int x, y;
        screenOf(pathPoint(5).getPosition(), x, y);
        // The band and the route have to start away from any marker. The other gestures press on
        // point 5, which is selected.
        if (c.state == FL_SHIFT || c.drawPath) {
            y += 60;  // on the floor below the points
            emptySpotNear(x, y);
        }
        send(FL_PUSH, x, y, FL_LEFT_MOUSE, c.state);
        send(FL_DRAG, x + 30, y + 40, FL_LEFT_MOUSE, c.state | FL_BUTTON1);
        send(FL_DRAG, x + 60, y + 70, FL_LEFT_MOUSE, c.state | FL_BUTTON1);
        EXPECT_EQ(key(FL_Escape, FL_BUTTON1), 1) << c.what;
        // The button is still down after Escape, so more mouse events follow. They must neither
        // resume the cancelled gesture nor start a new one.
        send(FL_DRAG, x + 90, y + 90, FL_LEFT_MOUSE, c.state);
        send(FL_RELEASE, x + 90, y + 90, FL_LEFT_MOUSE, c.state);
        EXPECT_TRUE(sameBits(pathPositions(), before)) << c.what;
        EXPECT_EQ(selected(), selectedBefore) << c.what;
        EXPECT_FALSE(view->document().hasUnsavedEdits()) << c.what;
        EXPECT_FALSE(view->drawingPath()) << c.what;
        EXPECT_TRUE(view->stroke().empty()) << c.what;
    }
}

}  // namespace
