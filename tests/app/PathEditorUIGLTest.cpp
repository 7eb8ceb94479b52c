// The main window's widgets, bounds, labels and layout, their callbacks into the view, and its keys.
#include "app/FrameRuler.h"
#include "app/MainWindow.h"
#include "app/PathToolsBar.h"
#include "app/PathEditorUI.h"
#include "app/RunButton.h"
#include "view/GSceneWindow.h"
#include "view/ToolkitDialogs.h"
#include "OutputCapture.h"
#include "SharedData.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Light_Button.H>
#include <FL/Fl_Slider.H>
#include <FL/Fl_Value_Output.H>
#include <FL/Fl_Value_Slider.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace kestrune;

namespace {

// One real main window, shown on the test display, for the whole suite.
class PathEditorUIGL : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite. The tests of one process share this window,
    // so what one of them leaves changed is what the next one finds; that is why many end by
    // putting values back.
    static void SetUpTestSuite() {
        ui = new PathEditorUI;
        // Creates the widgets that the other members of ui point to, so nothing below may touch
        // them before this call.
        ui->buildWindow();
        // Failures are told in the window; here they must not wait for a click.
        ui->sceneWindow->setDialogs({[](const std::string&) { return UnsavedEditsChoice::Cancel; },
                                     [](const std::string&) { return false; },
                                     [](const std::string&) {},
                                     [](const std::string&) { return ChangedFileChoice::Cancel; }});
        ui->mainWindow->show();
        // Gives the toolkit a few rounds to handle the events that showing a window brings.
        // Nothing checks that the window is mapped by then, so tests must not count on it.
        for (int i = 0; i < 5; ++i) Fl::check();
    }

    // These two groups are reached through a child. Moving the camera list or the path panel into
    // another group would make the helpers return that group instead.
    static Fl_Group* column() { return ui->cameraBrowser->parent(); }
    static Fl_Group* optionsFrame() { return ui->pathPanel->parent(); }

    // Forgets pending damage, runs the action and tells whether it asked the
    // scene view for a redraw. (Flushing instead would depend on the window
    // being mapped already, which a loaded machine may not have done yet.)
    static bool requestsRedraw(const std::function<void()>& action) {
        // Damage left from an earlier step would otherwise count as a request made by this action.
        ui->sceneWindow->clear_damage();
        action();
        // Only the lowest bit, FL_DAMAGE_CHILD, counts. A plain redraw() sets FL_DAMAGE_ALL, which
        // is another bit, and would read as no request here.
        return (ui->sceneWindow->damage() & 1) != 0;
    }

    static PathEditorUI* ui;
};
PathEditorUI* PathEditorUIGL::ui = nullptr;

// A missing label and an empty one both give an empty string, so the tables can write "" for
// panels that have none, and no null pointer reaches std::string.
std::string labelOf(const Fl_Widget* widget) {
    return widget->label() ? widget->label() : "";
}

TEST_F(PathEditorUIGL, MainWindowHasItsTitleSizeAndUserData) {
    EXPECT_STREQ(ui->mainWindow->label(), "Kestrune");
    EXPECT_EQ(ui->mainWindow->w(), 1082);
    EXPECT_EQ(ui->mainWindow->h(), 863);
    EXPECT_EQ(ui->mainWindow->user_data(), ui);
    // The resizable child takes the room a group gains or loses. Here the view grows with the
    // window, and in the right column the camera list does; the resize test further down checks
    // the resulting numbers.
    EXPECT_EQ(ui->mainWindow->resizable(), ui->sceneWindow);
    EXPECT_EQ(column()->resizable(), ui->cameraBrowser);
    // A group that is its own resizable, as FLTK groups are by default, scales its children along
    // with itself.
    for (Fl_Group* group :
         {ui->filePanel, optionsFrame(), ui->pathPanel, ui->displayPanel, ui->strobePanel})
        EXPECT_EQ(group->resizable(), group);
    EXPECT_EQ(ui->playbackBar->resizable(), ui->frameSlider);
    // With no resizable at all, the buttons of this bar keep their size and place when the bar
    // gets wider.
    EXPECT_EQ(ui->naturalEditsBar->resizable(), nullptr);
    EXPECT_TRUE(Fl::is_scheme("gleam"));
}

TEST_F(PathEditorUIGL, WidgetsHaveTheirBoundsAndLabels) {
    const struct {
        Fl_Widget* widget;
        int x, y, w, h;
        const char* label;
    } rows[] = {
        {ui->sceneWindow, 5, 5, 855, 715, "3D GL Window"},
        {column(), 865, 5, 210, 765, ""},
        {ui->cameraBrowser, 880, 15, 185, 105, "Camera View"},
        {ui->fovSlider, 1030, 145, 25, 135, "FoV"},
        {ui->filePanel, 880, 145, 145, 150, ""},
        {ui->saveButton, 890, 230, 125, 25, "Save"},
        {ui->saveAsButton, 890, 260, 125, 25, "Save As"},
        {ui->loadButton, 890, 195, 125, 30, "Load BVH File"},
        {ui->controlPointsSlider, 890, 150, 125, 25, "# Control Pts:"},
        {optionsFrame(), 880, 300, 185, 265, ""},
        {ui->pathPanel, 895, 345, 155, 75, ""},
        {ui->adjustOffsetsButton, 905, 355, 135, 25, "Adjust Offsets"},
        {ui->adjustRotationButton, 905, 385, 135, 25, "Adjust Rotation"},
        {ui->showActualPathButton, 895, 315, 155, 25, "Show Actual Path"},
        {ui->displayPanel, 895, 425, 155, 130, ""},
        {ui->showSkeletonButton, 905, 435, 135, 25, "Show Skeleton"},
        {ui->showSkinButton, 905, 465, 135, 25, "Show Ellipse Skin"},
        {ui->showJointsButton, 905, 495, 135, 25, "Show Joints"},
        {ui->showBoundBoxButton, 905, 525, 135, 25, "Show Bound Box"},
        {ui->frameCountOutput, 980, 695, 80, 25, "Number Frames:"},
        {ui->strobePanel, 880, 575, 190, 105, ""},
        {ui->strobeDelaySlider, 890, 615, 165, 15, "Strobe Frame Delay"},
        {ui->strobingButton, 890, 585, 165, 25, "Strobing"},
        {ui->strobeCountSlider, 890, 645, 165, 15, "# of Strobes"},
        {ui->frameRateSlider, 880, 730, 180, 20, "Frame Rate"},
        {ui->playbackBar, 5, 725, 855, 45, ""},
        {ui->frameInput, 10, 735, 80, 25, ""},
        {ui->frameSlider, 95, 728, 475, 20, ""},
        {ui->frameRuler, 95, 748, 475, 19, ""},
        {ui->blendLoopEndsButton, 575, 735, 125, 25, "Blend loop ends"},
        {ui->markInButton, 705, 735, 32, 25, "In"},
        {ui->markOutButton, 739, 735, 32, 25, "Out"},
        {ui->runButton, 775, 735, 80, 25, "Run"},
        {ui->naturalEditsBar, 5, 775, 1070, 30, ""},
        {ui->keepSpeedButton, 15, 778, 135, 24, "Keep Speed"},
        {ui->keepFeetPlantedButton, 160, 778, 160, 24, "Keep Feet Planted"},
        {ui->showPlantsButton, 330, 778, 135, 24, "Show Plants"},
        {ui->resetPathButton, 475, 778, 110, 24, "Reset Path"},
        {ui->showOriginalButton, 595, 778, 135, 24, "Show Original"},
        {ui->showSpeedButton, 740, 778, 125, 24, "Show Speed"},
        {ui->makeLoopButton, 870, 778, 82, 24, "Make Loop"},
        {ui->saveRangeButton, 955, 778, 117, 24, "Save Range As..."},
        {ui->drawPathButton, 955, 834, 115, 24, "Draw Path"},
    };
    for (const auto& row : rows) {
        // Stops the test at a widget that was never created, before the checks below go through
        // the null pointer.
        ASSERT_NE(row.widget, nullptr) << row.label;
        SCOPED_TRACE(row.label);
        // Subwindows report their position relative to themselves.
        const bool subwindow = row.widget->as_window() != nullptr;
        if (!subwindow) {
            EXPECT_EQ(row.widget->x(), row.x);
            EXPECT_EQ(row.widget->y(), row.y);
        }
        // A widget may be wider where its label needs the room.
        EXPECT_GE(row.widget->w(), row.w);
        // Allows 30 pixels of widening at most: Keep Speed, 135 in the table, may be 135 to 165
        // wide. The height has no such play.
        EXPECT_LE(row.widget->w(), row.w + 30);
        EXPECT_EQ(row.widget->h(), row.h);
        EXPECT_EQ(labelOf(row.widget), row.label);
    }
    // The scene view is a subwindow, so the loop passed over its position; it is checked here on
    // its own.
    EXPECT_EQ(ui->sceneWindow->x(), 5);
    EXPECT_EQ(ui->sceneWindow->y(), 5);
}

// A rectangle whose right and bottom edges, x + w and y + h, are the first pixels outside it.
// Label boxes are compared with their group and with the scene view through it.
struct Box {
    int x, y, w, h;
    bool contains(const Box& b) const {
        // Shared edges are allowed, so a label may fill its group to the last pixel.
        return b.x >= x && b.y >= y && b.x + b.w <= x + w && b.y + b.h <= y + h;
    }
    bool overlaps(const Box& b) const {
        // The comparisons are strict, so boxes that merely touch do not overlap: the view covers x
        // from 5 to 859, and a label starting at 860 is clear of it.
        return b.x < x + w && x < b.x + b.w && b.y < y + h && y < b.y + b.h;
    }
};

// Lists the widget itself first, then everything below it, depth first and in child order. The
// caller gets the main window as the first entry and has to skip it where it does not belong. A
// widget that is no group ends the descent, as as_group() gives null for it.
void collect(Fl_Widget* widget, std::vector<Fl_Widget*>& all) {
    all.push_back(widget);
    if (Fl_Group* group = widget->as_group())
        for (int i = 0; i < group->children(); ++i) collect(group->child(i), all);
}

// Where a label drawn outside its widget lands, as FLTK's groups place it.
Box outsideLabelBox(const Fl_Widget* widget, int labelW, int labelH) {
    // The bottom bit is tested first and wins over a left bit set with it. A label 95 wide under
    // the view, which is 855 wide at 5, 5, starts at x = 5 + (855 - 95) / 2 = 385 and y = 5 + 715
    // = 720.
    const Fl_Align a = widget->align();
    if (a & FL_ALIGN_BOTTOM)
        return {widget->x() + (widget->w() - labelW) / 2, widget->y() + widget->h(), labelW,
                labelH};
    // The label ends 3 pixels before the widget: with the widget at x = 980 and a label 100 wide,
    // it starts at 877.
    if (a & FL_ALIGN_LEFT) return {widget->x() - 3 - labelW, widget->y(), labelW, labelH};
    return {widget->x(), widget->y() - labelH, labelW, labelH};
}

TEST_F(PathEditorUIGL, NoLabelIsCutOff) {
    std::vector<Fl_Widget*> all;
    collect(ui->mainWindow, all);
    // The view in the main window's coordinates, which the other widgets' positions use too.
    const Box view = {5, 5, ui->sceneWindow->w(), ui->sceneWindow->h()};
    for (Fl_Widget* widget : all) {
        // The main window's label is the text of its title bar and takes no room among the
        // widgets.
        if (widget == ui->mainWindow || widget == ui->sceneWindow || labelOf(widget).empty())
            continue;
        SCOPED_TRACE(labelOf(widget));
        // The width is an input as well: a value above zero would be taken as the width to wrap
        // at, so zero measures the text on one line.
        int lw = 0, lh = 0;
        widget->measure_label(lw, lh);
        const int frame = Fl::box_dx(widget->box());
        // The mask 15 picks the top, bottom, left and right bits. With none of them set the label
        // is centred within the widget, so it belongs to this case even without the inside flag.
        if (widget->align() & FL_ALIGN_INSIDE || !(widget->align() & 15)) {
            // A light button draws its light left of the label.
            const bool light = dynamic_cast<Fl_Light_Button*>(widget) != nullptr;
            // With a frame of 2 and a label size of 14 the light takes 2 + 2 + 7 + 3 = 14 pixels,
            // so a label 100 wide needs a button at least 14 + 100 + 4 = 118 wide.
            const int lightRoom = light ? frame + 2 + widget->labelsize() / 2 + 3 : 0;
            EXPECT_LE(lightRoom + lw + 2 * frame, widget->w());
            continue;
        }
        const Box label = outsideLabelBox(widget, lw, lh);
        const Fl_Group* group = widget->parent();
        // An outside label is drawn by the group around the widget, so it has to fit within that
        // group, less the thickness of its frame on each side.
        const int inset = Fl::box_dx(group->box());
        const Box inside = {group->x() + inset, group->y() + inset, group->w() - 2 * inset,
                            group->h() - 2 * inset};
        EXPECT_TRUE(inside.contains(label))
            << "label at " << label.x << "," << label.y << " " << label.w << "x" << label.h;
        // The view is a subwindow and covers what its parent draws beneath it, so a label reaching
        // into it would be hidden.
        EXPECT_FALSE(view.overlaps(label));
    }
}

TEST_F(PathEditorUIGL, TheViewTakesTheRoomTheWindowGains) {
    std::vector<Fl_Widget*> all;
    collect(ui->mainWindow, all);
    std::vector<Box> before;
    // Entry i belongs to all[i]; the comparison at the end relies on both lists keeping this
    // order.
    for (Fl_Widget* widget : all)
        before.push_back({widget->x(), widget->y(), widget->w(), widget->h()});
    const int w0 = ui->mainWindow->w(), h0 = ui->mainWindow->h();
    const int dw = 500, dh = 200;

    ui->mainWindow->size(w0 + dw, h0 + dh);
    EXPECT_EQ(ui->sceneWindow->w(), 855 + dw);
    EXPECT_EQ(ui->sceneWindow->h(), 715 + dh);
    // The column keeps its width and moves right by the full 500, since the view takes all of the
    // added width.
    EXPECT_EQ(column()->x(), 865 + dw);
    EXPECT_EQ(column()->w(), 210);
    // The column's extra 200 pixels of height go to the camera list, 105 + 200 = 305, and whatever
    // stands below the list moves down by 200 unchanged.
    EXPECT_EQ(ui->cameraBrowser->h(), 105 + dh) << "the camera list shows more lines";
    EXPECT_EQ(ui->frameRateSlider->y(), 730 + dh);
    // Within the playback bar the slider takes the added width, so the buttons to its right only
    // shift.
    EXPECT_EQ(ui->frameSlider->w(), 475 + dw);
    EXPECT_EQ(ui->frameRuler->w(), 475 + dw) << "the ruler keeps under the slider";
    EXPECT_EQ(ui->blendLoopEndsButton->x(), 575 + dw);
    EXPECT_EQ(ui->markOutButton->x(), 739 + dw);
    EXPECT_EQ(ui->runButton->x(), 775 + dw);
    EXPECT_EQ(ui->runButton->w(), 80);
    EXPECT_EQ(ui->keepSpeedButton->x(), 15);
    EXPECT_EQ(ui->keepSpeedButton->y(), 778 + dh);

    // Back at the default size every widget is where it started.
    ui->mainWindow->size(w0 - 200, h0 - 50);
    ui->mainWindow->size(w0, h0);
    for (size_t i = 0; i < all.size(); ++i) {
        // Where the main window itself sits on the screen is up to the window system.
        if (all[i] == ui->mainWindow) continue;
        SCOPED_TRACE(labelOf(all[i]));
        EXPECT_EQ(all[i]->x(), before[i].x);
        EXPECT_EQ(all[i]->y(), before[i].y);
        EXPECT_EQ(all[i]->w(), before[i].w);
        EXPECT_EQ(all[i]->h(), before[i].h);
    }
}

TEST_F(PathEditorUIGL, WidgetsAreNestedInTableOrder) {
    using Children = std::vector<Fl_Widget*>;
    // The order matters, not just the membership: FLTK draws children, and moves the keyboard
    // focus through them, in the order in which they were added.
    const struct {
        Fl_Group* group;
        Children children;
    } groups[] = {
        {ui->mainWindow,
         {ui->sceneWindow, column(), ui->playbackBar, ui->naturalEditsBar, ui->statusLine, ui->pathToolsBar}},
        {column(),
         {ui->cameraBrowser, ui->fovSlider, ui->filePanel, optionsFrame(), ui->frameCountOutput,
          ui->strobePanel, ui->frameRateSlider}},
        {ui->filePanel,
         {ui->saveButton, ui->saveAsButton, ui->loadButton, ui->controlPointsSlider}},
        {optionsFrame(), {ui->pathPanel, ui->showActualPathButton, ui->displayPanel}},
        {ui->pathPanel, {ui->adjustOffsetsButton, ui->adjustRotationButton}},
        {ui->displayPanel,
         {ui->showSkeletonButton, ui->showSkinButton, ui->showJointsButton,
          ui->showBoundBoxButton}},
        {ui->strobePanel, {ui->strobeDelaySlider, ui->strobingButton, ui->strobeCountSlider}},
        {ui->playbackBar,
         {ui->frameInput, ui->frameSlider, ui->frameRuler, ui->blendLoopEndsButton, ui->markInButton,
          ui->markOutButton, ui->runButton}},
        {ui->naturalEditsBar, {ui->keepSpeedButton, ui->keepFeetPlantedButton, ui->showPlantsButton,
                               ui->resetPathButton, ui->showOriginalButton, ui->showSpeedButton,
                               ui->makeLoopButton, ui->saveRangeButton}},
        {ui->sceneWindow, {}},
    };
    for (const auto& g : groups) {
        // Equal counts make it certain that no unlisted child exists, and ending the test
        // otherwise keeps the loop below from reading past the end of the shorter list.
        ASSERT_EQ(g.group->children(), static_cast<int>(g.children.size())) << labelOf(g.group);
        for (int i = 0; i < g.group->children(); ++i) EXPECT_EQ(g.group->child(i), g.children[i]);
    }
}

TEST_F(PathEditorUIGL, FramesAndSceneViewHaveTheirBoxes) {
    EXPECT_EQ(ui->sceneWindow->box(), FL_DOWN_FRAME);
    EXPECT_EQ(ui->sceneWindow->align(), FL_ALIGN_BOTTOM);
    EXPECT_EQ(column()->box(), FL_DOWN_FRAME);
    EXPECT_EQ(ui->filePanel->box(), FL_DOWN_FRAME);
    // A box type fills its inside, while the frame types around it draw just an edge.
    EXPECT_EQ(optionsFrame()->box(), FL_DOWN_BOX);
    EXPECT_EQ(ui->pathPanel->box(), FL_EMBOSSED_FRAME);
    EXPECT_EQ(ui->displayPanel->box(), FL_EMBOSSED_FRAME);
    EXPECT_EQ(ui->strobePanel->box(), FL_DOWN_FRAME);
    EXPECT_EQ(ui->playbackBar->box(), FL_DOWN_FRAME);
    EXPECT_EQ(ui->naturalEditsBar->box(), FL_DOWN_FRAME);
}

TEST_F(PathEditorUIGL, CameraListHoldsTheSevenViewsWithNoSelection) {
    const char* views[] = {"Free Camera",      "Follow Figure - Root", "Follow Figure - Mid Box",
                           "Follow Figure - Curve", "Rotation w/ Root", "Rotation w/ Mid Box",
                           "Rotation w/ Curve"};
    Fl_Browser* list = ui->cameraBrowser;
    // A hold browser keeps one line selected after the mouse is released, which lets the list show
    // the current camera.
    EXPECT_EQ(list->type(), FL_HOLD_BROWSER);
    ASSERT_EQ(list->size(), 7);
    // Browser lines count from 1 and the array from 0, hence the offset.
    for (int line = 1; line <= 7; ++line) EXPECT_STREQ(list->text(line), views[line - 1]);
    // Zero means that no line is selected. The view nevertheless starts in mode 1, the free
    // camera, so the list and the view differ until a line is picked.
    EXPECT_EQ(list->value(), 0);
    EXPECT_EQ(list->user_data(), ui->sceneWindow);
    EXPECT_EQ(ui->sceneWindow->options().cameraMode, 1);
}

TEST_F(PathEditorUIGL, SlidersHaveTheirTypesRangesStepsAndValues) {
    const struct {
        Fl_Valuator* slider;
        int type;
        // The field of view has its minimum and maximum swapped, 180 and 1. FLTK puts the minimum
        // of a vertical slider at the top, so dragging up widens the view.
        double minimum, maximum, step, value;
    } rows[] = {
        {ui->fovSlider, FL_VERT_SLIDER, 180, 1, 1, 45},
        {ui->controlPointsSlider, FL_HOR_NICE_SLIDER, 4, 15, 1, 10},
        {ui->strobeDelaySlider, FL_HOR_NICE_SLIDER, 1, 20, 1, 1},
        {ui->strobeCountSlider, FL_HOR_NICE_SLIDER, 1, 15, 1, 5},
        {ui->frameRateSlider, FL_HOR_NICE_SLIDER, 1, 100, 1, 30},
        {ui->frameSlider, FL_HOR_NICE_SLIDER, 0, 100, 1, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(labelOf(row.slider));
        EXPECT_EQ(row.slider->type(), row.type);
        EXPECT_EQ(row.slider->minimum(), row.minimum);
        EXPECT_EQ(row.slider->maximum(), row.maximum);
        EXPECT_EQ(row.slider->step(), row.step);
        EXPECT_EQ(row.slider->value(), row.value);
    }
    EXPECT_EQ(ui->fovSlider->user_data(), ui->sceneWindow);
    // No clip is loaded at the start, so the count is zero while the frame slider still has its
    // range of 0 to 100.
    EXPECT_EQ(ui->frameCountOutput->value(), 0);
}

TEST_F(PathEditorUIGL, StartValuesAreInTheSceneView) {
    // Button and view hold their state separately. This table checks what the buttons show, and
    // the lines after it what the view and its document hold; a start value changed in one place
    // has to be changed in the other.
    const struct {
        Fl_Button* button;
        int value;
    } toggles[] = {
        {ui->adjustOffsetsButton, 1}, {ui->adjustRotationButton, 1}, {ui->showActualPathButton, 1},
        {ui->showSkeletonButton, 1},  {ui->showSkinButton, 1},       {ui->showJointsButton, 1},
        {ui->showBoundBoxButton, 0},  {ui->strobingButton, 0},       {ui->runButton, 0},
        {ui->keepSpeedButton, 0},     {ui->keepFeetPlantedButton, 0}, {ui->showPlantsButton, 0},
        {ui->showOriginalButton, 0},  {ui->showSpeedButton, 0},
    };
    for (const auto& t : toggles) EXPECT_EQ(t.button->value(), t.value) << labelOf(t.button);

    const GSceneWindow& scene = *ui->sceneWindow;
    EXPECT_EQ(scene.document().numControlPoints(), 10);
    EXPECT_TRUE(scene.options().showActualPath);
    EXPECT_FALSE(scene.options().strobing);
    EXPECT_EQ(scene.options().numStrobes, 5);
    EXPECT_EQ(scene.options().strobeFrameDelay, 1);
    EXPECT_FALSE(scene.options().showBoundBox);
    EXPECT_TRUE(scene.document().figure().showSkeleton);
    EXPECT_TRUE(scene.document().figure().showSkin);
    EXPECT_TRUE(scene.document().figure().showJoints);
    EXPECT_TRUE(scene.document().figure().adjustOffsets);
    EXPECT_TRUE(scene.document().figure().adjustRotation);
    EXPECT_FALSE(scene.document().pathEdit().keepSpeed);
    EXPECT_FALSE(scene.document().pathEdit().keepFeetPlanted);
    EXPECT_FALSE(scene.options().showPlants);
    // The frame rate's 30 is not pushed: the button keeps its own period.
    EXPECT_NEAR(ui->runButton->frameRate(), 1 / 0.033333, 1e-9);
}

TEST_F(PathEditorUIGL, TogglesReachTheirSceneSetters) {
    GSceneWindow& scene = *ui->sceneWindow;
    const struct {
        Fl_Button* button;
        // Reads the value back from wherever the callback should have put it: the view's options,
        // the figure, the path edit or the view itself.
        std::function<bool()> state;
    } rows[] = {
        {ui->adjustOffsetsButton, [&] { return scene.document().figure().adjustOffsets; }},
        {ui->adjustRotationButton, [&] { return scene.document().figure().adjustRotation; }},
        {ui->showActualPathButton, [&] { return scene.options().showActualPath; }},
        {ui->showSkeletonButton, [&] { return scene.document().figure().showSkeleton; }},
        {ui->showSkinButton, [&] { return scene.document().figure().showSkin; }},
        {ui->showJointsButton, [&] { return scene.document().figure().showJoints; }},
        {ui->showBoundBoxButton, [&] { return scene.options().showBoundBox; }},
        {ui->strobingButton, [&] { return scene.options().strobing; }},
        {ui->keepSpeedButton, [&] { return scene.document().pathEdit().keepSpeed; }},
        {ui->keepFeetPlantedButton, [&] { return scene.document().pathEdit().keepFeetPlanted; }},
        {ui->showPlantsButton, [&] { return scene.options().showPlants; }},
        {ui->showOriginalButton, [&] { return scene.options().showOriginal; }},
        {ui->showSpeedButton, [&] { return scene.options().showSpeed; }},
        {ui->drawPathButton, [&] { return scene.drawingPath(); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(labelOf(row.button));
        const int start = row.button->value();
        // Flips the button first and then returns it to where it was, so both directions are
        // tested and the shared window ends as it began.
        for (int value : {start == 0 ? 1 : 0, start}) {
            // Setting a value from code does not run the callback, so the test calls it itself, as
            // a click would.
            row.button->value(value);
            EXPECT_TRUE(requestsRedraw([&] { row.button->do_callback(); }));
            EXPECT_EQ(row.state(), value != 0);
        }
    }
}

TEST_F(PathEditorUIGL, SlidersReachTheirSceneSetters) {
    GSceneWindow& scene = *ui->sceneWindow;
    const struct {
        Fl_Valuator* slider;
        double value;
        std::function<int()> state;
        // False for the control points, whose callback must leave the view unmarked; the two
        // strobe settings change the picture and ask for a redraw at once.
        bool redraw;
    } rows[] = {
        {ui->controlPointsSlider, 7, [&] { return scene.document().numControlPoints(); }, false},
        {ui->strobeCountSlider, 12, [&] { return scene.options().numStrobes; }, true},
        {ui->strobeDelaySlider, 3, [&] { return scene.options().strobeFrameDelay; }, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(labelOf(row.slider));
        const double start = row.slider->value();
        // The second round puts the start value back, so the setting is not left changed.
        for (double value : {row.value, start}) {
            row.slider->value(value);
            EXPECT_EQ(requestsRedraw([&] { row.slider->do_callback(); }), row.redraw);
            EXPECT_EQ(row.state(), static_cast<int>(value));
        }
    }
}

TEST_F(PathEditorUIGL, CameraListPassesTheSelectedLineOrZero) {
    GSceneWindow& scene = *ui->sceneWindow;
    Fl_Browser* list = ui->cameraBrowser;
    for (int line : {3, 7, 1}) {
        list->select(line);
        // A new capture for each line, so the text compared holds this callback's output alone.
        OutputCapture out;
        EXPECT_TRUE(requestsRedraw([&] { list->do_callback(); }));
        EXPECT_EQ(out.text(), "Mode = " + std::to_string(line) + "\n");
        EXPECT_EQ(scene.options().cameraMode, line);
    }
    // With nothing selected the list's value is 0, and the callback passes it on as it is instead
    // of keeping the last camera.
    list->deselect();
    OutputCapture out;
    list->do_callback();
    EXPECT_EQ(out.text(), "Mode = 0\n");
    EXPECT_EQ(scene.options().cameraMode, 0);

    // Puts the view back in mode 1 and then clears the selection, the state the window starts in.
    // The capture keeps the printed line out of the test output.
    list->select(1);
    OutputCapture quiet;
    list->do_callback();
    list->deselect();
}

TEST_F(PathEditorUIGL, CameraListCallsBackOnEveryRelease) {
    // This setting also calls back when the line clicked is already the selected one, which a
    // plain release setting would not report as a change.
    EXPECT_EQ(ui->cameraBrowser->when(), FL_WHEN_RELEASE_ALWAYS);
}

TEST_F(PathEditorUIGL, FovSetsTheFieldOfView) {
    GSceneWindow& scene = *ui->sceneWindow;
    EXPECT_EQ(scene.options().fieldOfView, 45);
    // 45 comes last because it is the start value.
    for (double degrees : {90.0, 1.0, 45.0}) {
        ui->fovSlider->value(degrees);
        EXPECT_TRUE(requestsRedraw([&] { ui->fovSlider->do_callback(); }));
        EXPECT_EQ(scene.options().fieldOfView, degrees);
    }
}

TEST_F(PathEditorUIGL, FrameRateSetsTheRunButtonsRate) {
    for (double framesPerSecond : {10.0, 100.0, 1.0, 30.0}) {
        ui->frameRateSlider->value(framesPerSecond);
        // The rate concerns playback alone, so the view must not be asked to redraw.
        EXPECT_FALSE(requestsRedraw([&] { ui->frameRateSlider->do_callback(); }));
        EXPECT_NEAR(ui->runButton->frameRate(), framesPerSecond, 1e-9);
    }
}

TEST_F(PathEditorUIGL, FrameSliderSetsTheFrameAndRedrawsTheSceneView) {
    const auto dir = makeTempDir("frames");
    const std::string path = (dir / "clip.bvh").string();
    std::ofstream clip(path);
    clip << "HIERARCHY\nROOT Hips\n{\n  OFFSET 0 0 0\n  CHANNELS 3 Xposition Yposition Zposition\n"
            "  End Site\n  {\n    OFFSET 0 170 0\n  }\n}\nMOTION\nFrames: 20\nFrame Time: 0.05\n";
    // The root has three position channels, so each of the 20 lines needs three numbers. The
    // figure moves one unit along X with every frame.
    for (int f = 0; f < 20; ++f) clip << f << " 0 0\n";
    // Writes out what is still buffered; the loader opens the file by its path and could otherwise
    // find it incomplete.
    clip.close();
    {
        OutputCapture quiet;
        ui->sceneWindow->loadBVHFile(path);
    }
    // Any frame from 0 to 19 exists in this clip; 12 differs from the frame shown after loading.
    ui->frameSlider->value(12);
    EXPECT_TRUE(requestsRedraw([&] { ui->frameSlider->do_callback(); }));
    EXPECT_EQ(ui->sceneWindow->document().currentFrame(), 12);
    ui->frameSlider->value(0);
    std::filesystem::remove_all(dir);
}

TEST_F(PathEditorUIGL, RunButtonDrivesTheFrameSlider) {
    RunButton* run = ui->runButton;
    ASSERT_EQ(run->frameStep(), 1.0);
    // Space on the focused button toggles it as a click does.
    Fl::focus(run);
    // The toolkit keeps the current key and modifiers in globals that a real event would fill.
    // They have to be set before handle(), which reads them from there.
    Fl::e_keysym = ' ';
    Fl::e_state = 0;
    // Goes straight to the button, past the window's own shortcuts, so this tests the button's
    // handling of Space.
    run->handle(FL_KEYBOARD);
    ASSERT_EQ(run->value(), 1);
    // A timeout is found by its function and its argument together, so this asks about this very
    // button.
    EXPECT_TRUE(Fl::has_timeout(RunButton::tick, run));

    const double start = ui->frameSlider->value();
    // Lets the event loop run until the timer first moves the slider, for at most about 50 * 0.05
    // = 2.5 seconds, so a timer that never fires fails the test instead of hanging it.
    for (int i = 0; i < 50 && ui->frameSlider->value() == start; ++i) Fl::wait(0.05);
    EXPECT_NE(ui->frameSlider->value(), start);

    // The key is still Space, so the second press stops playback, and the timeout must go with it.
    run->handle(FL_KEYBOARD);
    EXPECT_EQ(run->value(), 0);
    EXPECT_FALSE(Fl::has_timeout(RunButton::tick, run));
    ui->frameSlider->value(0);
}

// A key press as the toolkit delivers it to the main window.
bool press(Fl_Window* window, int key, int state = 0) {
    Fl::e_keysym = key;
    Fl::e_state = state;
    // Takes the toolkit's normal route: the focused widget and its parents get the key first, and
    // if none uses it, it is offered as a shortcut. True means that somebody used it.
    return Fl::handle(FL_KEYBOARD, window) != 0;
}

TEST_F(PathEditorUIGL, KeysMoveTheFrameWhereverTheFocusIs) {
    // Sets the range the table counts on, whatever clip may have been loaded before.
    ui->frameSlider->bounds(0, 100);
    // The frame rate slider would take Left and Right for itself.
    Fl::focus(ui->frameRateSlider);
    const double rate = ui->frameRateSlider->value();
    // The arrows move by one frame, with Shift by ten, and stop at the ends: 5 - 10 gives 0 and 95
    // + 10 gives 100. In the last row Left at frame 0 changes nothing, yet the key still counts as
    // used and the view is still redrawn.
    const struct {
        double start;
        int key, state;
        double frame;
    } rows[] = {{50, FL_Right, 0, 51},        {50, FL_Left, 0, 49},
                {50, FL_Right, FL_SHIFT, 60}, {50, FL_Left, FL_SHIFT, 40},
                {5, FL_Left, FL_SHIFT, 0},    {95, FL_Right, FL_SHIFT, 100},
                {50, FL_Home, 0, 0},          {50, FL_End, 0, 100},
                {0, FL_Left, 0, 0}};
    for (const auto& row : rows) {
        ui->frameSlider->value(row.start);
        EXPECT_TRUE(requestsRedraw([&] { EXPECT_TRUE(press(ui->mainWindow, row.key, row.state)); }));
        EXPECT_EQ(ui->frameSlider->value(), row.frame) << row.key << " from " << row.start;
    }
    // Had the focused slider received the arrows, its value would have moved.
    EXPECT_EQ(ui->frameRateSlider->value(), rate);
    // Modifiers are part of a shortcut: Right and F have one on their own, but none together with
    // Ctrl.
    EXPECT_FALSE(ui->shortcuts.trigger(FL_Right, FL_CTRL));
    EXPECT_FALSE(ui->shortcuts.trigger('f', FL_CTRL));
    ui->frameSlider->value(0);
}

// The button shows Draw Path however it was taken up or given up.
TEST_F(PathEditorUIGL, DrawPathIsLitFromPOrItsPressUntilGivenUp) {
    Fl::focus(ui->showSkinButton);
    // The first row starts with the key and ends with Escape, the second starts with the button
    // and ends with the key. The button has to follow the view even where it was not the one
    // pressed.
    const struct {
        std::function<void()> takeUp, giveUp;
    } rows[] = {
        {[] { EXPECT_TRUE(press(ui->mainWindow, 'p')); }, [] { EXPECT_TRUE(press(ui->mainWindow, FL_Escape)); }},
        {[] {
             ui->drawPathButton->value(1);
             ui->drawPathButton->do_callback();
         },
         [] { EXPECT_TRUE(press(ui->mainWindow, 'p')); }},
    };
    for (const auto& row : rows) {
        row.takeUp();
        EXPECT_TRUE(ui->sceneWindow->drawingPath());
        EXPECT_EQ(ui->drawPathButton->value(), 1);
        row.giveUp();
        EXPECT_FALSE(ui->sceneWindow->drawingPath());
        EXPECT_EQ(ui->drawPathButton->value(), 0);
    }
    EXPECT_TRUE(ui->mainWindow->shown()) << "Escape gave up Draw Path, not the window";
}

TEST_F(PathEditorUIGL, SpacePlaysAndStops) {
    // Space normally toggles the focused button. The focus is put on one that is on, so a press
    // that reached it would show as a change.
    Fl::focus(ui->showSkinButton);
    ASSERT_TRUE(press(ui->mainWindow, ' '));
    EXPECT_EQ(ui->runButton->value(), 1);
    EXPECT_TRUE(Fl::has_timeout(RunButton::tick, ui->runButton));
    EXPECT_EQ(ui->showSkinButton->value(), 1) << "the focused toggle is left alone";
    ASSERT_TRUE(press(ui->mainWindow, ' '));
    EXPECT_EQ(ui->runButton->value(), 0);
    EXPECT_FALSE(Fl::has_timeout(RunButton::tick, ui->runButton));
    ui->frameSlider->value(0);
}

TEST_F(PathEditorUIGL, KeysRunTheFileCommandsAndFitTheFreeCamera) {
    ASSERT_FALSE(ui->sceneWindow->document().figure().root) << "Ctrl+S must not write a loaded clip here";
    std::vector<std::string> asked;
    // Records the question and returns null, as a cancelled chooser does, so the commands get as
    // far as asking and no file is read or written.
    ui->sceneWindow->setFileChooser([&](const char* message, const char*, const char*) {
        asked.push_back(message);
        return static_cast<const char*>(nullptr);
    });
    EXPECT_TRUE(press(ui->mainWindow, 'o', FL_CTRL));
    EXPECT_TRUE(press(ui->mainWindow, 's', FL_CTRL | FL_SHIFT));
    EXPECT_EQ(asked.size(), 2u);
    {
        OutputCapture out;
        EXPECT_TRUE(press(ui->mainWindow, 's', FL_CTRL));
        EXPECT_NE(out.text().find("GSceneWindow::saveBVHFile()"), std::string::npos);
    }
    // Save went ahead without asking for a name, so the count has not moved.
    EXPECT_EQ(asked.size(), 2u);

    ui->cameraBrowser->select(3);
    // Selecting a line runs no callback, so the mode is set separately. This happens before the
    // capture begins, which therefore holds just what the F key prints.
    ui->sceneWindow->setMode(3);
    OutputCapture out;
    EXPECT_TRUE(press(ui->mainWindow, 'f'));
    EXPECT_EQ(out.text(), "Mode = 1\n");
    EXPECT_EQ(ui->cameraBrowser->value(), 1);
    EXPECT_EQ(ui->sceneWindow->options().cameraMode, 1);
    ui->cameraBrowser->deselect();
}

TEST_F(PathEditorUIGL, FileButtonsRunTheSceneCommands) {
    std::vector<std::string> asked;
    ui->sceneWindow->setFileChooser([&](const char* message, const char* pattern, const char*) {
        // Joins message and pattern, so one comparison checks both arguments of each question.
        asked.push_back(std::string(message) + " " + pattern);
        return static_cast<const char*>(nullptr);
    });
    ui->loadButton->do_callback();
    ui->saveAsButton->do_callback();
    EXPECT_EQ(asked, (std::vector<std::string>{"Pick a BVH File {*.bvh}",
                                               "Save BVH File As {*.bvh}"}));
    OutputCapture out;
    ui->saveButton->do_callback();
    EXPECT_NE(out.text().find("GSceneWindow::saveBVHFile()"), std::string::npos);
    EXPECT_EQ(asked.size(), 2u);
}

TEST_F(PathEditorUIGL, LoadingFitsThePlaybackControls) {
    REQUIRE_SHARED_BVH(cmu_131_01);
    ui->sceneWindow->setFileChooser(
        [&](const char*, const char*, const char*) { return cmu_131_01Path.c_str(); });
    // Starts away from zero, so that finding 0 after the load shows that loading resets the frame.
    ui->frameSlider->value(40);
    {
        OutputCapture out;
        ui->loadButton->do_callback();
    }
    EXPECT_EQ(ui->frameCountOutput->value(), 994);
    // Frames count from 0, so the last of 994 is 993.
    EXPECT_EQ(ui->frameSlider->maximum(), 993);
    EXPECT_EQ(ui->frameSlider->value(), 0);
    // The slider shows the clip's 120 within its range; playback keeps the
    // file's exact period.
    EXPECT_EQ(ui->frameRateSlider->value(), 120);
    // The slider starts with a maximum of 100, so its range has to grow before it can show 120.
    EXPECT_GE(ui->frameRateSlider->maximum(), 120);
    // 1 / 0.0083333 is about 120.0005. Taking the rate from the slider's rounded 120 would fail
    // this check.
    EXPECT_NEAR(ui->runButton->frameRate(), 1 / 0.0083333, 1e-9);
}

TEST(DroppedFile, IsTheFirstBvhFileOfTheDrop) {
    // The first name ending in .bvh wins, in upper or lower case, and without one the first file
    // is taken. Escapes are decoded, %20 to a space and %2b to a plus, but in 100%.bvh the
    // characters after the sign are no hexadecimal number, so it stays as it is.
    const struct {
        const char* text;
        const char* path;
    } cases[] = {
        {"file:///home/a/walk.bvh\r\n", "/home/a/walk.bvh"},
        {"/plain/path/run.BVH", "/plain/path/run.BVH"},
        {"file:///x/notes.txt\nfile:///x/b.bvh\nfile:///x/c.bvh\n", "/x/b.bvh"},
        {"file://localhost/x/My%20Clip%2b.bvh", "/x/My Clip+.bvh"},
        {"file:///x/100%.bvh", "/x/100%.bvh"},
        {"file:///x/notes.txt", "/x/notes.txt"},
        {"\r\n", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(droppedFile(c.text), c.path) << c.text;
}

// As the toolkit delivers a drop from a file manager: the drag events, then
// the dropped text as a paste.
void drop(Fl_Window* window, const std::string& text) {
    // A window has to accept each of these events, or the toolkit would not go on to hand it the
    // text.
    for (int event : {FL_DND_ENTER, FL_DND_DRAG, FL_DND_RELEASE})
        EXPECT_EQ(window->handle(event), 1) << "the window takes drops";
    // The global only points at the caller's string, which outlives the handle() call below. The
    // cast is needed because the toolkit declares the pointer without const.
    Fl::e_text = const_cast<char*>(text.c_str());
    Fl::e_length = static_cast<int>(text.size());
    window->handle(FL_PASTE);
}

TEST_F(PathEditorUIGL, ADroppedFileLoadsAfterTheQuestionAboutUnsavedEdits) {
    const auto dir = makeTempDir("drop");
    const std::string path = (dir / "dropped clip.bvh").string();
    // The stream is a temporary, so the file is closed, and thus complete, at the end of this
    // statement. Its three frames are what the frame count is compared with later.
    std::ofstream(path) << "HIERARCHY\nROOT Hips\n{\n  OFFSET 0 0 0\n"
                           "  CHANNELS 3 Xposition Yposition Zposition\n"
                           "  End Site\n  {\n    OFFSET 0 170 0\n  }\n}\n"
                           "MOTION\nFrames: 3\nFrame Time: 0.05\n0 0 0\n10 0 0\n20 0 0\n";
    GSceneWindow& scene = *ui->sceneWindow;
    std::vector<std::string> questions;
    // The dialog below captures this variable by reference, so assigning to it later changes the
    // reply without setting the dialogs again.
    UnsavedEditsChoice answer = UnsavedEditsChoice::Cancel;
    // Starts from the toolkit's full set so that every question has an answerer, then replaces the
    // two that would otherwise wait for a click in this test.
    Dialogs dialogs = toolkitDialogs();
    dialogs.askAboutUnsavedEdits = [&](const std::string& question) {
        questions.push_back(question);
        return answer;
    };
    dialogs.alert = [](const std::string&) {};
    scene.setDialogs(dialogs);
    const std::string uri = "file://" + path;
    std::string escaped;
    // File managers send a space as %20. The space in the file name makes sure that the drop is
    // decoded before the file is opened.
    for (char c : uri) escaped += c == ' ' ? std::string("%20") : std::string(1, c);
    // Drops the file once and tells by the loader's printed message whether it was read. The text
    // has to match that message letter for letter, spelling included.
    const auto dropClip = [&] {
        OutputCapture out;
        drop(ui->mainWindow, escaped + "\r\n");
        return out.text().find("File read in Succesful!") != std::string::npos;
    };

    EXPECT_TRUE(dropClip());
    EXPECT_EQ(scene.document().figure().fileName, path);
    EXPECT_EQ(ui->frameCountOutput->value(), 3);
    EXPECT_TRUE(questions.empty()) << "nothing to lose yet";

    // Any change of this switch counts as an edit once a clip is loaded, which gives the next drop
    // something to lose.
    ui->adjustRotationButton->value(!ui->adjustRotationButton->value());
    ui->adjustRotationButton->do_callback();
    ASSERT_TRUE(scene.document().hasUnsavedEdits());
    // Cancel must stop the load before it touches the document: the question is asked once,
    // nothing is read and the edits stay.
    EXPECT_FALSE(dropClip()) << "cancelled";
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_TRUE(scene.document().hasUnsavedEdits());

    // The same drop now goes through, and the newly loaded clip has no edits of its own.
    answer = UnsavedEditsChoice::Discard;
    EXPECT_TRUE(dropClip());
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_FALSE(scene.document().hasUnsavedEdits());
    ui->adjustRotationButton->value(1);
    ui->adjustRotationButton->do_callback();
    std::filesystem::remove_all(dir);
}

// A window shrunk below its column's width leaves the view no room at all;
// drawing it then must not hand OpenGL an impossible viewport.
TEST_F(PathEditorUIGL, AWindowOfAnySizeDrawsWithoutOpenGLErrors) {
    const int width = ui->mainWindow->w(), height = ui->mainWindow->h();
    // All but the view takes up 1082 - 855 = 227 pixels of width. A window 300 wide leaves the
    // view 73, while one 200 wide would leave it less than nothing; the last size does the same to
    // the height.
    for (const auto& [w, h] : {std::pair{640, 480}, {300, 250}, {200, 150}, {100, 80}}) {
        ui->mainWindow->size(w, h);
        Fl::check();
        // OpenGL calls act on the current context, and draw() is called directly here rather than
        // by the toolkit, which would have made it current first.
        ui->sceneWindow->make_current();
        // Captures stream 2, standard error, where a complaint during drawing would show up.
        OutputCapture err(2);
        ui->sceneWindow->draw();
        EXPECT_EQ(err.text(), "") << w << " x " << h << ", the view " << ui->sceneWindow->w() << " x "
                                  << ui->sceneWindow->h();
    }
    // Gives the shared window its former size back and lets the toolkit handle the change.
    ui->mainWindow->size(width, height);
    Fl::check();
}

}  // namespace
