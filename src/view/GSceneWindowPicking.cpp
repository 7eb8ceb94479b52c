// Mouse handling in the scene view: picking on the processor, dragging control points, orbiting and zooming.
#include "view/GSceneWindow.h"

#include <FL/Fl.H>
#include <GL/glu.h>

#include "render/MarkerShapes.h"
#include "render/SolidSphere.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace kestrune {

namespace {
constexpr double kPickRegion = 5.0;
// Degrees of orbit per radian of arc: 180 x 3.141519, not 180 / pi.
constexpr double kRotationGain = 565.47342;
// Relative size of the ray's component across the drag plane below which the
// ray counts as parallel to it.
constexpr double kParallelTolerance = 1e-9;

// A fast move at a small radius can push the ratio outside [-1, 1].
double clampedAsin(double ratio) {
    if (std::isnan(ratio)) return 0.0;
    return std::asin(std::clamp(ratio, -1.0, 1.0));
}

// The least depth of a marker's faces inside the region: the cube's quads
// or the light sphere's triangles, as they are drawn.
std::optional<double> markerDepth(const PickRegion& region, const ControlPoint& point, double size,
                                  double lightRadius) {
    const Vector3 at = point.getPosition();
    std::optional<double> nearest;
    auto keep = [&nearest](std::optional<double> depth) {
        if (depth && (!nearest || *depth < *nearest)) nearest = depth;
    };
    if (point.getKind() == ControlPoint::LightPoint) {
        const SolidSphere& sphere = lightSphere(lightRadius);
        const std::vector<GLfloat>& v = sphere.vertices();
        const std::vector<GLushort>& triangles = sphere.triangles();
        for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
            Vector3 corners[3];
            for (int k = 0; k < 3; ++k) {
                const GLfloat* c = &v[3 * triangles[t + k]];
                corners[k] = at.plus(Vector3(c[0], c[1], c[2]));
            }
            keep(region.polygonDepth(corners, 3));
        }
        return nearest;
    }
    const double h = size / 2.0;
    for (const CubeFace& face : kCubeFaces) {
        Vector3 corners[4];
        for (int k = 0; k < 4; ++k)
            corners[k] = at.plus(Vector3(face.corners[k][0] * h, face.corners[k][1] * h, face.corners[k][2] * h));
        keep(region.polygonDepth(corners, 4));
    }
    return nearest;
}

// The matrices and viewport current in OpenGL.
struct ViewMatrices {
    GLdouble modelview[16];
    GLdouble projection[16];
    GLint viewport[4];

    static ViewMatrices current() {
        ViewMatrices view;
        glGetDoublev(GL_MODELVIEW_MATRIX, view.modelview);
        glGetDoublev(GL_PROJECTION_MATRIX, view.projection);
        glGetIntegerv(GL_VIEWPORT, view.viewport);
        return view;
    }
};
}  // namespace

int GSceneWindow::handle(int event) {
    GCamera& cam = currentCamera();
    switch (event) {
    case FL_PUSH:
        pressMouse();
        return 1;
    case FL_DRAG:
        dragMouse(cam);
        releaseMouse();
        return 1;
    case FL_RELEASE:
        releaseMouse();
        endGesture();
        dragButton = kNoButton;
        return 1;
    case FL_SHOW:
        show();
        return 1;
    case FL_KEYBOARD:
    case FL_SHORTCUT:
        return handleKey(Fl::event_key());
    default:
        return 0;
    }
}

// Escape ends a drag, else Draw Path; Delete removes the selected points; P
// takes up Draw Path or gives it up.
int GSceneWindow::handleKey(int key) {
    const bool plain = !(Fl::event_state() & (FL_SHIFT | FL_CTRL | FL_ALT | FL_META));
    if (key == FL_Escape) {
        if (cancelDrag()) return 1;
        if (!drawingPath_) return 0;
        setDrawingPath(false);
        return 1;
    }
    if (key == FL_Delete && plain) return dragButton == kNoButton && deleteSelectedPoints();
    if (key == 'p' && plain && dragButton == kNoButton) {
        setDrawingPath(!drawingPath_);
        return 1;
    }
    return 0;
}

void GSceneWindow::pressMouse() {
    lastMouseX = Fl::event_x();
    lastMouseY = Fl::event_y();
    dragButton = Fl::event_button();
    if (dragButton != FL_LEFT_MOUSE) return;
    gesture_ = Gesture::None;
    movedSincePress_ = false;
    keepOnlyPickedOnClick_ = false;
    pressedPoints_.clear();
    if (drawingPath_) {
        gesture_ = Gesture::DrawStroke;
        stroke_.clear();
        extendStroke(currentCamera());
        damage(1);
        return;
    }
    pickedName_ = pickPoint();
    const bool shift = Fl::event_state() & FL_SHIFT;
    ControlPoint* picked = pickedPoint();
    if (!picked)
        pressNothing(shift);
    else if ((Fl::event_state() & FL_ALT) && picked->getKind() == ControlPoint::PathPoint)
        pressPath(!shift ? Gesture::MovePath
                         : (Fl::event_state() & FL_CTRL) ? Gesture::ScalePath : Gesture::TurnPath);
    else
        pressPoint(*picked, shift);
    damage(1);
}

bool GSceneWindow::cancelDrag() {
    if (dragButton == kNoButton) return false;
    for (const PressedPoint& pressed : pressedPoints_)
        pressed.point->setPosition(pressed.at.x, pressed.at.y, pressed.at.z);
    pressedPoints_.clear();
    stroke_.clear();
    if (gesture_ == Gesture::DrawStroke) setDrawingPath(false);
    gesture_ = Gesture::None;
    pointPressed_ = false;
    pointMoved = false;
    dragButton = kNoButton;
    damage(1);
    return true;
}

ControlPoint* GSceneWindow::pickedPoint() {
    if (pickedName_ <= 0) return nullptr;
    for (ControlPoint& point : document_.controlPoints())
        if (point.getName() == pickedName_) return &point;
    return nullptr;
}

void GSceneWindow::dragMouse(GCamera& cam) {
    if (dragButton == FL_LEFT_MOUSE) {
        if (gesture_ == Gesture::SelectBand) {
            lastMouseX = Fl::event_x();
            lastMouseY = Fl::event_y();
        } else if (gesture_ == Gesture::DrawStroke) {
            extendStroke(cam);
        } else if (pointPressed_ && pickedName_ > 0) {
            dragPoints(cam);
        }
        damage(1);
    } else if (options_.cameraMode == kFreeCamera && dragButton == FL_RIGHT_MOUSE) {
        orbitCamera(cam);
    } else if (options_.cameraMode == kFreeCamera && dragButton == FL_MIDDLE_MOUSE) {
        zoomCamera(cam);
    }
}

// While points are dragged every drag sets pointMoved and this clears it
// again, so the figure is re-laid once, at the release.
void GSceneWindow::releaseMouse() {
    if (pointPressed_) {
        if (!pointMoved) {
            pointPressed_ = false;
            if (gesture_ == Gesture::MovePath || gesture_ == Gesture::TurnPath || gesture_ == Gesture::ScalePath)
                document_.commitPathTransform(pathTransform_);
            else
                document_.commitPointMoves();
        } else {
            pointMoved = false;
        }
    }
    damage(1);
}

// Moves the picked point to where the mouse ray meets the horizontal plane
// through it, or with Ctrl the plane of constant z through it, and the other
// points the drag holds with it.
void GSceneWindow::dragPoints(GCamera& cam) {
    pointMoved = true;
    ControlPoint* dragged = nullptr;
    for (ControlPoint& point : document_.controlPoints()) {
        if (point.getName() != pickedName_) continue;
        if (gesture_ == Gesture::MovePoints && !point.isSelected()) point.toggleSelected();
        dragged = &point;
    }
    lastMouseX = Fl::event_x();
    lastMouseY = Fl::event_y();
    if (!dragged) return;
    // Ctrl keeps the depth of a move; with a turn or a scale it chose the gesture.
    const bool keepDepth = (gesture_ == Gesture::MovePoints || gesture_ == Gesture::MovePath) &&
                           (Fl::event_state() & FL_CTRL);
    const std::optional<Vector3> to = dragPlanePoint(cam, dragged->getPosition(), keepDepth);
    if (!to) return;
    movedSincePress_ = true;
    if (gesture_ == Gesture::MovePoints)
        movePointsBy(*dragged, *to);
    else
        movePathTo(pressedPosition_, *to);
}

std::optional<Vector3> GSceneWindow::dragPlanePoint(GCamera& cam, const Vector3& p, bool keepDepth) {
    make_current();
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const Vector3 eye(cam.eyeX(), cam.eyeY(), cam.eyeZ());
    Vector3 near = eye;  // stays the eye if unprojecting fails
    unprojectPoint(lastMouseX, viewport[3] - lastMouseY - 1, 0.0, near.x, near.y, near.z);

    const double denominator = keepDepth ? eye.z - near.z : eye.y - near.y;
    // A ray (nearly) parallel to the plane meets it nowhere useful.
    if (std::abs(denominator) <= kParallelTolerance * near.minus(eye).length()) return std::nullopt;
    const double t = (keepDepth ? eye.z - p.z : eye.y - p.y) / denominator;
    Vector3 q = eye.plus(near.minus(eye).scaled(t));
    // The plane's own coordinate stays exactly as it was, free of rounding.
    if (keepDepth)
        q.z = p.z;
    else
        q.y = p.y;
    return q;
}

void GSceneWindow::orbitCamera(GCamera& cam) {
    const double sceneSize = document_.sceneSize();
    const double dx = (Fl::event_x() - lastMouseX) * (-2 * sceneSize) / w();
    const double dy = (Fl::event_y() - lastMouseY) * (2 * sceneSize) / h();
    lastMouseX = Fl::event_x();
    lastMouseY = Fl::event_y();
    const double r = cam.radius();

    const double elevation = clampedAsin(dy / r) * kRotationGain + cam.elevation();
    cam.setElevation(std::clamp(elevation, -90.0, 90.0));

    double azimuth = clampedAsin(dx / r) * kRotationGain + cam.azimuth();
    if (azimuth > 360) azimuth -= 360;
    if (azimuth < 0) azimuth += 360;
    cam.setAzimuth(azimuth);
    damage(1);
}

void GSceneWindow::zoomCamera(GCamera& cam) {
    const double dy = (Fl::event_y() - lastMouseY) * (5 * document_.sceneSize()) / h();
    cam.zoom(dy);
    lastMouseX = Fl::event_x();
    lastMouseY = Fl::event_y();
    damage(1);
}

// The nearest in depth of the markers under a 5 x 5 square at the mouse, as
// the view draws them; of markers at the same depth the later in the list.
// Returns the picked name, 0 for none.
int GSceneWindow::pickPoint() {
    const PickRegion region = pickRegion(Fl::event_x(), Fl::event_y(), kPickRegion, kPickRegion);
    const double size = document_.layout().markerSize();
    int picked = 0;
    double nearest = std::numeric_limits<double>::infinity();
    for (const ControlPoint& point : document_.controlPoints()) {
        const std::optional<double> depth = markerDepth(region, point, size, lightRadius());
        if (depth && *depth <= nearest) {
            nearest = *depth;
            picked = point.getName();
        }
    }
    return picked;
}

// The rectangle about a window point (toolkit coordinates) through the
// matrices the view draws with.
PickRegion GSceneWindow::pickRegion(double x, double y, double width, double height) {
    make_current();
    setupView(true);
    const ViewMatrices view = ViewMatrices::current();
    return PickRegion(view.projection, view.modelview, view.viewport, x, view.viewport[3] - y, width, height);
}

void GSceneWindow::deselectAllPoints() {
    for (ControlPoint& point : document_.controlPoints())
        if (point.isSelected()) point.toggleSelected();
}

void GSceneWindow::selectPoint(int name) {
    for (ControlPoint& point : document_.controlPoints())
        if (point.getName() == name && !point.isSelected()) point.toggleSelected();
}

// World coordinates of a window point, through the matrices and viewport
// current in OpenGL; the outputs stay as given if the matrices are singular.
void GSceneWindow::unprojectPoint(double x, double y, double depth, double& ox, double& oy,
                                  double& oz) {
    make_current();
    const ViewMatrices view = ViewMatrices::current();
    gluUnProject(x, y, depth, view.modelview, view.projection, view.viewport, &ox, &oy, &oz);
}

}  // namespace kestrune
