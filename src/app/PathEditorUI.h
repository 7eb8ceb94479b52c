#pragma once

#include "app/KeyboardShortcuts.h"

#include <FL/Fl_Widget.H>

#include <string>

class Fl_Box;
class Fl_Browser;
class Fl_Button;
class Fl_Group;
class Fl_Light_Button;
class Fl_Value_Output;
class Fl_Value_Slider;
class Fl_Window;
class GSceneWindow;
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
    // Ctrl+Shift+S and F, wherever the focus is in the main window.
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

private:
    using Handler = void (PathEditorUI::*)(Fl_Widget*, void*);
    // The static callback of one control: climbs to the top-level window and
    // calls the handler on the PathEditorUI held there as user data.
    template <Handler handler>
    static void dispatch(Fl_Widget* widget, void* data);

    using BoolSetter = void (GSceneWindow::*)(bool);
    using NumberSetter = void (GSceneWindow::*)(double);
    // A control whose start value is pushed into the scene view at once.
    Fl_Light_Button* addToggle(int x, int y, int w, int h, const char* label, int value,
                               Fl_Callback* callback, BoolSetter push);
    Fl_Value_Slider* addSlider(int x, int y, int w, int h, const char* label, double minimum,
                               double maximum, double value, Fl_Callback* callback,
                               NumberSetter push);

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
    void showFrame(double frame);
    void stepFrames(double count);
    void fitFreeCamera();
    void buildStatusLine();
    void editStateChanged();
    void updateStatusLine();
    void closeRequested(Fl_Widget* widget, void* data);

    void cameraViewChanged(Fl_Widget* widget, void* data);
    void fovChanged(Fl_Widget* widget, void* data);
    void loadPressed(Fl_Widget* widget, void* data);
    void fileDropped(const std::string& path);
    void savePressed(Fl_Widget* widget, void* data);
    void saveAsPressed(Fl_Widget* widget, void* data);
    void controlPointsChanged(Fl_Widget* widget, void* data);
    void adjustOffsetsToggled(Fl_Widget* widget, void* data);
    void adjustRotationToggled(Fl_Widget* widget, void* data);
    void keepSpeedToggled(Fl_Widget* widget, void* data);
    void keepFeetPlantedToggled(Fl_Widget* widget, void* data);
    void showPlantsToggled(Fl_Widget* widget, void* data);
    void resetPathPressed(Fl_Widget* widget, void* data);
    void showOriginalToggled(Fl_Widget* widget, void* data);
    void showSpeedToggled(Fl_Widget* widget, void* data);
    void showActualPathToggled(Fl_Widget* widget, void* data);
    void showSkeletonToggled(Fl_Widget* widget, void* data);
    void showSkinToggled(Fl_Widget* widget, void* data);
    void showJointsToggled(Fl_Widget* widget, void* data);
    void showBoundBoxToggled(Fl_Widget* widget, void* data);
    void strobingToggled(Fl_Widget* widget, void* data);
    void strobeCountChanged(Fl_Widget* widget, void* data);
    void strobeDelayChanged(Fl_Widget* widget, void* data);
    void frameRateChanged(Fl_Widget* widget, void* data);
    void frameChanged(Fl_Widget* widget, void* data);
};

// "<file name> — Kestrune", with a leading "*" while there are unsaved
// edits; the program's name alone without a clip.
std::string mainWindowTitle(const std::string& fileName, bool unsavedEdits);
