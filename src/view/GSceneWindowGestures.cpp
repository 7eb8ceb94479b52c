// The view's editing gestures: selecting several points, moving and turning the whole path, inserting and
// deleting points, and drawing a new route on the floor.
#include "view/GSceneWindow.h"

#include <FL/Fl.H>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace kestrune {

namespace {
// The square a double-click looks for the curve in, in pixels: a line is
// thinner than a marker, so it gets more room than a press on a point.
constexpr double kCurvePickRegion = 9.0;
// Samples per segment at most when the curve is looked for under the mouse.
constexpr int kMostCurveSamples = 64;
// A scaling drag shrinks or grows the path at most this far, or its inverse.
constexpr double kSmallestDragScale = 0.01;
const float kStrokeColour[3] = {1.0f, 0.55f, 0.0f};
const float kBandColour[3] = {1.0f, 1.0f, 1.0f};

bool isPathPoint(const ControlPoint& point) { return point.getKind() == ControlPoint::PathPoint; }
}  // namespace

// Shift on nothing starts a band; a plain press on nothing clears the
// selection, and as the second press of a double-click inserts a point on
// the curve under it.
void GSceneWindow::pressNothing(bool shift) {
    if (shift) {
        gesture_ = Gesture::SelectBand;
        bandX_ = Fl::event_x();
        bandY_ = Fl::event_y();
        return;
    }
    deselectAllPoints();
    if (Fl::event_clicks() == 0) return;
    if (const std::optional<Vector3> onCurve = curvePointAt(Fl::event_x(), Fl::event_y()))
        document_.insertControlPoint(*onCurve);
}

// Shift turns the point's selection over. A press on a point outside the
// selection selects it alone; on one inside, the drag moves the whole
// selection. Either way the drag moves what is selected.
void GSceneWindow::pressPoint(ControlPoint& picked, bool shift) {
    if (shift) {
        picked.toggleSelected();
        if (!picked.isSelected()) return;
    } else if (!picked.isSelected()) {
        deselectAllPoints();
        selectPoint(picked.getName());
    } else {
        keepOnlyPickedOnClick_ = true;
    }
    gesture_ = Gesture::MovePoints;
    pointPressed_ = true;
    pressedPosition_ = picked.getPosition();
    holdPressedPositions(false, true);
}

// Alt on a path point: the drag moves, turns or scales the whole path.
void GSceneWindow::pressPath(Gesture gesture) {
    gesture_ = gesture;
    pointPressed_ = true;
    pathTransform_ = PathTransform();
    pathTransform_.pivot = document_.pathPivot();
    if (const ControlPoint* picked = pickedPoint()) pressedPosition_ = picked->getPosition();
    holdPressedPositions(true, false);
}

void GSceneWindow::holdPressedPositions(bool pathOnly, bool selectedOnly) {
    pressedPoints_.clear();
    for (ControlPoint& point : document_.controlPoints())
        if ((!pathOnly || isPathPoint(point)) && (!selectedOnly || point.isSelected()))
            pressedPoints_.push_back({&point, point.getPosition()});
}

// The dragged point goes exactly where the mouse puts it, the others of the
// selection by the same step.
void GSceneWindow::movePointsBy(const ControlPoint& dragged, const Vector3& to) {
    const Vector3 step = to.minus(pressedPosition_);
    for (const PressedPoint& pressed : pressedPoints_) {
        const Vector3 at = pressed.point == &dragged ? to : pressed.at.plus(step);
        pressed.point->setPosition(at.x, at.y, at.z);
    }
}

// Every path point as the press found it, moved by the mouse's step, turned
// about the pivot by the mouse's angle about it, or scaled about the pivot as
// the mouse's distance from it (on the floor) grows or shrinks.
void GSceneWindow::movePathTo(const Vector3& pressed, const Vector3& to) {
    std::vector<Vector3> positions;
    positions.reserve(pressedPoints_.size());
    for (const PressedPoint& point : pressedPoints_) positions.push_back(point.at);
    const Vector3 pivot = pivotOf(positions, pathTransform_.pivot);
    if (gesture_ == Gesture::TurnPath) {
        const double from = std::atan2(pressed.x - pivot.x, pressed.z - pivot.z);
        const double onto = std::atan2(to.x - pivot.x, to.z - pivot.z);
        pathTransform_.degrees = (onto - from) * 180 / std::numbers::pi;
    } else if (gesture_ == Gesture::ScalePath) {
        const double from = std::hypot(pressed.x - pivot.x, pressed.z - pivot.z);
        const double onto = std::hypot(to.x - pivot.x, to.z - pivot.z);
        // A press on the pivot itself gives no distance to scale by.
        if (from > 1e-9 * std::max(1.0, document_.sceneSize()))
            pathTransform_.scale = std::clamp(onto / from, kSmallestDragScale, 1 / kSmallestDragScale);
    } else {
        pathTransform_.offset = to.minus(pressed);
    }
    const std::vector<Vector3> moved = transformedPoints(positions, pathTransform_);
    for (std::size_t k = 0; k < moved.size(); ++k)
        pressedPoints_[k].point->setPosition(moved[k].x, moved[k].y, moved[k].z);
}

void GSceneWindow::endGesture() {
    if (gesture_ == Gesture::SelectBand) selectInBand();
    if (gesture_ == Gesture::DrawStroke) finishStroke();
    if (gesture_ == Gesture::MovePoints && keepOnlyPickedOnClick_ && !movedSincePress_) {
        deselectAllPoints();
        selectPoint(pickedName_);
    }
    gesture_ = Gesture::None;
    pressedPoints_.clear();
    damage(1);
}

// The path points whose centres lie inside the band join the selection.
void GSceneWindow::selectInBand() {
    const double width = std::abs(lastMouseX - bandX_), height = std::abs(lastMouseY - bandY_);
    if (width < 1 || height < 1) return;
    const PickRegion band = pickRegion(0.5 * (lastMouseX + bandX_), 0.5 * (lastMouseY + bandY_), width, height);
    for (ControlPoint& point : document_.controlPoints())
        if (isPathPoint(point) && !point.isSelected() && band.contains(point.getPosition())) point.toggleSelected();
}

bool GSceneWindow::deleteSelectedPoints() {
    std::vector<int> names;
    for (const ControlPoint& point : document_.controlPoints())
        if (isPathPoint(point) && point.isSelected()) names.push_back(point.getName());
    if (names.empty() || !document_.deleteControlPoints(names)) return false;
    damage(1);
    return true;
}

std::optional<Vector3> GSceneWindow::curvePointAt(int x, int y) {
    PathEdit& path = document_.pathEdit();
    if (path.numSegments() == 0 || !document_.figure().root) return std::nullopt;
    const PickRegion region = pickRegion(x, y, kCurvePickRegion, kCurvePickRegion);
    const int samples = std::clamp(2 * path.frameSpacing, 1, kMostCurveSamples);
    double nearest = std::numeric_limits<double>::infinity();
    std::optional<Vector3> found;
    for (int segment = 0; segment < path.numSegments(); ++segment) {
        Vector3 a = path.curvePoint(segment, 0);
        for (int j = 1; j <= samples; ++j) {
            const Vector3 b = path.curvePoint(segment, static_cast<double>(j) / samples);
            const std::optional<PickRegion::SegmentHit> hit = region.segmentHit(a, b);
            if (hit && hit->depth < nearest) {
                nearest = hit->depth;
                found = a.plus(b.minus(a).scaled(hit->along));
            }
            a = b;
        }
    }
    return found;
}

void GSceneWindow::setDrawingPath(bool on) {
    if (on == drawingPath_) return;
    drawingPath_ = on;
    if (!on) stroke_.clear();
    if (drawingPathListener_) drawingPathListener_(on);
    damage(1);
}

// The mouse ray's meeting with the floor, in front of the eye.
std::optional<Vector3> GSceneWindow::floorPointUnderMouse(GCamera& cam) {
    const std::optional<Vector3> q = dragPlanePoint(cam, Vector3(), false);
    const Vector3 eye(cam.eyeX(), cam.eyeY(), cam.eyeZ());
    const Vector3 ahead = Vector3(cam.centre()[0], cam.centre()[1], cam.centre()[2]).minus(eye);
    if (!q || q->minus(eye).dot(ahead) <= 0) return std::nullopt;
    return q;
}

void GSceneWindow::extendStroke(GCamera& cam) {
    lastMouseX = Fl::event_x();
    lastMouseY = Fl::event_y();
    const std::optional<Vector3> q = floorPointUnderMouse(cam);
    if (q && (stroke_.empty() || q->minus(stroke_.back()).length() > 0)) stroke_.push_back(*q);
}

// The drawn route replaces the path; its points keep their heights.
void GSceneWindow::finishStroke() {
    const std::vector<Vector3> route = stroke_;
    setDrawingPath(false);
    if (route.size() >= 2) document_.replacePathWithStroke(route);
}

// The route as drawn so far, on the floor over everything, and the band as a
// rectangle in window coordinates.
void GSceneWindow::drawGesture() {
    if (stroke_.empty() && gesture_ != Gesture::SelectBand) return;
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glLineWidth(2);
    if (!stroke_.empty()) {
        glColor3fv(kStrokeColour);
        glBegin(GL_LINE_STRIP);
        for (const Vector3& p : stroke_) glVertex3d(p.x, p.y, p.z);
        glEnd();
    }
    if (gesture_ == Gesture::SelectBand) {
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        gluOrtho2D(0, std::max(w(), 1), std::max(h(), 1), 0);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glColor3fv(kBandColour);
        glBegin(GL_LINE_LOOP);
        glVertex2d(bandX_, bandY_);
        glVertex2d(lastMouseX, bandY_);
        glVertex2d(lastMouseX, lastMouseY);
        glVertex2d(bandX_, lastMouseY);
        glEnd();
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    }
    glPopAttrib();
}

}  // namespace kestrune
