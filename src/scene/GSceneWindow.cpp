/*
 * Runs the OpenGL window that shows a figure, its editable path and the light through one of three
 * cameras. The setters pass a switch on to the figure or the path edit, lay the path again where
 * the result depends on it, and ask for a redraw with damage(1); those that change the edit also
 * record it in the history. Distances follow sceneSize and unitScale, a power of ten taken from
 * the figure's height. setupView() sets the projection first, then finds the point to look at and
 * applies the camera that the mode picks.
 */
#include "scene/GSceneWindow.h"

#include "geometry/BoundBox.h"
#include "drawing/GLHelpers.h"

#include <FL/Fl_Value_Slider.H>
#include <FL/Fl_File_Chooser.H>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace {
// Lengths for a unitScale of 1; they are multiplied by the scale where it applies.
constexpr double kJointRadius = 0.5;
constexpr double kLightRadius = 5;
constexpr double kRotationRadius = 180;
constexpr double kNearestCameraRadius = 2;
constexpr double kFreeCameraMargin = 10;
constexpr double kFarPlaneMargin = 500;
// Figures of this height up to ten times it keep the sizes as they are.
constexpr double kUnitSpanStart = 24;
}  // namespace

GSceneWindow::GSceneWindow(int x, int y, int w, int h)
    : Fl_Gl_Window(x, y, w, h, "3D GL Window"),
      fileChooser([](const char* message, const char* pattern, const char* start) {
          return static_cast<const char*>(fl_file_chooser(message, pattern, start));
      }) {
    mode(FL_RGB | FL_DOUBLE | FL_DEPTH | FL_STENCIL);
    ensureGlutInitialised();
    sceneSize = 60.0;
    // Half the size up, so that the scene stands on y = 0: a size of 60 puts the centre at (0, 30,
    // 0).
    sceneCentre = Vector3(0, 0.5 * sceneSize, 0);
    cameraMode = kFreeCamera;
    // Needs sceneSize, sceneCentre and the mode set above: it fits the camera only in free camera
    // mode.
    resetFreeCamera();
    rotationCamera.setCentre(sceneCentre.x, sceneCentre.y, sceneCentre.z);
    rotationCamera.setRadius(kRotationRadius);
    rotationCamera.setAzimuth(std::atan2(1.5 * sceneSize, sceneSize));
    rotationCamera.setElevation(30);

    nextPointName = 1;
    const double size = sceneSize / 12;
    // The light goes in first because the history below takes controlPoints.front() as its light.
    controlPoints.emplace_back(ControlPoint::LightPoint, -40, 40, 0, size, nextPointName++);
    controlPoints.emplace_back(ControlPoint::PathPoint, 4, 1, 4, size, nextPointName++);
    controlPoints.emplace_back(ControlPoint::PathPoint, 4, 5, -4, size, nextPointName++);
    pathEdit.setCurveKind(2);
    // The history puts path points back through this callback, which captures the window itself.
    history = std::make_unique<EditHistory>(
        figure, pathEdit, controlPoints.front(),
        [this](const std::vector<Vector3>& positions) { replacePathPoints(positions); });
}

GSceneWindow::~GSceneWindow() = default;

// The loaded clip's path is sampled again from its root at once.
void GSceneWindow::setNumControlPoints(double n) {
    numControlPoints = static_cast<int>(n);
    // Without a clip the number is only kept, for a later path to use.
    if (!figure.root || figure.numFrames <= 0) return;
    rebuildPath();
    // editChanged() is called only when the history reports true for the rebuild.
    if (history->recordRebuild(numControlPoints)) editChanged();
    damage(1);
}

void GSceneWindow::setShowActualPath(bool on) {
    showActualPath = on;
    damage(1);
}

void GSceneWindow::setShowBoundBox(bool on) {
    showBoundBox = on;
    damage(1);
}

void GSceneWindow::setStrobing(bool on) {
    strobing = on;
    damage(1);
}

void GSceneWindow::setNumStrobes(double n) {
    numStrobes = static_cast<int>(n);
    damage(1);
}

void GSceneWindow::setStrobeFrameDelay(double n) {
    strobeFrameDelay = static_cast<int>(n);
    damage(1);
}

void GSceneWindow::setShowSkeleton(bool on) {
    figure.setShowSkeleton(on);
    damage(1);
}

void GSceneWindow::setShowSkin(bool on) {
    figure.setShowSkin(on);
    damage(1);
}

void GSceneWindow::setShowJoints(bool on) {
    figure.setShowJoints(on);
    damage(1);
}

void GSceneWindow::setAdjustOffsets(bool on) {
    figure.setAdjustOffsets(on);
    // The switch is set before the re-lay, which reads it, and the edit is recorded last so that
    // it covers the result.
    reLayIfItDependsOnAdjusting();
    recordEdit();
    damage(1);
}

void GSceneWindow::setAdjustRotation(bool on) {
    figure.setAdjustRotation(on);
    reLayIfItDependsOnAdjusting();
    recordEdit();
    damage(1);
}

void GSceneWindow::setKeepFeetPlanted(bool on) {
    pathEdit.setKeepFeetPlanted(on);
    reLayAsAnEdit();
}

void GSceneWindow::setShowPlants(bool on) {
    showPlants = on;
    pathEdit.setLocatePlants(on);
    // Laid again after the switch is passed on; unlike reLayAsAnEdit(), this records no edit.
    if (figure.root) pathEdit.applyToFigure();
    damage(1);
}

void GSceneWindow::setShowOriginal(bool on) {
    showOriginal = on;
    damage(1);
}

void GSceneWindow::setShowSpeed(bool on) {
    pathEdit.setShowSpeed(on);
    damage(1);
}

// The plain re-lay reads the Adjust switches when drawing; Keep Speed turns
// the offsets and Keep Feet Planted bends the legs by them when re-laying.
void GSceneWindow::reLayIfItDependsOnAdjusting() {
    if (figure.root && (pathEdit.keepSpeed || pathEdit.keepFeetPlanted || showPlants)) pathEdit.applyToFigure();
}

void GSceneWindow::setFieldOfView(double degrees) {
    fieldOfView = degrees;
    damage(1);
}

void GSceneWindow::setKeepSpeed(bool on) {
    pathEdit.setKeepSpeed(on);
    reLayAsAnEdit();
}

// A switch of the re-lay changes it at once, without waiting for the next
// drag, as one undoable step.
void GSceneWindow::reLayAsAnEdit() {
    if (figure.root) pathEdit.applyToFigure();
    recordEdit();
    damage(1);
}

void GSceneWindow::changeCameraMode(int mode) {
    setMode(mode);
    damage(1);
}

void GSceneWindow::setMode(int mode) {
    cameraMode = mode;
    std::cout << "Mode = " << mode << std::endl;
    // Choosing the free camera, even again, drops the view the user had turned it to. Mode 0 also
    // looks through that camera but leaves it as it was.
    resetFreeCamera();
}

void GSceneWindow::resetFreeCamera() {
    if (cameraMode == kFreeCamera) fitFreeCamera();
    damage(1);
}

void GSceneWindow::fitFreeCamera() {
    const double s = sceneSize;
    freeCamera.setCentre(sceneCentre.x, sceneCentre.y, sceneCentre.z);
    // A sceneSize of 60 at a unitScale of 1 gives a radius of 190.
    freeCamera.setRadius(3 * s + kFreeCameraMargin * unitScale);
    // The arc tangent's radians are used as degrees; that is the start view.
    freeCamera.setAzimuth(std::atan2(1.5 * s, s));
    freeCamera.setElevation(30);
}

GCamera& GSceneWindow::currentCamera() {
    if (isFollowMode(cameraMode)) return followCamera;
    if (isRotationMode(cameraMode)) return rotationCamera;
    // Mode 0 ends here too, matching the last branch in setupView().
    return freeCamera;
}

double GSceneWindow::unitScaleFor(double figureHeight) {
    // Written as a negated comparison so that NaN is caught along with zero and negative heights,
    // for which the logarithm has no finite value.
    if (!(figureHeight > 0) || !std::isfinite(figureHeight)) return 1;
    // Rounds down to a power of ten: a height of 170 gives 170 / 24 = 7.08 and a scale of 1, while
    // 1.7 gives 0.0708 and a scale of 0.01.
    return std::pow(10.0, std::floor(std::log10(figureHeight / kUnitSpanStart)));
}

void GSceneWindow::applyUnitScale(double scale) {
    // The light's position is multiplied by the ratio to the previous scale, so applying the same
    // scale twice moves nothing. Going from 1 to 0.01 takes a light at (-40, 40, 0) to (-0.4, 0.4,
    // 0).
    const double change = scale / unitScale;
    unitScale = scale;
    // The light keeps its place relative to the scene.
    for (ControlPoint& point : controlPoints)
        if (point.getKind() == ControlPoint::LightPoint && change != 1)
            point.setPosition(point.getX() * change, point.getY() * change,
                              point.getZ() * change);
    // These sizes are computed from the constants rather than from their last values, so repeated
    // changes do not add up.
    figure.jointRadius = kJointRadius * scale;
    rotationCamera.setRadius(kRotationRadius * scale);
    for (GCamera* camera : {&freeCamera, &followCamera, &rotationCamera})
        camera->setNearestRadius(kNearestCameraRadius * scale);
}

double GSceneWindow::lightRadius() const { return kLightRadius * unitScale; }

int GSceneWindow::currentFrame() const {
    // A value between two frames is cut to the earlier one.
    return frameSlider ? static_cast<int>(frameSlider->value()) : 0;
}

int GSceneWindow::clampedFrame() const {
    // The inner max keeps the upper bound from falling below 0 when there are no frames, as
    // std::clamp requires; the result is then frame 0.
    return std::clamp(currentFrame(), 0, std::max(figure.numFrames - 1, 0));
}

void GSceneWindow::setupView(bool resetProjection) {
    glMatrixMode(GL_PROJECTION);
    // gluPerspective() multiplies onto the current matrix, so passing false keeps what the caller
    // has loaded there, such as a pick matrix.
    if (resetProjection) glLoadIdentity();
    // 180 degrees or more would flatten the whole scene onto the screen.
    const double fov = std::clamp(fieldOfView, 1.0, 179.0);
    // With a sceneSize of 60 and a unitScale of 1 the planes lie at 10 and 680.
    gluPerspective(fov, static_cast<double>(w()) / h(), sceneSize / 6,
                   3 * sceneSize + kFarPlaneMargin * unitScale);
    glViewport(0, 0, w(), h());
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    Vector3 target;
    // Only a clip with at least one frame has a pose to aim at; otherwise the target keeps its
    // default value.
    const bool loaded = frameSlider && figure.root && figure.numFrames > 0;
    if (loaded && (isFollowMode(cameraMode) || isRotationMode(cameraMode))) {
        // Clamped because the slider may stand beyond the clip's last frame.
        const int f = clampedFrame();
        if (targetsBoxCentre(cameraMode)) {
            BoundBox box;
            figure.computeBoundBox(f, &box);
            target = box.centre();
        } else {
            target = figure.getRootPosition(f);
        }
    }
    // A pose holding infinite or undefined values gives nothing to look at.
    if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z))
        target = Vector3();

    if (isFollowMode(cameraMode)) {
        const double s = sceneSize;
        followCamera.setCentre(target.x, target.y, target.z);
        // The same offset on each axis keeps the viewing direction fixed while the figure moves; a
        // size of 60 puts the eye about 104 from the target.
        followCamera.setEye(target.x + s, target.y + s, target.z + s);
        followCamera.applyView();
    } else if (isRotationMode(cameraMode)) {
        rotationCamera.setCentre(target.x, target.y, target.z);
        // The whole clip makes one turn around the target: frame 30 of 120 gives 90 degrees.
        const double turn = (frameSlider && figure.numFrames > 0)
                                ? frameSlider->value() / figure.numFrames * 360.0
                                : 0.0;
        rotationCamera.setAzimuth(turn);
        rotationCamera.applyView();
    } else {
        freeCamera.applyView();
    }

    // This and the next call only set the values that a later glClear() writes.
    glClearDepth(1.0);
    glClearStencil(0);
    glEnable(GL_DEPTH_TEST);
    // Less-or-equal lets something drawn again at the same depth still show.
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
}
