#pragma once

#include "bvh/BVHFigure.h"
#include "bvh/ErrorReport.h"
#include "camera/GCamera.h"
#include "drawing/OriginalGhost.h"
#include "geometry/Vector3.h"
#include "path/ControlPoint.h"
#include "path/EditHistory.h"
#include "path/PathEdit.h"
#include "scene/CameraMode.h"
#include "scene/Dialogs.h"

#include <FL/Fl_Gl_Window.H>

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

class Fl_Value_Slider;
class Fl_Value_Output;
class FrameTimeReceiver;

// The OpenGL view of the main window. It owns the loaded motion, the edited
// root path, the pickable scene objects and the cameras; it draws the scene,
// turns mouse events into picking, dragging and camera moves, and carries out
// the Load, Save and Save As commands.
class GSceneWindow : public Fl_Gl_Window {
public:
    // Asks the user for a file: (message, pattern, start folder) -> path or null.
    using FileChooser = std::function<const char*(const char*, const char*, const char*)>;

    GSceneWindow(int x, int y, int w, int h);
    ~GSceneWindow() override;

    void draw() override;
    int handle(int event) override;

    // Widgets driven by the scene view; owned by the main window.
    void setFrameSlider(Fl_Value_Slider* slider) { frameSlider = slider; }
    void setRunButton(FrameTimeReceiver* button) { runButton = button; }
    void setFrameRateSlider(Fl_Value_Slider* slider) { frameRateSlider = slider; }
    void setFrameCountOutput(Fl_Value_Output* output) { frameCountOutput = output; }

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
    // The free camera's start view of the current scene, in any mode.
    void fitFreeCamera();
    GCamera& currentCamera();
    void setupView(bool resetProjection);

    // The frame slider's value truncated to an integer (0 without a slider).
    int currentFrame() const;
    // The current frame clamped into the loaded clip, for reads of the pose
    // outside the figure's own drawing (cameras, bounding box).
    int clampedFrame() const;

    // 1 for a figure 24 to 240 units tall (a person in centimetres, or in the
    // units of the common motion databases); otherwise the power of ten that
    // brings the figure into that span: 0.01 for a person in metres, 10 in
    // millimetres. A figure of no measurable size keeps 1.
    static double unitScaleFor(double figureHeight);
    // The light marker's drawn radius.
    double lightRadius() const;

    // Drawing passes; each element drawer takes the shadow flag.
    void draw_scene(bool shadow);
    void draw_control_points(bool shadow);
    void draw_path(bool shadow);
    void draw_actual_path(bool shadow);
    void draw_plants(bool shadow);
    void draw_bound_box(bool shadow);
    void draw_figure(bool shadow);
    void draw_original(bool shadow);
    void draw_speed_ticks(bool shadow);
    void draw_floor(bool shadow);

    // Picking and mouse interaction.
    int pickPoint();
    void deselectAllPoints();
    void selectPoint(int name);
    void unprojectPoint(double x, double y, double depth, double& ox, double& oy,
                        double& oz);

    // File commands.
    void readBVHFile();
    // The Load command without the chooser: errors are reported as for Load.
    void loadBVHFile(const std::string& path);
    void saveBVHFile();
    void saveBVHFileAs();
    void clearControlPoints();
    void addControlPoint(const Vector3& position);
    void appendPoint(const ControlPoint& point);
    void setFileChooser(FileChooser chooser) { fileChooser = std::move(chooser); }
    void setDialogs(Dialogs d) { dialogs = std::move(d); }

    // Undo and redo of the loaded clip's edits: points, light and switches.
    bool undo();
    bool redo();
    // "Reset Path": the control points back where the load (or the last
    // rebuild) sampled them, re-laid; one undoable step.
    void resetPath();
    bool hasUnsavedEdits() const { return history->hasUnsavedEdits(); }
    const EditHistory& editHistory() const { return *history; }
    // Before an action that would drop unsaved edits, asks whether to save,
    // discard or cancel; true when the action may go on.
    bool settleUnsavedEdits(const std::string& beforeWhat);
    // Told whenever the clip, its edits or their saved state change.
    void setEditListener(std::function<void()> listener) { editListener = std::move(listener); }
    // The current frame, its time and the frame count, then the warnings of
    // the load: the text of the status line under the view.
    std::string statusText() const;

    GCamera freeCamera;
    GCamera followCamera;
    GCamera rotationCamera;
    std::list<ControlPoint> controlPoints;
    int nextPointName = 4;
    double lastMouseX = 0;
    double lastMouseY = 0;
    double sceneSize = 60.0;
    Vector3 sceneCentre{0, 30, 0};
    // Sizes the picture fixes in units (joint spheres, light marker, floor,
    // camera distances, the light's fall-off) are multiplied by this, so a clip
    // in metres looks as the same clip in centimetres: see unitScaleFor.
    double unitScale = 1.0;
    int cameraMode = kFreeCamera;
    BVHFigure figure;
    PathEdit pathEdit{figure};
    bool pointPressed = false;
    bool pointMoved = false;
    Fl_Value_Slider* frameSlider = nullptr;
    FrameTimeReceiver* runButton = nullptr;
    int numControlPoints = 10;
    bool showActualPath = true;
    bool strobing = false;
    int numStrobes = 5;
    int strobeFrameDelay = 1;
    Fl_Value_Slider* frameRateSlider = nullptr;
    Fl_Value_Output* frameCountOutput = nullptr;
    bool showBoundBox = false;
    bool showPlants = false;
    bool showOriginal = false;
    double fieldOfView = 45.0;
    int dragButton = -10;
    int pickedName = 0;

private:
    // Steps of the file commands.
    void fitControlsToClip();
    void rebuildPath();
    void rescaleScene();
    void reLayIfItDependsOnAdjusting();
    void reLayAsAnEdit();
    void applyUnitScale(double scale);
    void finishSave(const std::string& writtenName, RootSamples before);
    void replacePathPoints(const std::vector<Vector3>& positions);
    void recordEdit();
    void historyMoved();
    void editChanged();
    void alertFailure(const std::string& what, const std::string& name, int code,
                      const ReportRecorder& reports);

    // Steps of the mouse handling.
    void pressMouse();
    void dragMouse(GCamera& cam);
    void releaseMouse();
    void dragPickedPoint(GCamera& cam);
    void orbitCamera(GCamera& cam);
    void zoomCamera(GCamera& cam);

    FileChooser fileChooser;
    Dialogs dialogs = toolkitDialogs();
    std::unique_ptr<EditHistory> history;
    std::function<void()> editListener;
    std::vector<std::string> loadWarnings;
    OriginalGhost originalGhost;
};
