// Building the main window's view, controls and playback bar, and every control's handler.
#include "app/PathEditorUI.h"

#include "app/FrameRuler.h"
#include "app/LabelFit.h"
#include "app/MainWindow.h"
#include "app/PathToolsBar.h"
#include "app/RunButton.h"
#include "base/FrameText.h"
#include "document/DisplayName.h"
#include "view/GSceneWindow.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/fl_ask.H>
#include <FL/Fl_Light_Button.H>
#include <FL/Fl_Value_Output.H>
#include <FL/Fl_Value_Slider.H>
#include <FL/Fl_Window.H>

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace kestrune {

namespace {
const char* const programName = "Kestrune";

const char* const cameraViews[] = {
    "Free Camera",        "Follow Figure - Root", "Follow Figure - Mid Box",
    "Follow Figure - Curve", "Rotation w/ Root",  "Rotation w/ Mid Box",
    "Rotation w/ Curve",
};

// The group's constructor makes it the current group, so widgets created next become its children
// until the caller calls end() on it.
Fl_Group* makeFrame(int x, int y, int w, int h, Fl_Boxtype box) {
    auto* group = new Fl_Group(x, y, w, h);
    group->box(box);
    return group;
}

// Joins whichever group is current. Setting the value fires no callback, so the caller has to pass
// the starting value on itself.
Fl_Value_Slider* makeSlider(int x, int y, int w, int h, const char* label, double minimum,
                            double maximum, double value) {
    auto* slider = new Fl_Value_Slider(x, y, w, h, label);
    slider->type(FL_HOR_NICE_SLIDER);
    slider->bounds(minimum, maximum);
    slider->step(1);
    slider->value(value);
    return slider;
}

// The cast is unchecked: this may only be called for callbacks set on buttons, as sliderValue only
// for valuators.
bool isOn(Fl_Widget* widget) { return static_cast<Fl_Button*>(widget)->value() != 0; }

double sliderValue(Fl_Widget* widget) { return static_cast<Fl_Valuator*>(widget)->value(); }
}  // namespace

// Turns a member function into the plain function pointer FLTK wants. It climbs from the widget to
// the top-level window and takes this object from its user_data, so it works only for widgets
// inside mainWindow and for that window itself, where the climb ends at once.
template <PathEditorUI::Handler handler>
void PathEditorUI::dispatch(Fl_Widget* widget, void* data) {
    Fl_Widget* top = widget;
    while (top->parent()) top = top->parent();
    auto* ui = static_cast<PathEditorUI*>(top->user_data());
    (ui->*handler)(widget, data);
}

template <PathEditorUI::BoolSetter setter>
void PathEditorUI::toggled(Fl_Widget* widget, void*) {
    (sceneWindow->*setter)(isOn(widget));
}

template <PathEditorUI::NumberSetter setter>
void PathEditorUI::slid(Fl_Widget* widget, void*) {
    (sceneWindow->*setter)(sliderValue(widget));
}

// Builds the button and hands its starting value to the scene as well, since value() fires no
// callback; button and scene so start in agreement. The setter is a template argument, which makes
// toggled a distinct handler for each switch. sceneWindow must already exist.
template <PathEditorUI::BoolSetter setter>
Fl_Light_Button* PathEditorUI::addToggle(int x, int y, int w, int h, const char* label, int value) {
    auto* button = new Fl_Light_Button(x, y, w, h, label);
    button->value(value);
    button->callback(dispatch<&PathEditorUI::toggled<setter>>);
    (sceneWindow->*setter)(value != 0);
    return button;
}

// The slider counterpart of addToggle: the starting value goes to the scene at once, later ones
// through slid.
template <PathEditorUI::NumberSetter setter>
Fl_Value_Slider* PathEditorUI::addSlider(int x, int y, int w, int h, const char* label,
                                         double minimum, double maximum, double value) {
    Fl_Value_Slider* slider = makeSlider(x, y, w, h, label, minimum, maximum, value);
    slider->callback(dispatch<&PathEditorUI::slid<setter>>);
    (sceneWindow->*setter)(value);
    return slider;
}

// The order of the steps matters. The view comes first because the control builders call its
// setters; labels are fitted when their buttons exist; the edit listener comes last because it
// touches controls from several of the bars.
void PathEditorUI::buildWindow() {
    Fl::scheme("gleam");
    // Becomes the current group, so what the builders create lands in it until end() below.
    auto* window = new MainWindow(1082, 863, programName);
    window->onFileDropped = [this](const std::string& path) { fileDropped(path); };
    window->onFocusRegained = [this] { sceneWindow->reloadIfChangedOnDisk(); };
    mainWindow = window;
    // dispatch finds this object here. Callbacks on the main window must be set with the
    // one-argument form, because the two-argument form replaces user_data.
    mainWindow->user_data(this);
    // Escape and the window's close button ask first when edits are unsaved.
    mainWindow->callback(dispatch<&PathEditorUI::closeRequested>);
    buildSceneWindow();
    buildControlColumn();
    buildPlaybackBar();
    buildNaturalEditsBar();
    buildStatusLine();
    // Created while the main window is the current group, and before buildDrawPathButton, which
    // adds a button to it.
    pathToolsBar = new PathToolsBar(5, 831, 1070, 30, *sceneWindow);
    buildDrawPathButton();
    mainWindow->end();
    fitLabels();
    fitWindowToScreen();
    installShortcuts();
    // Set only now, so that no edit notice can reach controls that are still null. The direct call
    // that follows fills in the title, switches and status for the starting state.
    sceneWindow->document().setEditListener([this] { editStateChanged(); });
    editStateChanged();
}

void PathEditorUI::fitLabels() {
    // The run button is cast because a braced list in a range-for needs one element type.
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
    // The height at which the camera list is left with 40 pixels. With the sizes built here that
    // is 863 - 105 + 40 = 798.
    const int minimumHeight = mainWindow->h() - cameraBrowser->h() + 40;
    mainWindow->size_range(kMinimumWidth, minimumHeight);
    int x, y, w, h;
    Fl::screen_work_area(x, y, w, h);
    // Only ever shrinks the window. A work area of 1024 by 800 gives 1024 by 800; in one smaller
    // than the minimum, the minimum wins.
    if (w < mainWindow->w() || h < mainWindow->h())
        mainWindow->size(std::max(kMinimumWidth, std::min(w, mainWindow->w())),
                         std::max(minimumHeight, std::min(h, mainWindow->h())));
}

void PathEditorUI::openAtStart(const char* path) {
    // Lets FLTK handle events until the view is on screen, for at most 200 waits of up to 0.01 s,
    // about two seconds when idle. After that the clip is loaded even if the view has not been
    // shown.
    for (int i = 0; i < 200 && !sceneWindow->shown(); ++i) Fl::wait(0.01);
    sceneWindow->loadBVHFile(path);
}

// trigger compares the held modifiers for equality, so Ctrl+S, Ctrl+Shift+S and Ctrl+Alt+S are
// separate bindings and their order here does not matter. Keys without Ctrl, Alt or Meta go to a
// text field while it has the focus, so typing in the frame field does not move the playback.
void PathEditorUI::installShortcuts() {
    shortcuts.add(' ', 0, [this] { togglePlayback(); });
    shortcuts.add(FL_Left, 0, [this] { stepFrames(-1); });
    shortcuts.add(FL_Right, 0, [this] { stepFrames(1); });
    shortcuts.add(FL_Left, FL_SHIFT, [this] { stepFrames(-10); });
    shortcuts.add(FL_Right, FL_SHIFT, [this] { stepFrames(10); });
    shortcuts.add(FL_Home, 0, [this] { goToStart(); });
    shortcuts.add(FL_End, 0, [this] { goToEnd(); });
    shortcuts.add(' ', FL_SHIFT, [this] { toggleReversePlayback(); });
    shortcuts.add('[', 0, [this] { changeSpeed(-1); });
    shortcuts.add(']', 0, [this] { changeSpeed(1); });
    shortcuts.add('i', 0, [this] { setMark(true); });
    shortcuts.add('o', 0, [this] { setMark(false); });
    shortcuts.add('i', FL_ALT, [this] { clearMark(true); });
    shortcuts.add('o', FL_ALT, [this] { clearMark(false); });
    // Handlers are called directly, not through dispatch, so their data argument is null; they
    // must not use it.
    shortcuts.add('s', FL_CTRL | FL_ALT, [this] { saveRangeAsPressed(saveRangeButton, nullptr); });
    shortcuts.add('o', FL_CTRL, [this] { loadPressed(loadButton, nullptr); });
    shortcuts.add('s', FL_CTRL, [this] { savePressed(saveButton, nullptr); });
    shortcuts.add('s', FL_CTRL | FL_SHIFT, [this] { saveAsPressed(saveAsButton, nullptr); });
    shortcuts.add('f', 0, [this] { fitFreeCamera(); });
    shortcuts.add('z', FL_CTRL, [this] { sceneWindow->undo(); });
    shortcuts.add('z', FL_CTRL | FL_SHIFT, [this] { sceneWindow->redo(); });
    shortcuts.add('y', FL_CTRL, [this] { sceneWindow->redo(); });
    // Registers the address of the shortcuts member, so that member has to stay where it is while
    // the window takes keys; its destructor removes the entry.
    shortcuts.install(mainWindow);
}

// Space plays forwards; stopping also ends backward play, so that "Run"
// then plays forwards too.
void PathEditorUI::togglePlayback() {
    // Any running playback counts, so a press during backward play stops it instead of turning it
    // round.
    const bool start = !runButton->value();
    runButton->setReverse(false);
    runButton->value(start ? 1 : 0);
    // Setting the value in code fires no callback, so the schedule is brought in line by hand,
    // after both direction and value are set.
    runButton->syncSchedule();
    updateStatusLine();
}

void PathEditorUI::toggleReversePlayback() {
    // Only backward play is stopped. During forward play this is true, so the press turns the
    // direction round and playback goes on.
    const bool start = !(runButton->value() && runButton->reverse());
    runButton->setReverse(start);
    runButton->value(start ? 1 : 0);
    runButton->syncSchedule();
    updateStatusLine();
}

void PathEditorUI::changeSpeed(int steps) {
    const auto* at = std::find(std::begin(kSpeeds), std::end(kSpeeds), runButton->speed());
    // A speed that is not in the table steps from index 2. The comparison is exact, which holds
    // for speeds that were taken from the table.
    const long index = at == std::end(kSpeeds) ? 2 : at - std::begin(kSpeeds);
    // Stops at the slowest and fastest entries instead of wrapping round: a step of -1 at index 0
    // stays at 0.
    const long changed = std::clamp<long>(index + steps, 0, std::size(kSpeeds) - 1);
    runButton->setSpeed(kSpeeds[changed]);
    updateStatusLine();
}

std::string playbackStatus(double speed, bool reverse) {
    if (speed == 1.0 && !reverse) return "";
    char text[48];
    std::snprintf(text, sizeof text, "    Playback %g\u00d7%s", speed, reverse ? ", backwards" : "");
    return text;
}

void PathEditorUI::setMark(bool in) {
    // Without frames there is no current frame to mark, so the press does nothing.
    if (!sceneWindow->document().hasFrames()) return;
    // A reference, since the marks live in the document and a copy would lose the change.
    FrameMarks& marks = sceneWindow->document().marks();
    const int frame = sceneWindow->document().currentFrame();
    in ? marks.setIn(frame) : marks.setOut(frame);
    marksChanged();
}

// Clearing the last mark makes marksChanged drop the loop range, so playback is no longer confined
// to it.
void PathEditorUI::clearMark(bool in) {
    FrameMarks& marks = sceneWindow->document().marks();
    in ? marks.clearIn() : marks.clearOut();
    marksChanged();
}

// Playback loops in the marked range; the ruler and the status line show it.
void PathEditorUI::marksChanged() {
    const Document& document = sceneWindow->document();
    const FrameMarks& marks = document.marks();
    if (marks.any()) {
        const FrameMarks::Range range = document.markedRange();
        runButton->setLoopRange(range.first, range.last);
    } else {
        runButton->clearLoopRange();
    }
    frameRuler->setMarks(marks.in(), marks.out());
    // The message about a found loop describes the previous marks, so it goes with any change.
    // Code that sets a new message must do it after calling this.
    loopStatus_.clear();
    updateStatusLine();
}

// Home goes to the in mark if there is one, else to the first frame of the slider.
void PathEditorUI::goToStart() {
    const std::optional<int> in = sceneWindow->document().marks().in();
    showFrame(in ? *in : frameSlider->minimum());
}

void PathEditorUI::goToEnd() {
    const std::optional<int> out = sceneWindow->document().marks().out();
    showFrame(out ? *out : frameSlider->maximum());
}

// The common path for typed frames and keys. Setting the slider fires no callback, so do_callback
// is called and frameChanged updates the view, ruler, field and status line. Out-of-range frames
// are clamped: ten back from frame 4 on a slider that starts at 0 shows frame 0.
void PathEditorUI::showFrame(double frame) {
    frameSlider->value(frameSlider->clamp(frame));
    frameSlider->do_callback();
}

void PathEditorUI::stepFrames(double count) { showFrame(frameSlider->value() + count); }

// As choosing the "Free Camera" line does.
void PathEditorUI::fitFreeCamera() {
    // Selecting a line in code fires no callback, so the mode is changed separately on the next
    // line.
    cameraBrowser->select(1);
    sceneWindow->changeCameraMode(kFreeCamera);
}

std::string mainWindowTitle(const std::string& fileName, bool unsavedEdits) {
    // With no file the title is the bare program name, even if edits are reported as unsaved.
    if (fileName.empty()) return programName;
    // For a display name of walk.bvh with unsaved edits this gives "*walk.bvh — Kestrune".
    return (unsavedEdits ? "*" : "") + displayName(fileName) + " \u2014 " + programName;
}

void PathEditorUI::buildSceneWindow() {
    sceneWindow = new GSceneWindow(5, 5, 855, 715);
    // The view is a group too and became the current one when constructed. Without this call the
    // controls built next would become its children.
    sceneWindow->end();
    sceneWindow->box(FL_DOWN_FRAME);
    sceneWindow->align(FL_ALIGN_BOTTOM);
    mainWindow->resizable(sceneWindow);
}

void PathEditorUI::buildControlColumn() {
    // Stays the current group while the panels below are built, so they become its children; each
    // panel closes itself and hands back to the column.
    Fl_Group* column = makeFrame(865, 5, 210, 765, FL_DOWN_FRAME);

    cameraBrowser = new Fl_Browser(880, 15, 185, 105, "Camera View");
    cameraBrowser->type(FL_HOLD_BROWSER);
    cameraBrowser->tooltip("F fits the free camera to the clip");
    // The second argument becomes the browser's own user_data. It does not disturb dispatch, which
    // reads only that of the top-level window.
    cameraBrowser->callback(dispatch<&PathEditorUI::cameraViewChanged>, sceneWindow);
    // Height gained or lost by the column goes to the camera list, which fitWindowToScreen counts
    // on for its minimum height.
    column->resizable(cameraBrowser);
    for (const char* view : cameraViews) cameraBrowser->add(view);

    fovSlider = new Fl_Value_Slider(1030, 145, 25, 135, "FoV");
    // Wider at the top, as a vertical slider is read.
    fovSlider->bounds(180, 1);
    fovSlider->step(1);
    fovSlider->value(45);
    fovSlider->callback(dispatch<&PathEditorUI::slid<&GSceneWindow::setFieldOfView>>, sceneWindow);
    // Done by hand because addSlider builds only horizontal sliders; it gives the scene the
    // starting value in the same way.
    sceneWindow->setFieldOfView(fovSlider->value());

    buildFilePanel();
    buildOptionsFrame();

    frameCountOutput = new Fl_Value_Output(980, 695, 80, 25, "Number Frames:");
    frameCountOutput->value(0);
    // The scene window gets the widget itself, so the widget must live as long as the scene may
    // write to it.
    sceneWindow->setFrameCountOutput(frameCountOutput);

    buildStrobePanel();

    frameRateSlider = makeSlider(880, 730, 180, 20, "Frame Rate", 1, 100, 30);
    // The starting rate is not passed on here, unlike with addSlider: frameRateChanged needs the
    // run button, which buildPlaybackBar creates later.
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

    // Sets 10 points in the scene at once. The upper bound of 15 is only a start: editStateChanged
    // replaces it with the document's own limit.
    controlPointsSlider =
        addSlider<&GSceneWindow::setNumControlPoints>(890, 150, 125, 25, "# Control Pts:", 4, 15, 10);
    filePanel->end();
}

void PathEditorUI::buildOptionsFrame() {
    Fl_Group* options = makeFrame(880, 300, 185, 265, FL_DOWN_BOX);

    pathPanel = makeFrame(895, 345, 155, 75, FL_EMBOSSED_FRAME);
    adjustOffsetsButton =
        addToggle<&GSceneWindow::setAdjustOffsets>(905, 355, 135, 25, "Adjust Offsets", 1);
    adjustRotationButton =
        addToggle<&GSceneWindow::setAdjustRotation>(905, 385, 135, 25, "Adjust Rotation", 1);
    // Makes the options frame current again, so the next toggle belongs to that frame and not to
    // this panel.
    pathPanel->end();

    showActualPathButton =
        addToggle<&GSceneWindow::setShowActualPath>(895, 315, 155, 25, "Show Actual Path", 1);

    displayPanel = makeFrame(895, 425, 155, 130, FL_EMBOSSED_FRAME);
    showSkeletonButton =
        addToggle<&GSceneWindow::setShowSkeleton>(905, 435, 135, 25, "Show Skeleton", 1);
    showSkinButton = addToggle<&GSceneWindow::setShowSkin>(905, 465, 135, 25, "Show Ellipse Skin", 1);
    showJointsButton =
        addToggle<&GSceneWindow::setShowJoints>(905, 495, 135, 25, "Show Joints", 1);
    // A switch that starts off still calls its setter with false, so the scene does not depend on
    // its own default.
    showBoundBoxButton =
        addToggle<&GSceneWindow::setShowBoundBox>(905, 525, 135, 25, "Show Bound Box", 0);
    displayPanel->end();
    options->end();
}

void PathEditorUI::buildStrobePanel() {
    strobePanel = makeFrame(880, 575, 190, 105, FL_DOWN_FRAME);
    // Delay, switch and count are each applied to the scene as they are built, so the scene has
    // all three settings before a clip is opened.
    strobeDelaySlider =
        addSlider<&GSceneWindow::setStrobeFrameDelay>(890, 615, 165, 15, "Strobe Frame Delay", 1, 20, 1);
    strobingButton = addToggle<&GSceneWindow::setStrobing>(890, 585, 165, 25, "Strobing", 0);
    strobeCountSlider =
        addSlider<&GSceneWindow::setNumStrobes>(890, 645, 165, 15, "# of Strobes", 1, 15, 5);
    strobePanel->end();
}

// The typed frame, the slider with its ruler, "Blend loop ends", the mark
// buttons and "Run".
void PathEditorUI::buildPlaybackBar() {
    playbackBar = makeFrame(5, 725, 855, 45, FL_DOWN_FRAME);
    frameInput = new Fl_Input(10, 735, 80, 25);
    // Enter fires the callback even if the text has not changed, so the same frame can be entered
    // again after playback has moved on.
    frameInput->when(FL_WHEN_ENTER_KEY_ALWAYS);
    frameInput->callback(dispatch<&PathEditorUI::frameTyped>);
    frameInput->tooltip("Type a frame, or a time such as 4.5s, and press Enter");
    // The bounds of 0 to 100 are placeholders for the time before a clip; the scene window is
    // given the slider below.
    frameSlider = makeSlider(95, 728, 475, 20, nullptr, 0, 100, 0);
    frameSlider->callback(dispatch<&PathEditorUI::frameChanged>);
    frameSlider->tooltip("Left, Right: one frame (Shift: ten); Home, End: first, last frame (or the marks)");
    sceneWindow->setFrameSlider(frameSlider);
    // Under the slider, as wide, so that it resizes with it.
    frameRuler = new FrameRuler(95, 748, 475, 19, frameSlider);
    frameRuler->tooltip("Click or drag to show a frame; the wheel steps one (Shift: ten)");
    blendLoopEndsButton = new Fl_Light_Button(575, 735, 125, 25, "Blend loop ends");
    blendLoopEndsButton->labelsize(13);  // as the range's buttons in the bar below
    blendLoopEndsButton->callback(dispatch<&PathEditorUI::blendLoopEndsToggled>);
    blendLoopEndsButton->tooltip("Save Range As cross-fades the range's last 0.2 s into the frames before its "
                                 "first, so that the saved range loops without a jump");
    markInButton = new Fl_Button(705, 735, 32, 25, "In");
    markInButton->callback(dispatch<&PathEditorUI::markInPressed>);
    markInButton->tooltip("I sets the in mark at the current frame, Alt+I clears it");
    markOutButton = new Fl_Button(739, 735, 32, 25, "Out");
    markOutButton->callback(dispatch<&PathEditorUI::markOutPressed>);
    markOutButton->tooltip("O sets the out mark at the current frame, Alt+O clears it");
    runButton = new RunButton(775, 735, 80, 25, "Run");
    runButton->tooltip("Space plays and stops, Shift+Space plays backwards; [ and ] change the speed");
    // The slider has to exist by now, which is why the button is built after it although it sits
    // at the bar's other end.
    runButton->setSlider(frameSlider);
    sceneWindow->setRunButton(runButton);
    // Only the slider and what lies across the same width stretch; the buttons at the right keep
    // their size.
    playbackBar->resizable(frameSlider);
    playbackBar->end();
}

// The switches that make path edits keep the motion natural, under the view.
void PathEditorUI::buildNaturalEditsBar() {
    naturalEditsBar = makeFrame(5, 775, 1070, 30, FL_DOWN_FRAME);
    keepSpeedButton = addToggle<&GSceneWindow::setKeepSpeed>(15, 778, 135, 24, "Keep Speed", 0);
    keepFeetPlantedButton = addToggle<&GSceneWindow::setKeepFeetPlanted>(160, 778, 160, 24, "Keep Feet Planted", 0);
    showPlantsButton = addToggle<&GSceneWindow::setShowPlants>(330, 778, 135, 24, "Show Plants", 0);
    // Not a switch: it holds no state, so it needs a handler of its own and nothing is applied
    // while building.
    resetPathButton = new Fl_Button(475, 778, 110, 24, "Reset Path");
    resetPathButton->callback(dispatch<&PathEditorUI::resetPathPressed>);
    showOriginalButton = addToggle<&GSceneWindow::setShowOriginal>(595, 778, 135, 24, "Show Original", 0);
    showOriginalButton->tooltip("The motion as the file holds it: its root path and, at the current frame, "
                                "its skeleton in grey");
    showSpeedButton = addToggle<&GSceneWindow::setShowSpeed>(740, 778, 125, 24, "Show Speed", 0);
    makeLoopButton = new Fl_Button(870, 778, 82, 24, "Make Loop");
    makeLoopButton->callback(dispatch<&PathEditorUI::makeLoopPressed>);
    makeLoopButton->tooltip("Marks the cycle in the marked range (or the clip) whose ends, at least half a second "
                            "apart, have the closest poses");
    saveRangeButton = new Fl_Button(955, 778, 117, 24, "Save Range As...");
    // The two fit the bar's end in a size smaller than the switches'.
    for (Fl_Button* button : {makeLoopButton, saveRangeButton}) button->labelsize(13);
    saveRangeButton->callback(dispatch<&PathEditorUI::saveRangeAsPressed>);
    saveRangeButton->tooltip("Ctrl+Alt+S: writes only the frames from the in to the out mark");
    showSpeedButton->tooltip("The path's colour shows how the edit changed the speed: blue kept, "
                             "towards orange faster (stretched, orange at twice the speed), towards cyan "
                             "slower (shortened, cyan at half). Ticks every second, yellow at the current frame");
    naturalEditsBar->resizable(nullptr);  // the switches stay at the left
    naturalEditsBar->end();
}

// "Draw Path" at the end of the path tools' bar: lit from the press (or P)
// until the route is drawn or given up.
void PathEditorUI::buildDrawPathButton() {
    // Makes the bar the current group again so that the button becomes its child; the matching
    // end() returns to the main window, which is still being filled.
    pathToolsBar->begin();
    drawPathButton = new Fl_Light_Button(955, 834, 115, 24, "Draw Path");
    drawPathButton->callback(dispatch<&PathEditorUI::toggled<&GSceneWindow::setDrawingPath>>);
    drawPathButton->tooltip("P: the next left drag on the floor draws a new route for the path");
    pathToolsBar->end();
    // Drawing can also start or stop without this button, so the scene reports back. Setting the
    // value fires no callback, so the report does not loop into setDrawingPath.
    sceneWindow->setDrawingPathListener([this](bool on) { drawPathButton->value(on ? 1 : 0); });
}

void PathEditorUI::buildStatusLine() {
    statusLine = new Fl_Box(5, 807, 1070, 22);
    statusLine->box(FL_NO_BOX);
    // A text wider than the box is clipped at its edge instead of running over its neighbours.
    statusLine->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    statusLine->labelsize(12);
}

// Title, status and the switches' buttons follow the clip and its history
// (an undo may have turned a switch back).
void PathEditorUI::editStateChanged() {
    const Document& document = sceneWindow->document();
    const BVHFigure& figure = document.figure();
    // copy_label because the title is a temporary string; label() would keep a pointer to freed
    // memory. The same holds for the status line.
    mainWindow->copy_label(mainWindowTitle(figure.fileName, document.hasUnsavedEdits()).c_str());
    // Values are set without firing callbacks, so showing the document's state here does not count
    // as a new edit or call this listener again.
    adjustOffsetsButton->value(figure.adjustOffsets);
    adjustRotationButton->value(figure.adjustRotation);
    keepSpeedButton->value(document.pathEdit().keepSpeed);
    keepFeetPlantedButton->value(document.pathEdit().keepFeetPlanted);
    // Up to one point per second of the clip.
    controlPointsSlider->bounds(4, document.maxControlPoints());
    // Set after the bounds, so that the knob is drawn against the range of the present clip.
    controlPointsSlider->value(document.numControlPoints());
    showFrameInInput();
    // Also refreshes the status line, so no separate call is needed. It clears the loop message
    // too, so that message lasts only until the next edit notice.
    marksChanged();
}

void PathEditorUI::updateStatusLine() {
    const std::string playback = playbackStatus(runButton->speed(), runButton->reverse());
    // Three parts in a fixed order: the document's text, the result of the last loop search and
    // the playback speed. The last two bring their own leading spaces and may be empty.
    statusLine->copy_label((sceneWindow->document().statusText() + loopStatus_ + playback).c_str());
}

void PathEditorUI::closeRequested(Fl_Widget*, void*) {
    // Setting a callback on the window replaced FLTK's default of hiding it, so the window stays
    // open unless it is hidden here. A false answer therefore cancels the closing.
    if (sceneWindow->document().settleUnsavedEdits("quitting")) mainWindow->hide();
}

void PathEditorUI::cameraViewChanged(Fl_Widget* widget, void*) {
    // The browser's value is the line number counted from 1, or 0 if no line is selected.
    sceneWindow->changeCameraMode(static_cast<Fl_Browser*>(widget)->value());
}

void PathEditorUI::loadPressed(Fl_Widget*, void*) { sceneWindow->readBVHFile(); }

// A dropped file is loaded as the Load command would, asking first about
// unsaved edits.
void PathEditorUI::fileDropped(const std::string& path) {
    // The load is skipped when the question is not settled, so a drop cannot discard edits without
    // an answer.
    if (sceneWindow->document().settleUnsavedEdits("loading another clip")) sceneWindow->loadBVHFile(path);
}

void PathEditorUI::savePressed(Fl_Widget*, void*) { sceneWindow->saveBVHFile(); }

void PathEditorUI::saveAsPressed(Fl_Widget*, void*) { sceneWindow->saveBVHFileAs(); }

void PathEditorUI::resetPathPressed(Fl_Widget*, void*) { sceneWindow->resetPath(); }

void PathEditorUI::frameRateChanged(Fl_Widget* widget, void*) {
    // Converts frames per second to seconds per frame: 30 becomes about 0.033. The slider is built
    // with a minimum of 1, which keeps the divisor away from zero.
    runButton->setFrameTime(1.0 / sliderValue(widget));
}

void PathEditorUI::frameChanged(Fl_Widget* widget, void*) {
    // The view goes first: the field and the status line read from the document, so updating them
    // earlier could show the previous frame.
    sceneWindow->showFrame(sliderValue(widget));
    frameRuler->redraw();
    showFrameInInput();
    updateStatusLine();
}

// Not while the user types in it.
void PathEditorUI::showFrameInInput() {
    // Playback calls for this on each frame change, and replacing the text would wipe out what is
    // being typed.
    if (Fl::focus() != frameInput) putFrameInInput();
}

void PathEditorUI::putFrameInInput() {
    frameInput->value(std::to_string(sceneWindow->document().currentFrame()).c_str());
}

// A frame outside the slider's bounds or text that names none is refused:
// the field shows the current frame again, and gives up the focus.
void PathEditorUI::frameTyped(Fl_Widget*, void*) {
    const std::optional<long long> frame =
        frameFromText(frameInput->value(), sceneWindow->document().figure().frameTime);
    // The optional is tested before it is read. Unlike the keys, which are clamped by showFrame, a
    // typed frame beyond the ends is refused.
    const bool within = frame && *frame >= frameSlider->minimum() && *frame <= frameSlider->maximum();
    if (within) {
        showFrame(static_cast<double>(*frame));
    } else {
        fl_beep();
    }
    // Called directly because the field still has the focus here, so showFrameInInput would leave
    // the typed text standing.
    putFrameInInput();
    // The window's keys work again at once.
    Fl::focus(mainWindow);
}

void PathEditorUI::markInPressed(Fl_Widget*, void*) { setMark(true); }

void PathEditorUI::markOutPressed(Fl_Widget*, void*) { setMark(false); }

void PathEditorUI::makeLoopPressed(Fl_Widget*, void*) {
    Document& document = sceneWindow->document();
    // An empty document returns before the search, so the marks and the status line stay as they
    // are.
    if (!document.hasFrames()) return;
    const std::optional<LoopMatch> loop = document.makeLoop();
    // Must come before loopStatus_ is set below, because it clears that text. It also moves the
    // loop range and the ruler to the marks just found.
    marksChanged();
    char text[160];
    if (loop) {
        // The distance is given as a share of the scene size: 0.9 in a scene of 60 reads 1.50%.
        // The root's travel keeps four significant digits, so 123.456 reads 123.5.
        std::snprintf(text, sizeof text, "    Loop: ends %.2f%% of the figure's height apart, root travels %.4g per cycle",
                      100 * loop->poseDistance / document.sceneSize(), loop->rootTravel);
    } else {
        std::snprintf(text, sizeof text, "    No loop found: the range is shorter than half a second, or its frames cannot be posed");
    }
    loopStatus_ = text;
    updateStatusLine();
}

void PathEditorUI::blendLoopEndsToggled(Fl_Widget* widget, void*) {
    // The setting lives in the document, not in the scene window, so the shared toggled handler
    // cannot be used for it.
    sceneWindow->document().setBlendLoopEnds(static_cast<Fl_Light_Button*>(widget)->value() != 0);
}

void PathEditorUI::saveRangeAsPressed(Fl_Widget*, void*) {
    // The check is here because both the button and Ctrl+Alt+S arrive at this handler, with or
    // without a clip.
    if (sceneWindow->document().hasFrames()) sceneWindow->saveBVHRangeAs();
}

}  // namespace kestrune
