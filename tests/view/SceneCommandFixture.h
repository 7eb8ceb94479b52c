// SceneCommandTest: a real scene view with its widgets, a test chooser, small clips and mouse events.
#pragma once

// A real scene view in a shown window under the test's X display, with the
// widgets it drives, a chooser that answers from the test, small generated
// clips and synthesised mouse events.

#include "OutputCapture.h"
#include "SharedData.h"
#include "TestFiles.h"
#include "view/FrameTimeReceiver.h"
#include "view/GSceneWindow.h"
#include "ViewPoint.h"

#include <FL/Fl.H>
#include <FL/Fl_Value_Output.H>
#include <FL/Fl_Value_Slider.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace kestrune {

// Stands in for the playback button: remembers every frame time handed over.
class FrameTimeRecorder : public FrameTimeReceiver {
public:
    void setFrameTime(double secondsPerFrame) override { times.push_back(secondsPerFrame); }
    std::vector<double> times;
};

// Root frame i stands at (i, 20, i / 2): a straight walk. A chest 10 above the
// root and a head end 5 above the chest make the figure 15 tall.
inline std::string clipText(int frames, double frameTime = 0.04) {
    std::ostringstream out;
    out << "HIERARCHY\nROOT Hips\n{\n\tOFFSET 0 0 0\n"
        << "\tCHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n"
        << "\tJOINT Chest\n\t{\n\t\tOFFSET 0 10 0\n\t\tCHANNELS 3 Zrotation Xrotation Yrotation\n"
        << "\t\tEnd Site\n\t\t{\n\t\t\tOFFSET 0 5 0\n\t\t}\n\t}\n}\n"
        << "MOTION\nFrames: " << frames << "\nFrame Time: " << frameTime << "\n";
    for (int i = 0; i < frames; ++i) out << i << " 20 " << i / 2.0 << " 0 0 0 0 0 0\n";
    return out.str();
}

class SceneCommandTest : public ::testing::Test {
protected:
    static constexpr int kViewWidth = 640;
    static constexpr int kViewHeight = 480;

    void SetUp() override {
        window = std::make_unique<Fl_Window>(0, 0, kViewWidth + 260, kViewHeight + 10, "scene");
        view = new GSceneWindow(5, 5, kViewWidth, kViewHeight);
        frameSlider = new Fl_Value_Slider(kViewWidth + 10, 10, 240, 25);
        frameSlider->type(FL_HOR_NICE_SLIDER);
        frameSlider->bounds(0, 100);
        frameRateSlider = new Fl_Value_Slider(kViewWidth + 10, 40, 240, 25);
        frameRateSlider->bounds(1, 120);
        frameRateSlider->value(30);
        frameCount = new Fl_Value_Output(kViewWidth + 10, 70, 240, 25);
        window->end();

        view->setFrameSlider(frameSlider);
        view->setRunButton(&runButton);
        view->setFrameRateSlider(frameRateSlider);
        view->setFrameCountOutput(frameCount);
        view->setNumControlPoints(10);
        view->setFileChooser([this](const char* message, const char* pattern,
                                    const char* start) -> const char* {
            chooserCalls.push_back({message, pattern, start});
            return answer.empty() ? nullptr : answer.c_str();
        });
        view->setDialogs({[this](const std::string& question) {
                              questions.push_back(question);
                              return unsavedAnswer;
                          },
                          [this](const std::string& question) {
                              questions.push_back(question);
                              return replaceAnswer;
                          },
                          [this](const std::string& message) { alerts.push_back(message); },
                          [this](const std::string& question) {
                              questions.push_back(question);
                              return changedAnswer;
                          }});
        window->show();
        view->wait_for_expose();
        Fl::check();
        dir = makeTempDir("scene-commands");
    }

    void TearDown() override {
        window.reset();
        std::filesystem::remove_all(dir);
    }

    std::string clipFile(const std::string& name, int frames) {
        return writeFile(dir / name, clipText(frames));
    }

    // Runs a command with the chooser answering `path` (empty: cancel) and
    // returns what it printed.
    template <typename Command>
    std::string run(Command command, const std::string& path) {
        answer = path;
        OutputCapture capture;
        (view->*command)();
        return capture.text();
    }
    std::string load(const std::string& path) { return run(&GSceneWindow::readBVHFile, path); }
    std::string saveAs(const std::string& path) {
        return run(&GSceneWindow::saveBVHFileAs, path);
    }
    std::string save() { return run(&GSceneWindow::saveBVHFile, ""); }

    // Moves the frame slider as a drag does: the view shows the frame.
    void showFrame(double frame) {
        frameSlider->value(frame);
        view->showFrame(frame);
    }

    // Paints the view the way the toolkit does.
    void drawNow() {
        view->redraw();
        Fl::flush();
    }

    std::vector<const ControlPoint*> pathPoints() const {
        std::vector<const ControlPoint*> points;
        for (const ControlPoint& p : view->document().controlPoints())
            if (p.getKind() == ControlPoint::PathPoint) points.push_back(&p);
        return points;
    }
    ControlPoint& light() { return view->document().controlPoints().front(); }

    // Window position (toolkit coordinates, y down) where a world point is shown.
    void screenOf(const Vector3& p, int& x, int& y) {
        const ToolkitPoint shown = toolkitPointOf(*view, p);
        x = shown.x;
        y = shown.y;
    }

    // Delivers a synthesised mouse event to the view.
    int send(int event, int x, int y, int button = FL_LEFT_MOUSE, int state = 0) {
        Fl::e_x = x;
        Fl::e_y = y;
        Fl::e_keysym = FL_Button + button;
        Fl::e_state = state;
        return view->handle(event);
    }
    void drag(int x1, int y1, int x2, int y2, int button = FL_LEFT_MOUSE, int state = 0) {
        send(FL_PUSH, x1, y1, button, state);
        for (int i = 1; i <= 4; ++i)
            send(FL_DRAG, x1 + (x2 - x1) * i / 4, y1 + (y2 - y1) * i / 4, button, state);
        send(FL_RELEASE, x2, y2, button, state);
    }

    struct ChooserCall {
        std::string message, pattern, start;
    };

    std::unique_ptr<Fl_Window> window;
    GSceneWindow* view = nullptr;
    Fl_Value_Slider* frameSlider = nullptr;
    Fl_Value_Slider* frameRateSlider = nullptr;
    Fl_Value_Output* frameCount = nullptr;
    FrameTimeRecorder runButton;
    std::vector<ChooserCall> chooserCalls;
    std::string answer;
    // The dialogs' questions and alerts, and the answers they get.
    std::vector<std::string> questions;
    std::vector<std::string> alerts;
    UnsavedEditsChoice unsavedAnswer = UnsavedEditsChoice::Cancel;
    bool replaceAnswer = true;
    ChangedFileChoice changedAnswer = ChangedFileChoice::Overwrite;
    std::filesystem::path dir;
};

}  // namespace kestrune
