#include "app/PathEditorUI.h"

#include "app/LabelFit.h"
#include "app/MainWindow.h"
#include "app/RunButton.h"
#include "scene/DisplayName.h"
#include "scene/GSceneWindow.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Light_Button.H>
#include <FL/Fl_Value_Output.H>
#include <FL/Fl_Value_Slider.H>
#include <FL/Fl_Window.H>

#include <algorithm>

namespace {
const char* const programName = "Kestrune";

const char* const cameraViews[] = {
    "Free Camera",        "Follow Figure - Root", "Follow Figure - Mid Box",
    "Follow Figure - Curve", "Rotation w/ Root",  "Rotation w/ Mid Box",
    "Rotation w/ Curve",
};

Fl_Group* makeFrame(int x, int y, int w, int h, Fl_Boxtype box) {
    auto* group = new Fl_Group(x, y, w, h);
    group->box(box);
    return group;
}

Fl_Value_Slider* makeSlider(int x, int y, int w, int h, const char* label, double minimum,
                            double maximum, double value) {
    auto* slider = new Fl_Value_Slider(x, y, w, h, label);
    slider->type(FL_HOR_NICE_SLIDER);
    slider->bounds(minimum, maximum);
    slider->step(1);
    slider->value(value);
    return slider;
}

bool isOn(Fl_Widget* widget) { return static_cast<Fl_Button*>(widget)->value() != 0; }

double sliderValue(Fl_Widget* widget) { return static_cast<Fl_Valuator*>(widget)->value(); }
}  // namespace

template <PathEditorUI::Handler handler>
void PathEditorUI::dispatch(Fl_Widget* widget, void* data) {
    Fl_Widget* top = widget;
    while (top->parent()) top = top->parent();
    auto* ui = static_cast<PathEditorUI*>(top->user_data());
    (ui->*handler)(widget, data);
}

Fl_Light_Button* PathEditorUI::addToggle(int x, int y, int w, int h, const char* label, int value,
                                         Fl_Callback* callback, BoolSetter push) {
    auto* button = new Fl_Light_Button(x, y, w, h, label);
    button->value(value);
    button->callback(callback);
    (sceneWindow->*push)(value != 0);
    return button;
}

Fl_Value_Slider* PathEditorUI::addSlider(int x, int y, int w, int h, const char* label,
                                         double minimum, double maximum, double value,
                                         Fl_Callback* callback, NumberSetter push) {
    Fl_Value_Slider* slider = makeSlider(x, y, w, h, label, minimum, maximum, value);
    slider->callback(callback);
    (sceneWindow->*push)(value);
    return slider;
}

void PathEditorUI::buildWindow() {
    Fl::scheme("gleam");
    auto* window = new MainWindow(1082, 833, programName);
    window->onFileDropped = [this](const std::string& path) { fileDropped(path); };
    mainWindow = window;
    mainWindow->user_data(this);
    // Escape and the window's close button ask first when edits are unsaved.
    mainWindow->callback(dispatch<&PathEditorUI::closeRequested>);
    buildSceneWindow();
    buildControlColumn();
    buildPlaybackBar();
    buildNaturalEditsBar();
    buildStatusLine();
    mainWindow->end();
    fitLabels();
    fitWindowToScreen();
    installShortcuts();
    sceneWindow->setEditListener([this] { editStateChanged(); });
    editStateChanged();
}

void PathEditorUI::fitLabels() {
    for (Fl_Light_Button* button :
         {adjustOffsetsButton, adjustRotationButton, showActualPathButton, showSkeletonButton,
          showSkinButton, showJointsButton, showBoundBoxButton, strobingButton,
          static_cast<Fl_Light_Button*>(runButton), keepSpeedButton, showOriginalButton, showSpeedButton})
        widenToFitLabel(*button);
    fitLabelBesideWidget(*frameCountOutput);
}

// The view takes the room the window gains or loses; the control column keeps
// its width and the camera list its height down to a few lines.
void PathEditorUI::fitWindowToScreen() {
    constexpr int kMinimumWidth = 640;
    const int minimumHeight = mainWindow->h() - cameraBrowser->h() + 40;
    mainWindow->size_range(kMinimumWidth, minimumHeight);
    int x, y, w, h;
    Fl::screen_work_area(x, y, w, h);
    if (w < mainWindow->w() || h < mainWindow->h())
        mainWindow->size(std::max(kMinimumWidth, std::min(w, mainWindow->w())),
                         std::max(minimumHeight, std::min(h, mainWindow->h())));
}

void PathEditorUI::openAtStart(const char* path) {
    for (int i = 0; i < 200 && !sceneWindow->shown(); ++i) Fl::wait(0.01);
    sceneWindow->loadBVHFile(path);
}

void PathEditorUI::installShortcuts() {
    shortcuts.add(' ', 0, [this] { togglePlayback(); });
    shortcuts.add(FL_Left, 0, [this] { stepFrames(-1); });
    shortcuts.add(FL_Right, 0, [this] { stepFrames(1); });
    shortcuts.add(FL_Left, FL_SHIFT, [this] { stepFrames(-10); });
    shortcuts.add(FL_Right, FL_SHIFT, [this] { stepFrames(10); });
    shortcuts.add(FL_Home, 0, [this] { showFrame(frameSlider->minimum()); });
    shortcuts.add(FL_End, 0, [this] { showFrame(frameSlider->maximum()); });
    shortcuts.add('o', FL_CTRL, [this] { loadPressed(loadButton, nullptr); });
    shortcuts.add('s', FL_CTRL, [this] { savePressed(saveButton, nullptr); });
    shortcuts.add('s', FL_CTRL | FL_SHIFT, [this] { saveAsPressed(saveAsButton, nullptr); });
    shortcuts.add('f', 0, [this] { fitFreeCamera(); });
    shortcuts.add('z', FL_CTRL, [this] { sceneWindow->undo(); });
    shortcuts.add('z', FL_CTRL | FL_SHIFT, [this] { sceneWindow->redo(); });
    shortcuts.add('y', FL_CTRL, [this] { sceneWindow->redo(); });
    shortcuts.install(mainWindow);
}

void PathEditorUI::togglePlayback() {
    runButton->value(runButton->value() ? 0 : 1);
    runButton->syncSchedule();
}

void PathEditorUI::showFrame(double frame) {
    frameSlider->value(frameSlider->clamp(frame));
    frameSlider->do_callback();
}

void PathEditorUI::stepFrames(double count) { showFrame(frameSlider->value() + count); }

// As choosing the "Free Camera" line does.
void PathEditorUI::fitFreeCamera() {
    cameraBrowser->select(1);
    sceneWindow->changeCameraMode(kFreeCamera);
}

std::string mainWindowTitle(const std::string& fileName, bool unsavedEdits) {
    if (fileName.empty()) return programName;
    return (unsavedEdits ? "*" : "") + displayName(fileName) + " \u2014 " + programName;
}

void PathEditorUI::buildSceneWindow() {
    sceneWindow = new GSceneWindow(5, 5, 855, 715);
    sceneWindow->end();
    sceneWindow->box(FL_DOWN_FRAME);
    sceneWindow->align(FL_ALIGN_BOTTOM);
    mainWindow->resizable(sceneWindow);
}

void PathEditorUI::buildControlColumn() {
    Fl_Group* column = makeFrame(865, 5, 210, 765, FL_DOWN_FRAME);

    cameraBrowser = new Fl_Browser(880, 15, 185, 105, "Camera View");
    cameraBrowser->type(FL_HOLD_BROWSER);
    cameraBrowser->tooltip("F fits the free camera to the clip");
    cameraBrowser->callback(dispatch<&PathEditorUI::cameraViewChanged>, sceneWindow);
    column->resizable(cameraBrowser);
    for (const char* view : cameraViews) cameraBrowser->add(view);

    fovSlider = new Fl_Value_Slider(1030, 145, 25, 135, "FoV");
    fovSlider->bounds(1, 180);
    fovSlider->step(1);
    fovSlider->value(45);
    fovSlider->callback(dispatch<&PathEditorUI::fovChanged>, sceneWindow);
    sceneWindow->setFieldOfView(fovSlider->value());

    buildFilePanel();
    buildOptionsFrame();

    frameCountOutput = new Fl_Value_Output(980, 695, 80, 25, "Number Frames:");
    frameCountOutput->value(0);
    sceneWindow->setFrameCountOutput(frameCountOutput);

    buildStrobePanel();

    frameRateSlider = makeSlider(880, 730, 180, 20, "Frame Rate", 1, 100, 30);
    frameRateSlider->callback(dispatch<&PathEditorUI::frameRateChanged>);
    sceneWindow->setFrameRateSlider(frameRateSlider);
    column->end();
}

void PathEditorUI::buildFilePanel() {
    filePanel = makeFrame(880, 145, 145, 150, FL_DOWN_FRAME);
    saveButton = new Fl_Button(890, 230, 125, 25, "Save");
    saveButton->callback(dispatch<&PathEditorUI::savePressed>);
    saveAsButton = new Fl_Button(890, 260, 125, 25, "Save As");
    saveAsButton->callback(dispatch<&PathEditorUI::saveAsPressed>);
    // Tooltips open under their widget: only those that cover no other control.
    saveAsButton->tooltip("Ctrl+O: Load BVH File, Ctrl+S: Save, Ctrl+Shift+S: Save As");
    loadButton = new Fl_Button(890, 195, 125, 30, "Load BVH File");
    loadButton->callback(dispatch<&PathEditorUI::loadPressed>);

    controlPointsSlider =
        addSlider(890, 150, 125, 25, "# Control Pts:", 4, 15, 10,
                  dispatch<&PathEditorUI::controlPointsChanged>, &GSceneWindow::setNumControlPoints);
    filePanel->end();
}

void PathEditorUI::buildOptionsFrame() {
    Fl_Group* options = makeFrame(880, 300, 185, 265, FL_DOWN_BOX);

    pathPanel = makeFrame(895, 345, 155, 75, FL_EMBOSSED_FRAME);
    adjustOffsetsButton =
        addToggle(905, 355, 135, 25, "Adjust Offsets", 1,
                  dispatch<&PathEditorUI::adjustOffsetsToggled>, &GSceneWindow::setAdjustOffsets);
    adjustRotationButton =
        addToggle(905, 385, 135, 25, "Adjust Rotation", 1,
                  dispatch<&PathEditorUI::adjustRotationToggled>, &GSceneWindow::setAdjustRotation);
    pathPanel->end();

    showActualPathButton =
        addToggle(895, 315, 155, 25, "Show Actual Path", 1,
                  dispatch<&PathEditorUI::showActualPathToggled>, &GSceneWindow::setShowActualPath);

    displayPanel = makeFrame(895, 425, 155, 130, FL_EMBOSSED_FRAME);
    showSkeletonButton =
        addToggle(905, 435, 135, 25, "Show Skeleton", 1,
                  dispatch<&PathEditorUI::showSkeletonToggled>, &GSceneWindow::setShowSkeleton);
    showSkinButton = addToggle(905, 465, 135, 25, "Show Ellipse Skin", 1,
                               dispatch<&PathEditorUI::showSkinToggled>, &GSceneWindow::setShowSkin);
    showJointsButton =
        addToggle(905, 495, 135, 25, "Show Joints", 1, dispatch<&PathEditorUI::showJointsToggled>,
                  &GSceneWindow::setShowJoints);
    showBoundBoxButton =
        addToggle(905, 525, 135, 25, "Show Bound Box", 0,
                  dispatch<&PathEditorUI::showBoundBoxToggled>, &GSceneWindow::setShowBoundBox);
    displayPanel->end();
    options->end();
}

void PathEditorUI::buildStrobePanel() {
    strobePanel = makeFrame(880, 575, 190, 105, FL_DOWN_FRAME);
    strobeDelaySlider =
        addSlider(890, 615, 165, 15, "Strobe Frame Delay", 1, 20, 1,
                  dispatch<&PathEditorUI::strobeDelayChanged>, &GSceneWindow::setStrobeFrameDelay);
    strobingButton = addToggle(890, 585, 165, 25, "Strobing", 0,
                               dispatch<&PathEditorUI::strobingToggled>, &GSceneWindow::setStrobing);
    strobeCountSlider =
        addSlider(890, 645, 165, 15, "# of Strobes", 1, 15, 5,
                  dispatch<&PathEditorUI::strobeCountChanged>, &GSceneWindow::setNumStrobes);
    strobePanel->end();
}

void PathEditorUI::buildPlaybackBar() {
    playbackBar = makeFrame(5, 725, 855, 45, FL_DOWN_FRAME);
    frameSlider = makeSlider(15, 735, 755, 25, nullptr, 0, 100, 0);
    frameSlider->callback(dispatch<&PathEditorUI::frameChanged>);
    frameSlider->tooltip("Left, Right: one frame (Shift: ten); Home, End: first, last frame");
    sceneWindow->setFrameSlider(frameSlider);
    runButton = new RunButton(775, 735, 80, 25, "Run");
    runButton->tooltip("Space plays and stops");
    runButton->setSlider(frameSlider);
    sceneWindow->setRunButton(runButton);
    playbackBar->resizable(frameSlider);
    playbackBar->end();
}

// The switches that make path edits keep the motion natural, under the view.
void PathEditorUI::buildNaturalEditsBar() {
    naturalEditsBar = makeFrame(5, 775, 1070, 30, FL_DOWN_FRAME);
    keepSpeedButton = addToggle(15, 778, 135, 24, "Keep Speed", 0, dispatch<&PathEditorUI::keepSpeedToggled>,
                                &GSceneWindow::setKeepSpeed);
    keepFeetPlantedButton = addToggle(160, 778, 160, 24, "Keep Feet Planted", 0,
                                      dispatch<&PathEditorUI::keepFeetPlantedToggled>, &GSceneWindow::setKeepFeetPlanted);
    showPlantsButton = addToggle(330, 778, 135, 24, "Show Plants", 0, dispatch<&PathEditorUI::showPlantsToggled>,
                                 &GSceneWindow::setShowPlants);
    resetPathButton = new Fl_Button(475, 778, 110, 24, "Reset Path");
    resetPathButton->callback(dispatch<&PathEditorUI::resetPathPressed>);
    showOriginalButton = addToggle(595, 778, 135, 24, "Show Original", 0,
                                   dispatch<&PathEditorUI::showOriginalToggled>, &GSceneWindow::setShowOriginal);
    showOriginalButton->tooltip("The motion as the file holds it: its root path and, at the current frame, "
                                "its skeleton in grey");
    showSpeedButton = addToggle(740, 778, 125, 24, "Show Speed", 0, dispatch<&PathEditorUI::showSpeedToggled>,
                                &GSceneWindow::setShowSpeed);
    showSpeedButton->tooltip("The path's colour shows how the edit changed the speed: blue kept, "
                             "towards orange faster (stretched, orange at twice the speed), towards cyan "
                             "slower (shortened, cyan at half). Ticks every second, yellow at the current frame");
    naturalEditsBar->resizable(nullptr);  // the switches stay at the left
    naturalEditsBar->end();
}

void PathEditorUI::buildStatusLine() {
    statusLine = new Fl_Box(5, 807, 1070, 22);
    statusLine->box(FL_NO_BOX);
    statusLine->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    statusLine->labelsize(12);
}

// Title, status and the switches' buttons follow the clip and its history
// (an undo may have turned a switch back).
void PathEditorUI::editStateChanged() {
    const BVHFigure& figure = sceneWindow->figure;
    mainWindow->copy_label(mainWindowTitle(figure.fileName, sceneWindow->hasUnsavedEdits()).c_str());
    adjustOffsetsButton->value(figure.adjustOffsets);
    adjustRotationButton->value(figure.adjustRotation);
    keepSpeedButton->value(sceneWindow->pathEdit.keepSpeed);
    keepFeetPlantedButton->value(sceneWindow->pathEdit.keepFeetPlanted);
    controlPointsSlider->value(sceneWindow->numControlPoints);
    updateStatusLine();
}

void PathEditorUI::updateStatusLine() { statusLine->copy_label(sceneWindow->statusText().c_str()); }

void PathEditorUI::closeRequested(Fl_Widget*, void*) {
    if (sceneWindow->settleUnsavedEdits("quitting")) mainWindow->hide();
}

void PathEditorUI::cameraViewChanged(Fl_Widget* widget, void*) {
    sceneWindow->changeCameraMode(static_cast<Fl_Browser*>(widget)->value());
}

void PathEditorUI::fovChanged(Fl_Widget* widget, void*) {
    sceneWindow->setFieldOfView(sliderValue(widget));
}

void PathEditorUI::loadPressed(Fl_Widget*, void*) { sceneWindow->readBVHFile(); }

// A dropped file is loaded as the Load command would, asking first about
// unsaved edits.
void PathEditorUI::fileDropped(const std::string& path) {
    if (sceneWindow->settleUnsavedEdits("loading another clip")) sceneWindow->loadBVHFile(path);
}

void PathEditorUI::savePressed(Fl_Widget*, void*) { sceneWindow->saveBVHFile(); }

void PathEditorUI::saveAsPressed(Fl_Widget*, void*) { sceneWindow->saveBVHFileAs(); }

void PathEditorUI::controlPointsChanged(Fl_Widget* widget, void*) {
    sceneWindow->setNumControlPoints(sliderValue(widget));
}

void PathEditorUI::adjustOffsetsToggled(Fl_Widget* widget, void*) {
    sceneWindow->setAdjustOffsets(isOn(widget));
}

void PathEditorUI::adjustRotationToggled(Fl_Widget* widget, void*) {
    sceneWindow->setAdjustRotation(isOn(widget));
}

void PathEditorUI::keepSpeedToggled(Fl_Widget* widget, void*) {
    sceneWindow->setKeepSpeed(isOn(widget));
}

void PathEditorUI::keepFeetPlantedToggled(Fl_Widget* widget, void*) {
    sceneWindow->setKeepFeetPlanted(isOn(widget));
}

void PathEditorUI::showPlantsToggled(Fl_Widget* widget, void*) {
    sceneWindow->setShowPlants(isOn(widget));
}

void PathEditorUI::showOriginalToggled(Fl_Widget* widget, void*) {
    sceneWindow->setShowOriginal(isOn(widget));
}

void PathEditorUI::showSpeedToggled(Fl_Widget* widget, void*) {
    sceneWindow->setShowSpeed(isOn(widget));
}

void PathEditorUI::resetPathPressed(Fl_Widget*, void*) { sceneWindow->resetPath(); }

void PathEditorUI::showActualPathToggled(Fl_Widget* widget, void*) {
    sceneWindow->setShowActualPath(isOn(widget));
}

void PathEditorUI::showSkeletonToggled(Fl_Widget* widget, void*) {
    sceneWindow->setShowSkeleton(isOn(widget));
}

void PathEditorUI::showSkinToggled(Fl_Widget* widget, void*) {
    sceneWindow->setShowSkin(isOn(widget));
}

void PathEditorUI::showJointsToggled(Fl_Widget* widget, void*) {
    sceneWindow->setShowJoints(isOn(widget));
}

void PathEditorUI::showBoundBoxToggled(Fl_Widget* widget, void*) {
    sceneWindow->setShowBoundBox(isOn(widget));
}

void PathEditorUI::strobingToggled(Fl_Widget* widget, void*) {
    sceneWindow->setStrobing(isOn(widget));
}

void PathEditorUI::strobeCountChanged(Fl_Widget* widget, void*) {
    sceneWindow->setNumStrobes(sliderValue(widget));
}

void PathEditorUI::strobeDelayChanged(Fl_Widget* widget, void*) {
    sceneWindow->setStrobeFrameDelay(sliderValue(widget));
}

void PathEditorUI::frameRateChanged(Fl_Widget* widget, void*) {
    runButton->setFrameTime(1.0 / sliderValue(widget));
}

void PathEditorUI::frameChanged(Fl_Widget*, void*) {
    sceneWindow->damage(1);
    updateStatusLine();
}
