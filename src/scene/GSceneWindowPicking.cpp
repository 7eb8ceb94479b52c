#include "scene/GSceneWindow.h"

#include <FL/Fl.H>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kSelectBufferSize = 512;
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

// Hit records are (name count, min depth, max depth, names...); the result is
// the last name of the last record, so the point drawn last wins. A negative
// count means the buffer overflowed.
int lastHitName(const GLuint* buffer, GLint hits) {
    int name = 0;
    GLint i = 0;
    for (GLint record = 0; record < hits; ++record) {
        const GLuint count = buffer[i];
        i += 3;
        if (count > 0) name = static_cast<int>(buffer[i + count - 1]);
        i += count;
    }
    return name;
}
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
        return 1;
    case FL_SHOW:
        show();
        return 1;
    default:
        return 0;
    }
}

void GSceneWindow::pressMouse() {
    lastMouseX = Fl::event_x();
    lastMouseY = Fl::event_y();
    dragButton = Fl::event_button();
    if (dragButton != FL_LEFT_MOUSE) return;
    pickedName = pickPoint();
    deselectAllPoints();
    if (pickedName > 0) {
        selectPoint(pickedName);
        pointPressed = true;
    }
    damage(1);
}

void GSceneWindow::dragMouse(GCamera& cam) {
    if (dragButton == FL_LEFT_MOUSE) {
        if (pickedName > 0) dragPickedPoint(cam);
        damage(1);
    } else if (cameraMode == kFreeCamera && dragButton == FL_RIGHT_MOUSE) {
        orbitCamera(cam);
    } else if (cameraMode == kFreeCamera && dragButton == FL_MIDDLE_MOUSE) {
        zoomCamera(cam);
    }
}

// While a point is dragged every drag sets pointMoved and this clears it
// again, so the figure is re-laid once, at the release.
void GSceneWindow::releaseMouse() {
    if (pointPressed) {
        if (!pointMoved) {
            pathEdit.applyToFigure();
            pointPressed = false;
            recordEdit();
        } else {
            pointMoved = false;
        }
    }
    damage(1);
}

// Moves the picked point to where the mouse ray meets the horizontal plane
// through it, or with Ctrl the plane of constant z through it.
void GSceneWindow::dragPickedPoint(GCamera& cam) {
    pointMoved = true;
    ControlPoint* dragged = nullptr;
    for (ControlPoint& point : controlPoints) {
        if (point.getName() != pickedName) continue;
        if (!point.isSelected()) point.toggleSelected();
        dragged = &point;
    }
    lastMouseX = Fl::event_x();
    lastMouseY = Fl::event_y();
    if (!dragged) return;

    make_current();
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const Vector3 eye(cam.eyeX(), cam.eyeY(), cam.eyeZ());
    Vector3 near = eye;  // stays the eye if unprojecting fails
    unprojectPoint(lastMouseX, viewport[3] - lastMouseY - 1, 0.0, near.x, near.y, near.z);

    const Vector3 p = dragged->getPosition();
    const bool keepDepth = Fl::event_state() & FL_CTRL;
    const double denominator = keepDepth ? eye.z - near.z : eye.y - near.y;
    // A ray (nearly) parallel to the plane meets it nowhere useful.
    if (std::abs(denominator) <= kParallelTolerance * near.minus(eye).length()) return;
    const double t = (keepDepth ? eye.z - p.z : eye.y - p.y) / denominator;
    Vector3 q = eye.plus(near.minus(eye).scaled(t));
    // The plane's own coordinate stays exactly as it was, free of rounding.
    if (keepDepth)
        q.z = p.z;
    else
        q.y = p.y;
    dragged->setPosition(q.x, q.y, q.z);
}

void GSceneWindow::orbitCamera(GCamera& cam) {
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
    const double dy = (Fl::event_y() - lastMouseY) * (5 * sceneSize) / h();
    cam.zoom(dy);
    lastMouseX = Fl::event_x();
    lastMouseY = Fl::event_y();
    damage(1);
}

// Draws the control points in selection mode under a 5 x 5 pick matrix at
// the mouse; returns the picked name, 0 for none.
int GSceneWindow::pickPoint() {
    make_current();
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLuint buffer[kSelectBufferSize];
    glSelectBuffer(kSelectBufferSize, buffer);
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(0);

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPickMatrix(Fl::event_x(), viewport[3] - Fl::event_y(), kPickRegion, kPickRegion,
                  viewport);
    setupView(false);
    draw_control_points(false);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glFlush();

    return lastHitName(buffer, glRenderMode(GL_RENDER));
}

void GSceneWindow::deselectAllPoints() {
    for (ControlPoint& point : controlPoints)
        if (point.isSelected()) point.toggleSelected();
}

void GSceneWindow::selectPoint(int name) {
    for (ControlPoint& point : controlPoints)
        if (point.getName() == name && !point.isSelected()) point.toggleSelected();
}

// World coordinates of a window point, through the matrices and viewport
// current in OpenGL; the outputs stay as given if the matrices are singular.
void GSceneWindow::unprojectPoint(double x, double y, double depth, double& ox, double& oy,
                                  double& oz) {
    make_current();
    GLdouble modelview[16];
    GLdouble projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    gluUnProject(x, y, depth, modelview, projection, viewport, &ox, &oy, &oz);
}
