// GSceneWindow: the main window's 3D view, owning the motion, path, scene objects and cameras.
#pragma once

#include "camera/CameraFit.h"
#include "camera/GCamera.h"
#include "document/Document.h"
#include "math/Vector3.h"
#include "path/PathTransform.h"
#include "render/FloorDrawing.h"
#include "render/OriginalGhost.h"
#include "view/PickRegion.h"
#include "view/ViewOptions.h"

#include <FL/Fl_Gl_Window.H>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class Fl_Value_Slider;
class Fl_Value_Output;

namespace kestrune {

class FrameTimeReceiver;

// The OpenGL view of the main window, over the document it shows: the
// cameras and the projection, the order of the draw passes, and the mouse,
// which picks and drags the control points and moves the free camera. The
// file commands ask for file names here and are carried out by the document;
// the view then fits the playback widgets and the cameras to the clip.
class GSceneWindow : public Fl_Gl_Window {
public:
    // Asks the user for a file: (message, pattern, start folder) -> path or null.
    using FileChooser = std::function<const char*(const char*, const char*, const char*)>;

    GSceneWindow(int x, int y, int w, int h);
    ~GSceneWindow() override;

    void draw() override;
    int handle(int event) override;

    Document& document() { return document_; }
    const Document& document() const { return document_; }
    const ViewOptions& options() const { return options_; }

    // Widgets driven by the scene view; owned by the main window.
    void setFrameSlider(Fl_Value_Slider* slider) { frameSlider = slider; }
    void setRunButton(FrameTimeReceiver* button) { runButton = button; }
    void setFrameRateSlider(Fl_Value_Slider* slider) { frameRateSlider = slider; }
    void setFrameCountOutput(Fl_Value_Output* output) { frameCountOutput = output; }
    // Shows the document at this frame (clamped into the clip).
    void showFrame(double frame);

    void setNumControlPoints(double n);
    void setShowActualPath(bool on);
    void setShowBoundBox(bool on);
    void setStrobing(bool on);
    void setNumStrobes(double n);
    void setStrobeFrameDelay(double n);
    void setShowSkeleton(bool on);
    void setShowSkin(bool on);
    void setShowJoints(bool on);
    void setAdjustOffsets(bool on);
    void setAdjustRotation(bool on);
    // Vertical field of view of every camera, in degrees; redraw.
    void setFieldOfView(double degrees);
    void setKeepSpeed(bool on);
    void setKeepFeetPlanted(bool on);
    void setShowPlants(bool on);
    // "Show Original": the motion as the file holds it beside the edit.
    void setShowOriginal(bool on);
    // "Show Speed": the path coloured by the edit's change of speed, with a
    // tick every second of motion and the current frame marked.
    void setShowSpeed(bool on);
    void changeCameraMode(int mode);

    void setMode(int mode);
    void resetFreeCamera();
    // The free camera's first view of the current scene, in any mode: the
    // start view before a load, else the whole clip from the side of its
    // path, turning about its centre.
    void fitFreeCamera();
    GCamera& currentCamera();
    void setupView(bool resetProjection);

    // The light marker's drawn radius.
    double lightRadius() const;

    // Drawing passes; each element drawer takes the shadow flag.
    void draw_scene(bool shadow);
    void draw_control_points(bool shadow);
    void draw_path(bool shadow);
    void draw_actual_path(bool shadow);
    void drawPlants(bool shadow);
    void draw_bound_box(bool shadow);
    void draw_figure(bool shadow);
    void drawOriginal(bool shadow);
    void drawSpeedTicks(bool shadow);
    void draw_floor(bool shadow);
    // What a gesture in progress shows: the route being drawn, the band.
    void drawGesture();

    // Picking and mouse interaction.
    int pickPoint();
    PickRegion pickRegion(double x, double y, double width, double height);
    void deselectAllPoints();
    void selectPoint(int name);
    void unprojectPoint(double x, double y, double depth, double& ox, double& oy,
                        double& oz);
    // The point of the drawn path curve under a window point (toolkit
    // coordinates), the nearest in depth; nothing when the curve is not there.
    std::optional<Vector3> curvePointAt(int x, int y);
    // Removes the selected path points (the light stays) as one edit; false
    // when none is selected or too few would remain.
    bool deleteSelectedPoints();
    // "Draw Path": the next left drag on the floor draws a new route for the
    // path. Asked again, or Escape, gives it up.
    void setDrawingPath(bool on);
    bool drawingPath() const { return drawingPath_; }
    // Told when Draw Path is taken up or given up.
    void setDrawingPathListener(std::function<void(bool)> listener) { drawingPathListener_ = std::move(listener); }
    // The route drawn so far, on the floor.
    const std::vector<Vector3>& stroke() const { return stroke_; }

    // File commands: the Load and Save As commands ask for a file first.
    void readBVHFile();
    // The Load command without the chooser: errors are reported as for Load.
    void loadBVHFile(const std::string& path);
    void saveBVHFile();
    void saveBVHFileAs();
    // When the editor regains focus: offers to load the clip's file again
    // when another program changed it (see Document::offerReloadOfChangedFile).
    void reloadIfChangedOnDisk();
    // "Save Range As": the marked frames only, to a file the user chooses.
    void saveBVHRangeAs();
    void setFileChooser(FileChooser chooser) { fileChooser_ = std::move(chooser); }
    void setDialogs(Dialogs dialogs) { document_.setDialogs(std::move(dialogs)); }
    // What every view made afterwards asks through until it is given others:
    // the toolkit's chooser and dialogs at start. A test program puts answers
    // here that come at once, so that no view it makes waits on a modal window.
    static void setStartingQuestions(FileChooser chooser, Dialogs dialogs);

    // Undo and redo of the document's edits; a drag in progress is finished
    // first: its step is made at the release.
    bool undo();
    bool redo();
    void resetPath();

    GCamera& freeCamera() { return freeCamera_; }
    GCamera& followCamera() { return followCamera_; }
    GCamera& rotationCamera() { return rotationCamera_; }
    // (0, sceneSize / 2, 0): where the start scene's free and rotation cameras look.
    const Vector3& sceneCentre() const { return sceneCentre_; }
    // The left press picked a point and the path has not been re-laid since.
    bool pointPressed() const { return pointPressed_; }
    // Ends a drag in progress without an edit: a dragged point goes back where
    // the press found it, and the rest of the drag moves nothing. False when
    // no button was held. Escape in the view and a load do this first.
    bool cancelDrag();
    // The name the last left press picked, 0 for none.
    int pickedName() const { return pickedName_; }

private:
    // Sets one view option (converted to its type) and redraws.
    template <class T, class V>
    void setOption(T ViewOptions::*option, V value) {
        options_.*option = static_cast<T>(value);
        damage(1);
    }
    // Fitting the widgets and the cameras to a loaded clip.
    void fitControlsToClip();
    void fitCamerasToClip();
    // The nearest zoom of every camera follows the scene's size.
    void scaleCameras();
    // The field of view and the window's shape.
    ViewShape viewShape() const;
    Vector3 cameraTarget() const;
    // Puts the current mode's camera where it looks from now; returns it.
    GCamera& placeCamera();

    // What a left drag does.
    enum class Gesture { None, MovePoints, MovePath, TurnPath, ScalePath, SelectBand, DrawStroke };

    // Steps of the mouse handling.
    void pressMouse();
    void dragMouse(GCamera& cam);
    void releaseMouse();
    int handleKey(int key);
    // The left press on nothing, on a point, or with Alt on a path point.
    void pressNothing(bool shift);
    void pressPoint(ControlPoint& picked, bool shift);
    void pressPath(Gesture gesture);
    void holdPressedPositions(bool pathOnly, bool selectedOnly);
    void dragPoints(GCamera& cam);
    void movePointsBy(const ControlPoint& dragged, const Vector3& to);
    void movePathTo(const Vector3& pressed, const Vector3& to);
    // Where the mouse ray meets the horizontal plane through a point (with
    // keepDepth, the plane of constant z); nothing where it runs along it.
    std::optional<Vector3> dragPlanePoint(GCamera& cam, const Vector3& through, bool keepDepth);
    std::optional<Vector3> floorPointUnderMouse(GCamera& cam);
    void extendStroke(GCamera& cam);
    void finishStroke();
    void selectInBand();
    // At the release: the band selects, the stroke is fitted, a click on one
    // of several selected points keeps only it.
    void endGesture();
    ControlPoint* pickedPoint();
    void orbitCamera(GCamera& cam);
    void zoomCamera(GCamera& cam);

    Document document_;
    ViewOptions options_;
    GCamera freeCamera_;
    GCamera followCamera_;
    GCamera rotationCamera_;
    Vector3 sceneCentre_{0, 30, 0};
    double lastMouseX = 0;
    double lastMouseY = 0;
    bool pointPressed_ = false;
    bool pointMoved = false;
    Gesture gesture_ = Gesture::None;
    // The points the drag moves, where the press found them.
    struct PressedPoint {
        ControlPoint* point;
        Vector3 at;
    };
    std::vector<PressedPoint> pressedPoints_;
    // Where the press found the picked point.
    Vector3 pressedPosition_;
    bool movedSincePress_ = false;
    // A click on one of several selected points leaves it selected alone.
    bool keepOnlyPickedOnClick_ = false;
    // The band's corner where the press was; the other follows the mouse.
    int bandX_ = 0;
    int bandY_ = 0;
    bool drawingPath_ = false;
    std::function<void(bool)> drawingPathListener_;
    std::vector<Vector3> stroke_;
    // What the whole-path drag has done so far to the points at the press.
    PathTransform pathTransform_;
    static constexpr int kNoButton = -10;
    int dragButton = kNoButton;
    int pickedName_ = 0;
    Fl_Value_Slider* frameSlider = nullptr;
    FrameTimeReceiver* runButton = nullptr;
    Fl_Value_Slider* frameRateSlider = nullptr;
    Fl_Value_Output* frameCountOutput = nullptr;
    FileChooser fileChooser_;
    OriginalGhost originalGhost_;
    FloorDrawing floorDrawing_;
};

}  // namespace kestrune
