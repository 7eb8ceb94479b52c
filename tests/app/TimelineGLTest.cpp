// The playback bar's timeline in the real main window: typed frames, the ruler, marks, loops, speeds, Save Range As.
#include "app/FrameRuler.h"
#include "app/PathEditorUI.h"
#include "app/RunButton.h"
#include "view/GSceneWindow.h"
#include "OutputCapture.h"
#include "SharedData.h"
#include "TestFiles.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Light_Button.H>
#include <FL/Fl_Value_Slider.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

using namespace kestrune;

namespace {

// A main window with a clip of 100 frames at 20 frames per second.
class TimelineGL : public ::testing::Test {
protected:
    // The window is built and the clip loaded once for the suite, so marks, focus, speed and the
    // frame shown carry over from test to test unless SetUp or the test itself resets them.
    static void SetUpTestSuite() {
        ui = new PathEditorUI;
        ui->buildWindow();
        ui->sceneWindow->setDialogs({[](const std::string&) { return UnsavedEditsChoice::Cancel; },
                                     [](const std::string&) { return true; }, [](const std::string&) {},
                                     [](const std::string&) { return ChangedFileChoice::Cancel; }});
        ui->mainWindow->show();
        for (int i = 0; i < 5; ++i) Fl::check();
        std::ostringstream clip;
        clip << "HIERARCHY\nROOT Hips\n{\n  OFFSET 0 0 0\n  CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n"
                "  End Site\n  {\n    OFFSET 0 170 0\n  }\n}\nMOTION\nFrames: 100\nFrame Time: 0.05\n";
        // The root's x equals the frame number, so a line of a saved file tells which frame it
        // came from.
        for (int f = 0; f < 100; ++f) clip << f << " 0 0 0 0 0\n";
        path = writeFile(makeTempDir("timeline") / "clip.bvh", clip.str());
        OutputCapture quiet;
        ui->sceneWindow->loadBVHFile(path);
    }

    void SetUp() override {
        // Focus moves off the frame field, because plain keys pressed while it has focus are taken
        // as text and not as shortcuts.
        Fl::focus(ui->showSkinButton);
        ui->sceneWindow->document().marks().clear();
        press('i', FL_ALT);
        showFrame(0);
    }

    // Fills in FLTK's global event fields and sends the event to the window, as a real key press
    // would. The result tells whether anything used the key.
    static bool press(int key, int state = 0) {
        Fl::e_keysym = key;
        Fl::e_state = state;
        return Fl::handle(FL_KEYBOARD, ui->mainWindow) != 0;
    }

    // Setting the slider's value does not run its callback, and the callback is what carries the
    // frame to the document.
    static void showFrame(double frame) {
        ui->frameSlider->value(frame);
        ui->frameSlider->do_callback();
    }

    // Read from the document and not from the slider, so a test sees whether a change really
    // arrived there.
    static int frame() { return ui->sceneWindow->document().currentFrame(); }
    static std::string status() { return ui->statusLine->label(); }

    static PathEditorUI* ui;
    static std::string path;
};

PathEditorUI* TimelineGL::ui = nullptr;
std::string TimelineGL::path;

TEST_F(TimelineGL, ATypedFrameOrTimeIsShownAndAnythingElseRefused) {
    // The rows run in order and build on each other. At 20 frames a second "2s" is frame 40 and
    // "0.5 s" frame 10. "99" reaches the last frame, and the rows after it are refused and leave
    // it showing; "5s" would be frame 100, one past the end.
    const struct {
        const char* typed;
        int frame;
    } rows[] = {{"42", 42}, {" 7", 7}, {"2s", 40}, {"0.5 s", 10}, {"99", 99},
                {"100", 99}, {"5s", 99}, {"-1", 99}, {"abc", 99}, {"", 99}};
    for (const auto& row : rows) {
        Fl::focus(ui->frameInput);
        ui->frameInput->value(row.typed);
        ui->frameInput->do_callback();
        EXPECT_EQ(frame(), row.frame) << row.typed;
        EXPECT_EQ(ui->frameSlider->value(), row.frame) << row.typed;
        // The field is rewritten as a plain frame number after accepted text too: " 7" becomes "7"
        // and "2s" becomes "40".
        EXPECT_STREQ(ui->frameInput->value(), std::to_string(row.frame).c_str()) << "restored after " << row.typed;
    }
    showFrame(12);
    EXPECT_STREQ(ui->frameInput->value(), "12") << "the field follows the slider";
    {
        OutputCapture quiet;
        ui->sceneWindow->loadBVHFile(path);
    }
    EXPECT_STREQ(ui->frameInput->value(), "0") << "a load starts at the first frame";
}

TEST_F(TimelineGL, TheFrameFieldKeepsTheKeysTypedIntoIt) {
    Fl::focus(ui->frameInput);
    showFrame(30);
    // With the focus elsewhere this key would set the out mark at frame 30.
    press('o');
    press(FL_Right);
    EXPECT_EQ(frame(), 30) << "Right moves the field's cursor";
    EXPECT_FALSE(ui->sceneWindow->document().marks().any()) << "o is text there, not the out mark";
    EXPECT_TRUE(press('i', FL_ALT)) << "keys with Alt or Ctrl still act";
    // Leaves the field, so that keys pressed after this test act as shortcuts again.
    Fl::focus(ui->showSkinButton);
}

TEST_F(TimelineGL, TheRulerScrubsByClickDragAndWheel) {
    FrameRuler* ruler = ui->frameRuler;
    // The ruler is driven directly: xOf turns a frame into the x position that the event fields
    // then report as the mouse's.
    Fl::e_x = ruler->xOf(30);
    Fl::e_state = 0;
    EXPECT_EQ(ruler->handle(FL_PUSH), 1);
    EXPECT_EQ(frame(), 30);
    Fl::e_x = ruler->xOf(64);
    ruler->handle(FL_DRAG);
    EXPECT_EQ(frame(), 64);
    // 50 pixels left of the ruler would mean a negative frame, so the drag is held at frame 0.
    Fl::e_x = ruler->x() - 50;
    ruler->handle(FL_DRAG);
    EXPECT_EQ(frame(), 0) << "held within the clip";
    Fl::e_dy = 1;
    ruler->handle(FL_MOUSEWHEEL);
    EXPECT_EQ(frame(), 1);
    // With Shift a wheel notch moves ten frames instead of one, from 1 to 11.
    Fl::e_state = FL_SHIFT;
    ruler->handle(FL_MOUSEWHEEL);
    EXPECT_EQ(frame(), 11);
    Fl::e_dy = -1;
    Fl::e_state = 0;
    ruler->handle(FL_MOUSEWHEEL);
    EXPECT_EQ(frame(), 10);
    // The event fields are global to FLTK, so the wheel movement is cleared before other tests
    // send events.
    Fl::e_dy = 0;
}

TEST_F(TimelineGL, MarksSetByKeysAndButtonsAreViewStateShownAndUsedByHomeAndEnd) {
    showFrame(10);
    EXPECT_TRUE(press('i'));
    showFrame(20);
    // One mark is set by key and the other by button, so both routes are covered by the same
    // checks.
    ui->markOutButton->do_callback();
    const Document& document = ui->sceneWindow->document();
    EXPECT_EQ(document.marks().in(), 10);
    EXPECT_EQ(document.marks().out(), 20);
    // Marks do not count as changes to the clip: nothing is left to save, and the title gets no
    // star.
    EXPECT_FALSE(document.hasUnsavedEdits());
    EXPECT_EQ(std::string(ui->mainWindow->label()).find('*'), std::string::npos);
    // Both marks belong to the range, so 10 to 20 are 11 frames.
    EXPECT_NE(status().find("Range 10 to 20 (11 frames)"), std::string::npos) << status();
    EXPECT_TRUE(press(FL_Home));
    EXPECT_EQ(frame(), 10);
    EXPECT_TRUE(press(FL_End));
    EXPECT_EQ(frame(), 20);
    // Clears the in mark alone, so Home goes to the clip's first frame again. Alt+O below does the
    // same for the out mark and End.
    EXPECT_TRUE(press('i', FL_ALT));
    EXPECT_TRUE(press(FL_Home));
    EXPECT_EQ(frame(), 0);
    EXPECT_TRUE(press('o', FL_ALT));
    EXPECT_TRUE(press(FL_End));
    EXPECT_EQ(frame(), 99);
    EXPECT_EQ(status().find("Range"), std::string::npos);
}

// On the real clock, for about a second and a half: 30 frames of the clip
// played in a range of 11, so it wraps at least twice.
TEST_F(TimelineGL, PlaybackLoopsWithinTheMarksOnTheClock) {
    showFrame(40);
    press('i');
    showFrame(50);
    press('o');
    showFrame(45);
    std::vector<int> shown;
    ASSERT_TRUE(press(' '));
    // Ends after 30 changes of frame, or after 300 waits of at most 10 ms each, so playback that
    // stands still cannot hang the test.
    for (int i = 0; i < 300 && shown.size() < 30; ++i) {
        Fl::wait(0.01);
        // Only changes are recorded, since at 50 ms a frame several waits pass while the same one
        // is showing.
        if (shown.empty() || shown.back() != frame()) shown.push_back(frame());
    }
    // Stops playback before the checks, so a failing one does not leave the shared window playing.
    ASSERT_TRUE(press(' '));
    // Half of the 30 frames is enough, because a busy machine may skip some.
    ASSERT_GE(shown.size(), 15u);
    EXPECT_TRUE(std::all_of(shown.begin(), shown.end(), [](int f) { return f >= 40 && f <= 50; }));
    int wraps = 0;
    // Playing forwards, a frame lower than the one before it can only come from a wrap, such as 50
    // to 40.
    for (std::size_t i = 1; i < shown.size(); ++i) wraps += shown[i] < shown[i - 1];
    EXPECT_GE(wraps, 1);
}

TEST_F(TimelineGL, BracketsChangeTheSpeedAndShiftSpacePlaysBackwards) {
    EXPECT_TRUE(press(']'));
    EXPECT_EQ(ui->runButton->speed(), 2.0);
    EXPECT_NE(status().find("Playback 2\u00d7"), std::string::npos) << status();
    EXPECT_TRUE(press(']'));
    EXPECT_EQ(ui->runButton->speed(), 2.0) << "2x is the fastest";
    // From 2x the speed is halved three times, and the fourth press finds 0.25 as the slowest and
    // stays there.
    for (double expected : {1.0, 0.5, 0.25, 0.25}) {
        EXPECT_TRUE(press('['));
        EXPECT_EQ(ui->runButton->speed(), expected);
    }
    // Two presses go from 0.25 through 0.5 to 1, which also leaves the shared button at normal
    // speed for the tests that follow.
    EXPECT_TRUE(press(']'));
    EXPECT_TRUE(press(']'));
    EXPECT_EQ(status().find("Playback"), std::string::npos) << "nothing to say at 1x forwards";

    showFrame(50);
    EXPECT_TRUE(press(' ', FL_SHIFT));
    EXPECT_EQ(ui->runButton->value(), 1);
    EXPECT_TRUE(ui->runButton->reverse());
    EXPECT_NE(status().find("backwards"), std::string::npos) << status();
    // A frame lasts 50 ms, so the first step backwards comes well within these 100 waits of at
    // most 10 ms.
    for (int i = 0; i < 100 && frame() >= 50; ++i) Fl::wait(0.01);
    EXPECT_LT(frame(), 50);
    // The key that started backward play stops it. Pressed during forward play, as further down,
    // it only turns the direction and playback goes on.
    EXPECT_TRUE(press(' ', FL_SHIFT));
    EXPECT_EQ(ui->runButton->value(), 0);
    EXPECT_TRUE(press(' '));
    EXPECT_FALSE(ui->runButton->reverse()) << "Space plays forwards";
    EXPECT_TRUE(press(' ', FL_SHIFT));
    EXPECT_TRUE(ui->runButton->reverse()) << "Shift+Space turns forward play backwards";
    EXPECT_EQ(ui->runButton->value(), 1);
    EXPECT_TRUE(press(' '));
    EXPECT_EQ(ui->runButton->value(), 0);
    EXPECT_FALSE(ui->runButton->reverse()) << "stopped with Space, Run plays forwards again";
}

// The marked frames of what a full save writes; the clip stays as it is.
TEST_F(TimelineGL, CtrlAltSSavesTheMarkedRange) {
    const std::string saved = (makeTempDir("timeline") / "range.bvh").string();
    // Stands in for the file dialog and hands back the path in the test's own directory.
    ui->sceneWindow->setFileChooser([&](const char*, const char*, const char*) { return saved.c_str(); });
    showFrame(3);
    press('i');
    showFrame(5);
    press('o');
    {
        OutputCapture quiet;
        EXPECT_TRUE(press('s', FL_CTRL | FL_ALT));
    }
    const std::string text = readWholeFile(saved);
    // Frames 3, 4 and 5 make three, and the first line after the header has x at 3, so the range
    // begins at the in mark.
    EXPECT_NE(text.find("Frames: 3\nFrame Time: 0.05\n 3.00000 0.00000 0.00000 0.00000 0.00000 0.00000\n"), std::string::npos) << text;
    // A motion line is 49 characters long: six numbers of 8 each with their leading space, and the
    // line end. The last one has x at 5, so the out mark's frame is included.
    EXPECT_EQ(text.substr(text.size() - 49), " 5.00000 0.00000 0.00000 0.00000 0.00000 0.00000\n");
    // Saving a range neither trims the loaded clip nor makes the new file its name.
    EXPECT_EQ(ui->sceneWindow->document().figure().numFrames, 100);
    EXPECT_EQ(ui->sceneWindow->document().figure().fileName, path);
}

// "Blend loop ends" sets how Save Range As ends a range; it is no edit.
TEST_F(TimelineGL, BlendLoopEndsSwitchesHowTheRangeIsSavedWithoutAnEdit) {
    const Document& document = ui->sceneWindow->document();
    // Ends with the option off, so later range saves in the shared window are not blended.
    for (const int on : {1, 0}) {
        ui->blendLoopEndsButton->value(on);
        ui->blendLoopEndsButton->do_callback();
        EXPECT_EQ(document.blendsLoopEnds(), on == 1);
        EXPECT_FALSE(document.hasUnsavedEdits());
    }
}

}  // namespace

namespace {
// Every pose of the clip is the same: the nearest pair half a second (ten
// frames) apart is a loop, and its root travel is ten frames' walk.
TEST_F(TimelineGL, MakeLoopMarksTheCycleAndTellsHowWellItCloses) {
    ui->makeLoopButton->do_callback();
    const Document& document = ui->sceneWindow->document();
    ASSERT_TRUE(document.marks().any());
    // The matching poses are ten frames apart, and the range stops one frame before the second of
    // them. Playing that one too would show the same pose twice at each wrap.
    EXPECT_EQ(document.markedRange().count(), 10);
    // Moving along does not count against the loop: x grows by 1 a frame, which is reported as a
    // travel of 10 per cycle, while the ends still differ by 0.00%.
    EXPECT_NE(status().find("Loop: ends 0.00% of the figure's height apart, root travels 10 per cycle"),
              std::string::npos)
        << status();
    EXPECT_FALSE(document.hasUnsavedEdits());
    press('i', FL_ALT);
    EXPECT_EQ(status().find("Loop:"), std::string::npos) << "the report goes with the marks it set";
}
}  // namespace
