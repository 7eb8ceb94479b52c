// PathEditorUI: the main window's layout of scene view, control column and playback bar.
#pragma once

#include "app/KeyboardShortcuts.h"

#include <FL/Fl_Widget.H>

#include <string>

class Fl_Box;
class Fl_Browser;
class Fl_Button;
class Fl_Group;
class Fl_Input;
class Fl_Light_Button;
class Fl_Value_Output;
class Fl_Value_Slider;
class Fl_Window;

namespace kestrune {

class FrameRuler;
class GSceneWindow;
class PathToolsBar;
class RunButton;

// The main window: the scene view on the left, the column of controls on the
// right and the playback bar underneath. Every control's callback finds this
// object as the top-level window's user data and forwards to a handler here.
// The widgets belong to their groups and are never deleted.
class PathEditorUI {
public:
    void buildWindow();
    // Loads a clip as Load does, once the shown window's view exists.
    void openAtStart(const char* path);

    Fl_Window* mainWindow = nullptr;
    GSceneWindow* sceneWindow = nullptr;
    Fl_Browser* cameraBrowser = nullptr;
    Fl_Value_Slider* fovSlider = nullptr;
    Fl_Group* filePanel = nullptr;
    Fl_Button* saveButton = nullptr;
    Fl_Button* saveAsButton = nullptr;
    Fl_Button* loadButton = nullptr;
    Fl_Value_Slider* controlPointsSlider = nullptr;
    Fl_Group* pathPanel = nullptr;
    Fl_Light_Button* adjustOffsetsButton = nullptr;
    Fl_Light_Button* adjustRotationButton = nullptr;
    Fl_Light_Button* showActualPathButton = nullptr;
    Fl_Group* displayPanel = nullptr;
    Fl_Light_Button* showSkeletonButton = nullptr;
    Fl_Light_Button* showSkinButton = nullptr;
    Fl_Light_Button* showJointsButton = nullptr;
    Fl_Light_Button* showBoundBoxButton = nullptr;
    Fl_Value_Output* frameCountOutput = nullptr;
    Fl_Group* strobePanel = nullptr;
    Fl_Value_Slider* strobeDelaySlider = nullptr;
    Fl_Light_Button* strobingButton = nullptr;
    Fl_Value_Slider* strobeCountSlider = nullptr;
    Fl_Value_Slider* frameRateSlider = nullptr;
    Fl_Group* playbackBar = nullptr;
    Fl_Value_Slider* frameSlider = nullptr;
    RunButton* runButton = nullptr;
    // Space, Left/Right (Shift: ten frames), Home/End, Ctrl+O, Ctrl+S,
    // Ctrl+Shift+S, F and the timeline's keys, wherever the focus is in the
    // main window.
    KeyboardShortcuts shortcuts;
    Fl_Group* naturalEditsBar = nullptr;
    Fl_Light_Button* keepSpeedButton = nullptr;
    // Under the view: the current frame, its time, the frame count and the
    // load's warnings.
    Fl_Box* statusLine = nullptr;
    Fl_Light_Button* keepFeetPlantedButton = nullptr;
    Fl_Light_Button* showPlantsButton = nullptr;
    Fl_Button* resetPathButton = nullptr;
    Fl_Light_Button* showOriginalButton = nullptr;
    Fl_Light_Button* showSpeedButton = nullptr;
    // The current frame, typed as a number or a time ("4.5s"); Enter shows it.
    Fl_Input* frameInput = nullptr;
    FrameRuler* frameRuler = nullptr;
    // How Save Range As ends the range: cross-faded to loop, or as it is.
    Fl_Light_Button* blendLoopEndsButton = nullptr;
    Fl_Button* markInButton = nullptr;
    Fl_Button* markOutButton = nullptr;
    Fl_Button* saveRangeButton = nullptr;
    Fl_Button* makeLoopButton = nullptr;
    // Under the status line: the selected point's x, y, z and the typed
    // turn and scale of the whole path.
    PathToolsBar* pathToolsBar = nullptr;
    // At the bar's end: the next left drag on the floor draws a new route.
    Fl_Light_Button* drawPathButton = nullptr;

    // The playback speeds [ and ] step through.
    static constexpr double kSpeeds[] = {0.25, 0.5, 1.0, 2.0};

private:
    using Handler = void (PathEditorUI::*)(Fl_Widget*, void*);
    // The static callback of one control: climbs to the top-level window and
    // calls the handler on the PathEditorUI held there as user data.
    template <Handler handler>
    static void dispatch(Fl_Widget* widget, void* data);

    using BoolSetter = void (GSceneWindow::*)(bool);
    using NumberSetter = void (GSceneWindow::*)(double);
    // The handlers of the controls bound to one setter of the scene view.
    template <BoolSetter setter>
    void toggled(Fl_Widget* widget, void* data);
    template <NumberSetter setter>
    void slid(Fl_Widget* widget, void* data);
    // A control bound to a setter of the scene view, which gets the start
    // value at once.
    template <BoolSetter setter>
    Fl_Light_Button* addToggle(int x, int y, int w, int h, const char* label, int value);
    template <NumberSetter setter>
    Fl_Value_Slider* addSlider(int x, int y, int w, int h, const char* label, double minimum,
                               double maximum, double value);

    void buildSceneWindow();
    void buildControlColumn();
    void buildFilePanel();
    void buildOptionsFrame();
    void buildStrobePanel();
    void buildPlaybackBar();
    void buildNaturalEditsBar();
    void installShortcuts();
    void fitLabels();
    void fitWindowToScreen();

    void togglePlayback();
    // Shift+Space: plays backwards, or stops when already playing backwards.
    void toggleReversePlayback();
    void changeSpeed(int steps);
    void setMark(bool in);
    void clearMark(bool in);
    void marksChanged();
    // Home and End: the in and out marks when set, else the clip's ends.
    void goToStart();
    void goToEnd();
    void showFrame(double frame);
    void stepFrames(double count);
    void fitFreeCamera();
    void buildStatusLine();
    void buildDrawPathButton();
    void editStateChanged();
    void updateStatusLine();
    void closeRequested(Fl_Widget* widget, void* data);

    void cameraViewChanged(Fl_Widget* widget, void* data);
    void loadPressed(Fl_Widget* widget, void* data);
    void fileDropped(const std::string& path);
    void savePressed(Fl_Widget* widget, void* data);
    void saveAsPressed(Fl_Widget* widget, void* data);
    void resetPathPressed(Fl_Widget* widget, void* data);
    void frameRateChanged(Fl_Widget* widget, void* data);
    void frameChanged(Fl_Widget* widget, void* data);
    void frameTyped(Fl_Widget* widget, void* data);
    void showFrameInInput();
    void putFrameInInput();
    void markInPressed(Fl_Widget* widget, void* data);
    void markOutPressed(Fl_Widget* widget, void* data);
    void blendLoopEndsToggled(Fl_Widget* widget, void* data);
    void saveRangeAsPressed(Fl_Widget* widget, void* data);
    void makeLoopPressed(Fl_Widget* widget, void* data);

    // What the last "Make Loop" found, shown until the marks change.
    std::string loopStatus_;
};

// "<file name> — Kestrune", with a leading "*" while there are unsaved
// edits; the program's name alone without a clip.
std::string mainWindowTitle(const std::string& fileName, bool unsavedEdits);

// What the status line adds about playback: nothing at the clip's own speed
// forwards, else "Playback 0.5×" with ", backwards".
std::string playbackStatus(double speed, bool reverse);

}  // namespace kestrune
