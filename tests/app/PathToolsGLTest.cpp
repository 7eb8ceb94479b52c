// The main window's path tools: the selected point's typed x, y, z, the typed turn and scale, and the point count's range.
#include "app/PathEditorUI.h"
#include "app/PathToolsBar.h"
#include "view/GSceneWindow.h"
#include "OutputCapture.h"
#include "SharedData.h"
#include "TestFiles.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Float_Input.H>
#include <FL/Fl_Value_Slider.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

using namespace kestrune;

namespace {

// A walk of `seconds` at 50 frames a second under a figure 170 tall.
std::string walk(int seconds) {
    // The figure is a single root joint with an end site 170 above it, which gives the figure its
    // height without a second moving joint.
    std::ostringstream clip;
    // The count written after "Frames:" and the loop below both use 50 * seconds and must stay
    // equal, or the header would not match the motion lines. For example, walk(6) writes 300
    // frames of 0.02 s.
    clip << "HIERARCHY\nROOT Hips\n{\n  OFFSET 0 0 0\n  CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n"
            "  End Site\n  {\n    OFFSET 0 170 0\n  }\n}\nMOTION\nFrames: "
         << 50 * seconds << "\nFrame Time: 0.02\n";
    // The six numbers follow the order of CHANNELS: x grows by 2 a frame, y stays at 90, z swings
    // by up to 40 to either side, and the three rotations are zero. The swing keeps the path from
    // being a straight line.
    for (int f = 0; f < 50 * seconds; ++f) clip << 2.0 * f << " 90 " << 40 * std::sin(f / 60.0) << " 0 0 0\n";
    return clip.str();
}

// One window serves the whole suite, and each test starts by loading the 6 second clip again,
// which replaces the path that the test before it edited. The point count slider's setting is not
// reset by a load, so a test that changes it has to put it back.
class PathToolsGL : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ui = new PathEditorUI;
        ui->buildWindow();
        // The dialogs are answered by these functions, so no test waits for a user. Discard
        // matters here: tests leave edits behind, and the next load has to replace them.
        ui->sceneWindow->setDialogs({[](const std::string&) { return UnsavedEditsChoice::Discard; },
                                     [](const std::string&) { return true; }, [](const std::string&) {},
                                     [](const std::string&) { return ChangedFileChoice::Cancel; }});
        ui->mainWindow->show();
        // A few rounds of the event loop let FLTK handle the events that showing the window
        // brings, before a test touches it.
        for (int i = 0; i < 5; ++i) Fl::check();
    }

    void SetUp() override { load(6); }

    static void load(int seconds) {
        const std::string path = writeFile(dir / ("walk" + std::to_string(seconds) + ".bvh"), walk(seconds));
        OutputCapture quiet;
        ui->sceneWindow->loadBVHFile(path);
    }

    static Document& document() { return ui->sceneWindow->document(); }
    static PathToolsBar& bar() { return *ui->pathToolsBar; }

    // Returns copies of the positions, so a vector taken before an edit still holds the old places
    // when it is compared afterwards.
    static std::vector<Vector3> path() {
        std::vector<Vector3> points;
        for (int i = 0; i < document().pathEdit().numPoints(); ++i)
            points.push_back(document().pathEdit().point(i).getPosition());
        return points;
    }

    // A negative index leaves nothing selected. The flags are set straight on the points, without
    // a click in the scene, so the bar has to be told to read the selection again.
    static void select(int index) {
        for (ControlPoint& p : document().controlPoints()) p.setSelected(false);
        if (index >= 0) document().pathEdit().point(index).setSelected(true);
        bar().showSelectedPoint();
    }

    // Types into a field and presses Enter there.
    static void type(Fl_Float_Input* input, const char* text) {
        // Setting an FLTK input's value does not run its callback, so the callback is run by hand
        // in place of Enter.
        Fl::focus(input);
        input->value(text);
        input->do_callback();
    }

    static PathEditorUI* ui;
    static std::filesystem::path dir;
};
PathEditorUI* PathToolsGL::ui = nullptr;
std::filesystem::path PathToolsGL::dir = makeTempDir("path-tools");

TEST_F(PathToolsGL, TheSelectedPointsPlaceIsShownOnlyForOnePoint) {
    select(-1);
    for (Fl_Float_Input* input : bar().pointInputs) {
        EXPECT_STREQ(input->value(), "");
        EXPECT_FALSE(input->active());
    }
    select(2);
    const Vector3 p = path()[2];
    // The fields show four decimals, so the point's own value is rounded the same way before
    // comparing: 1.23456 becomes 12346 / 10000 = 1.2346.
    EXPECT_DOUBLE_EQ(std::stod(bar().pointInputs[0]->value()), std::round(p.x * 1e4) / 1e4);
    EXPECT_DOUBLE_EQ(std::stod(bar().pointInputs[1]->value()), std::round(p.y * 1e4) / 1e4);
    EXPECT_DOUBLE_EQ(std::stod(bar().pointInputs[2]->value()), std::round(p.z * 1e4) / 1e4);
    // Point 2 is still selected, so two points are now, and there is no single place to show.
    document().pathEdit().point(4).setSelected(true);
    bar().showSelectedPoint();
    EXPECT_STREQ(bar().pointInputs[0]->value(), "");
}

TEST_F(PathToolsGL, ATypedCoordinatePlacesThePointExactlyAsOneEdit) {
    select(3);
    const Vector3 before = path()[3];
    // The position in the edit history is kept to show that one typed value adds one step, and
    // that the undo further down returns to it.
    const std::size_t step = document().editHistory().currentStep();
    type(bar().pointInputs[2], "-12.5");
    const Vector3 after = path()[3];
    // The fields not typed in keep the point's own values, not their text.
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(after.z, -12.5);
    EXPECT_EQ(document().editHistory().currentStep(), step + 1);
    EXPECT_TRUE(document().hasUnsavedEdits());
    EXPECT_STREQ(bar().pointInputs[2]->value(), "-12.5000");
    ASSERT_TRUE(document().undo());
    EXPECT_EQ(path()[3].z, before.z);

    // Nothing typed, no number, a number too large for a double, and a sign without digits. The
    // undo above has brought the history back to step, so each refusal must leave it there.
    for (const char* refused : {"", "abc", "1e999", "-"}) {
        // Selecting again fills the fields from the point, so each round starts from the same
        // text.
        select(3);
        type(bar().pointInputs[0], refused);
        EXPECT_EQ(path()[3].x, before.x) << refused;
        EXPECT_EQ(document().editHistory().currentStep(), step) << refused;
        EXPECT_NE(std::string(bar().pointInputs[0]->value()), refused) << "the field shows the point again";
    }
}

TEST_F(PathToolsGL, TheTypedTurnAndScaleMoveTheWholePathAboutTheChosenPivot) {
    // Each row applies its values by another route: the turn field, the scale field or the Apply
    // button. The casts give the lambdas one return type, so that all of them fit the same
    // function pointer.
    const struct {
        int choice;
        PathPivot pivot;
        const char* degrees;
        const char* scale;
        Fl_Widget* (*applies)();
    } cases[] = {
        {0, PathPivot::First, "90", "1", [] { return static_cast<Fl_Widget*>(bar().turnInput); }},
        {1, PathPivot::Last, "0", "0.5", [] { return static_cast<Fl_Widget*>(bar().scaleInput); }},
        {2, PathPivot::Centre, "-30", "2", [] { return static_cast<Fl_Widget*>(bar().applyButton); }},
    };
    for (const auto& c : cases) {
        load(6);
        // Setting the choice's value does not run its callback, and it is the callback that hands
        // the pivot to the document.
        bar().pivotChoice->value(c.choice);
        bar().pivotChoice->do_callback();
        EXPECT_EQ(document().pathPivot(), c.pivot);
        const std::vector<Vector3> before = path();
        const std::size_t steps = document().editHistory().numSteps();
        // Both fields are filled before one callback runs, so that callback has to take the turn
        // and the scale together. The last row turns by -30 degrees and doubles the size in a
        // single edit.
        bar().turnInput->value(c.degrees);
        bar().scaleInput->value(c.scale);
        c.applies()->do_callback();
        // The expected points come from transformedPoints with no shift, so this checks that the
        // pivot, degrees and scale reach the document unchanged, not the geometry itself.
        const std::vector<Vector3> expected =
            transformedPoints(before, {Vector3(), std::stod(c.degrees), std::stod(c.scale), c.pivot});
        const std::vector<Vector3> after = path();
        ASSERT_EQ(after.size(), expected.size());
        for (std::size_t i = 0; i < after.size(); ++i) EXPECT_LE(after[i].minus(expected[i]).length(), 1e-9) << i;
        EXPECT_EQ(document().editHistory().numSteps(), steps + 1) << "one edit";
        // After applying, the fields go back to the values that change nothing, so applying once
        // more would not turn or scale the path a second time.
        EXPECT_STREQ(bar().turnInput->value(), "0");
        EXPECT_STREQ(bar().scaleInput->value(), "1");
    }
    const std::vector<Vector3> before = path();
    bar().scaleInput->value("-1");
    bar().applyButton->do_callback();
    EXPECT_EQ(path()[1].x, before[1].x) << "a scale of no size is refused";
}

TEST_F(PathToolsGL, ThePointCountReachesOnePerSecondOfTheLoadedClip) {
    EXPECT_EQ(ui->controlPointsSlider->minimum(), 4);
    // Six seconds alone would allow only 6 points, so the upper end does not drop below 15 for a
    // short clip, while the 60 second clip below raises it to 60.
    EXPECT_EQ(ui->controlPointsSlider->maximum(), 15);
    EXPECT_EQ(ui->controlPointsSlider->value(), 10);
    load(60);
    EXPECT_EQ(ui->controlPointsSlider->maximum(), 60);
    ui->controlPointsSlider->value(60);
    {
        OutputCapture quiet;  // "Finish inserting into Path"
        ui->controlPointsSlider->do_callback();
    }
    EXPECT_GE(document().pathEdit().numPoints(), 60);
    load(6);
    EXPECT_EQ(ui->controlPointsSlider->maximum(), 15);
    EXPECT_EQ(ui->controlPointsSlider->value(), 15) << "a setting beyond the new clip's reach";
    // The window is shared, and the checks at the top of this test expect a setting of 10, so the
    // slider and the path are put back to it.
    ui->controlPointsSlider->value(10);
    OutputCapture quiet;
    ui->controlPointsSlider->do_callback();
}

}  // namespace
