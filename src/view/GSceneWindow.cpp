// The scene view's construction, display switches, cameras and view setup.
#include "view/GSceneWindow.h"

#include "camera/CameraFit.h"
#include "math/BoundBox.h"
#include "render/GLHelpers.h"
#include "view/ChooseFile.h"
#include "view/ToolkitDialogs.h"

#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace kestrune {

namespace {
// The start scene's rotation camera stands this many scene sizes from the origin.
constexpr double kStartRotationRadii = 3;
constexpr double kStartFreeCameraMargin = 10;
constexpr double kFirstViewElevation = 30;
// Share of the view's half-width and half-height left free around what a
// camera frames.
constexpr double kFrameMargin = 0.1;

bool isFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

struct StartingQuestions {
    GSceneWindow::FileChooser chooser = chooseFile;
    Dialogs dialogs = toolkitDialogs();
};

StartingQuestions& startingQuestions() {
    static StartingQuestions questions;
    return questions;
}
}  // namespace

void GSceneWindow::setStartingQuestions(FileChooser chooser, Dialogs dialogs) {
    startingQuestions() = {std::move(chooser), std::move(dialogs)};
}

GSceneWindow::GSceneWindow(int x, int y, int w, int h)
    : Fl_Gl_Window(x, y, w, h, "3D GL Window"), fileChooser_(startingQuestions().chooser) {
    mode(FL_RGB | FL_DOUBLE | FL_DEPTH | FL_STENCIL);
    ensureGlutInitialised();
    document_.setDialogs(startingQuestions().dialogs);
    const double sceneSize = document_.sceneSize();
    sceneCentre_ = Vector3(0, 0.5 * sceneSize, 0);
    resetFreeCamera();
    rotationCamera_.setCentre(sceneCentre_.x, sceneCentre_.y, sceneCentre_.z);
    rotationCamera_.setRadius(kStartRotationRadii * sceneSize);
    rotationCamera_.setAzimuth(std::atan2(1.5 * sceneSize, sceneSize));
    rotationCamera_.setElevation(30);
}

GSceneWindow::~GSceneWindow() = default;

void GSceneWindow::showFrame(double frame) {
    document_.setCurrentFrame(static_cast<int>(frame));
    damage(1);
}

// The loaded clip's path is sampled again from its root at once.
void GSceneWindow::setNumControlPoints(double n) {
    document_.setNumControlPoints(static_cast<int>(n));
    if (document_.hasFrames()) damage(1);
}

void GSceneWindow::setShowActualPath(bool on) { setOption(&ViewOptions::showActualPath, on); }

void GSceneWindow::setShowBoundBox(bool on) { setOption(&ViewOptions::showBoundBox, on); }

void GSceneWindow::setStrobing(bool on) { setOption(&ViewOptions::strobing, on); }

void GSceneWindow::setNumStrobes(double n) { setOption(&ViewOptions::numStrobes, n); }

void GSceneWindow::setStrobeFrameDelay(double n) { setOption(&ViewOptions::strobeFrameDelay, n); }

void GSceneWindow::setShowSkeleton(bool on) {
    document_.figure().setShowSkeleton(on);
    damage(1);
}

void GSceneWindow::setShowSkin(bool on) {
    document_.figure().setShowSkin(on);
    damage(1);
}

void GSceneWindow::setShowJoints(bool on) {
    document_.figure().setShowJoints(on);
    damage(1);
}

void GSceneWindow::setAdjustOffsets(bool on) {
    document_.setAdjustOffsets(on);
    damage(1);
}

void GSceneWindow::setAdjustRotation(bool on) {
    document_.setAdjustRotation(on);
    damage(1);
}

void GSceneWindow::setKeepFeetPlanted(bool on) {
    document_.setKeepFeetPlanted(on);
    damage(1);
}

void GSceneWindow::setShowPlants(bool on) {
    options_.showPlants = on;
    document_.setLocatePlants(on);
    damage(1);
}

void GSceneWindow::setShowOriginal(bool on) { setOption(&ViewOptions::showOriginal, on); }

void GSceneWindow::setShowSpeed(bool on) { setOption(&ViewOptions::showSpeed, on); }

void GSceneWindow::setFieldOfView(double degrees) { setOption(&ViewOptions::fieldOfView, degrees); }

void GSceneWindow::setKeepSpeed(bool on) {
    document_.setKeepSpeed(on);
    damage(1);
}

void GSceneWindow::changeCameraMode(int mode) {
    setMode(mode);
    damage(1);
}

void GSceneWindow::setMode(int mode) {
    options_.cameraMode = mode;
    std::cout << "Mode = " << mode << std::endl;
    resetFreeCamera();
}

void GSceneWindow::resetFreeCamera() {
    if (options_.cameraMode == kFreeCamera) fitFreeCamera();
    damage(1);
}

// Before a load, the start view; with a clip, a view of the whole clip from
// the side across which its path spreads least, turning about its centre.
void GSceneWindow::fitFreeCamera() {
    const SceneLayout& layout = document_.layout();
    const double s = layout.height();
    if (!layout.holdsFigure()) {
        freeCamera_.setPivot(Vector3());
        freeCamera_.setCentre(sceneCentre_.x, sceneCentre_.y, sceneCentre_.z);
        freeCamera_.setRadius(3 * s + kStartFreeCameraMargin * layout.scale());
        // The arc tangent's radians are used as degrees; that is the start view.
        freeCamera_.setAzimuth(std::atan2(1.5 * s, s));
        freeCamera_.setElevation(30);
        return;
    }
    const Vector3 low = layout.reachLow(), high = layout.reachHigh();
    const Vector3 centre = layout.centre();
    const double azimuth = high.x - low.x >= high.z - low.z ? 0 : 90;
    freeCamera_.setCentre(centre.x, centre.y, centre.z);
    freeCamera_.setRadius(boxFittingDistance(low, high, azimuth, kFirstViewElevation, viewShape(), kFrameMargin));
    freeCamera_.setAzimuth(azimuth);
    freeCamera_.setElevation(kFirstViewElevation);
    freeCamera_.setPivot(centre);
}

ViewShape GSceneWindow::viewShape() const {
    return {std::clamp(options_.fieldOfView, 1.0, 179.0), static_cast<double>(std::max(w(), 1)) / std::max(h(), 1)};
}

GCamera& GSceneWindow::currentCamera() {
    if (isFollowMode(options_.cameraMode)) return followCamera_;
    if (isRotationMode(options_.cameraMode)) return rotationCamera_;
    return freeCamera_;
}

void GSceneWindow::scaleCameras() {
    for (GCamera* camera : {&freeCamera_, &followCamera_, &rotationCamera_})
        camera->setNearestRadius(document_.layout().nearestZoom());
}

double GSceneWindow::lightRadius() const { return document_.layout().lightRadius(); }

// What the follow and rotation modes look at: the root, the centre of the
// pose's box, or the point of the edited curve at the frame, without the
// sway about it.
Vector3 GSceneWindow::cameraTarget() const {
    const int cameraMode = options_.cameraMode;
    if (!document_.hasFrames() || !(isFollowMode(cameraMode) || isRotationMode(cameraMode))) return Vector3();
    const BVHFigure& figure = document_.figure();
    const int f = document_.currentFrame();
    Vector3 target;
    if (targetsBoxCentre(cameraMode)) {
        BoundBox box;
        figure.computeBoundBox(f, &box);
        target = box.centre();
    } else if (targetsCurve(cameraMode) && static_cast<std::size_t>(f) < figure.placementTrack.size()) {
        target = figure.placementTrack[static_cast<std::size_t>(f)].plus(figure.root->offset);
    } else {
        // The root is drawn at its place plus its OFFSET.
        target = figure.getRootPosition(f).plus(figure.root->offset);
    }
    // A pose holding infinite or undefined values gives nothing to look at.
    return isFinite(target) ? target : Vector3();
}

// The follow and rotation cameras stand where the whole figure shows about
// the target: at its reach from the field of view. Before a load they keep
// the start scene's offsets.
GCamera& GSceneWindow::placeCamera() {
    const SceneLayout& layout = document_.layout();
    const int cameraMode = options_.cameraMode;
    const double s = layout.height();
    const Vector3 target = cameraTarget();
    const double reachDistance = sphereFittingDistance(layout.figureReach(), viewShape(), kFrameMargin);
    if (isFollowMode(cameraMode)) {
        const double offset = layout.holdsFigure() ? reachDistance / std::sqrt(3.0) : s;
        followCamera_.setCentre(target.x, target.y, target.z);
        followCamera_.setEye(target.x + offset, target.y + offset, target.z + offset);
        return followCamera_;
    }
    if (isRotationMode(cameraMode)) {
        const BVHFigure& figure = document_.figure();
        const int f = document_.currentFrame();
        rotationCamera_.setCentre(target.x, target.y, target.z);
        if (layout.holdsFigure()) {
            rotationCamera_.setRadius(reachDistance);
            rotationCamera_.setPivot(target);
        }
        const double turn =
            figure.numFrames > 0 ? static_cast<double>(f) / figure.numFrames * 360.0 : 0.0;
        rotationCamera_.setAzimuth(turn);
        return rotationCamera_;
    }
    return freeCamera_;
}

void GSceneWindow::setupView(bool resetProjection) {
    const SceneLayout& layout = document_.layout();
    const GCamera& camera = placeCamera();
    const Vector3 eye(camera.eyeX(), camera.eyeY(), camera.eyeZ());
    const ViewShape shape = viewShape();
    glMatrixMode(GL_PROJECTION);
    if (resetProjection) glLoadIdentity();
    // 180 degrees or more would flatten the whole scene onto the screen.
    gluPerspective(shape.fieldOfView, shape.aspect, layout.height() / 6,
                   layout.farPlane(eye.minus(layout.centre()).length()));
    // A main window shrunk below its control column leaves the view no room,
    // or less than none; OpenGL takes no viewport smaller than a pixel.
    glViewport(0, 0, std::max(w(), 1), std::max(h(), 1));
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    camera.applyView();

    glClearDepth(1.0);
    glClearStencil(0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
}

}  // namespace kestrune
