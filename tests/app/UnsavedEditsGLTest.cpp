// The title, switches and status line follow edits, undo and redo; quitting asks about unsaved edits.
#include "app/PathEditorUI.h"
#include "OutputCapture.h"
#include "SharedData.h"
#include "ViewPoint.h"
#include "view/GSceneWindow.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Light_Button.H>
#include <FL/Fl_Value_Slider.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

using namespace kestrune;

namespace {

// Binary mode keeps every byte as stored, so two results differ exactly when the files do. A file
// that cannot be opened gives an empty string rather than an error.
std::string bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A real main window with a sample clip, its chooser and dialogs answered here.
class UnsavedEditsTest : public ::testing::Test {
protected:
    // Each test works on its own copy of the sample in a temporary folder, so saving or replacing
    // the clip leaves the source tree as it was.
    void SetUp() override {
        dir = makeTempDir("unsaved-edits");
        clip = dir / "walk.bvh";
        fs::copy_file(sample(), clip);
        ui = std::make_unique<PathEditorUI>();
        ui->buildWindow();
        // The returned pointer points into chosen and holds only until chosen changes. An empty
        // chosen gives null, and no path is picked.
        ui->sceneWindow->setFileChooser(
            [this](const char*, const char*, const char*) { return chosen.empty() ? nullptr : chosen.c_str(); });
        // The callbacks are matched to the fields by position. The first reads answer when the
        // question comes, so a test may change answer at any time before the step that asks.
        ui->sceneWindow->setDialogs({[this](const std::string& question) {
                                         questions.push_back(question);
                                         return answer;
                                     },
                                     [](const std::string&) { return true; },
                                     [this](const std::string& message) { alerts.push_back(message); },
                                     [](const std::string&) { return ChangedFileChoice::Overwrite; }});
        ui->mainWindow->show();
        // Fl::check handles what is pending and returns without waiting, so several rounds give
        // the window system time to answer the show.
        for (int i = 0; i < 5; ++i) Fl::check();
    }

    static fs::path sample() { return fs::path(KESTRUNE_SOURCE_DIR) / "samples" / "walk_curve.bvh"; }

    void TearDown() override {
        // The window is hidden and the event loop run once while ui still exists; the fixture
        // destroys ui only after this method.
        ui->mainWindow->hide();
        Fl::check();
        fs::remove_all(dir);
    }

    // chosen has to be set before the callback, which asks the chooser for the path. If the load
    // asks about unsaved edits, answer decides, so a test with edits pending must set it first.
    void loadClip() {
        chosen = clip.string();
        OutputCapture quiet;
        ui->loadButton->do_callback();
    }

    // An undoable edit through the control, as a click on it makes.
    void toggleAdjustOffsets() {
        // In FLTK, setting value() does not run the callback, so both steps are needed: the first
        // flips the button, the second acts on it.
        ui->adjustOffsetsButton->value(!ui->adjustOffsetsButton->value());
        ui->adjustOffsetsButton->do_callback();
    }

    // A key press as the toolkit delivers it to the main window.
    void press(int key, int state = 0) {
        // These fields are global and outlast the event. Setting all of them for each press keeps
        // the modifiers or text of an earlier one from leaking in; the text is empty, not null,
        // because widgets may read it.
        Fl::e_keysym = key;
        Fl::e_state = state;
        Fl::e_text = const_cast<char*>("");
        Fl::e_length = 0;
        OutputCapture quiet;
        Fl::handle(FL_KEYBOARD, ui->mainWindow);
    }

    std::string title() const { return ui->mainWindow->label(); }

    fs::path dir;
    fs::path clip;
    std::unique_ptr<PathEditorUI> ui;
    std::string chosen;
    std::vector<std::string> questions;
    std::vector<std::string> alerts;
    // Cancel is the default, so a test that sets no answer keeps both its edits and its window
    // when asked.
    UnsavedEditsChoice answer = UnsavedEditsChoice::Cancel;
};

TEST(MainWindowTitle, NamesTheFileAndMarksUnsavedEdits) {
    EXPECT_EQ(mainWindowTitle("", false), "Kestrune");
    EXPECT_EQ(mainWindowTitle("/data/walk.bvh", false), "walk.bvh \u2014 Kestrune");
    EXPECT_EQ(mainWindowTitle("walk.bvh", true), "*walk.bvh \u2014 Kestrune");
}

TEST_F(UnsavedEditsTest, TheTitleAndTheSwitchesFollowEditsUndoAndRedo) {
    EXPECT_EQ(title(), "Kestrune");
    loadClip();
    EXPECT_EQ(title(), "walk.bvh \u2014 Kestrune");
    toggleAdjustOffsets();
    EXPECT_EQ(title(), "*walk.bvh \u2014 Kestrune");

    press('z', FL_CTRL);
    // Undo returns to the state as loaded, so the star goes; an edit merely counted as one more
    // change would keep it.
    EXPECT_EQ(title(), "walk.bvh \u2014 Kestrune");
    EXPECT_EQ(ui->adjustOffsetsButton->value(), 1) << "the button shows the switch undone";
    press('y', FL_CTRL);
    EXPECT_EQ(title(), "*walk.bvh \u2014 Kestrune");
    EXPECT_EQ(ui->adjustOffsetsButton->value(), 0);

    {
        OutputCapture quiet;
        // The save makes the redone state the clean one: the star goes although the switch stays
        // at 0.
        ui->saveButton->do_callback();
    }
    EXPECT_EQ(title(), "walk.bvh \u2014 Kestrune");
}

// Each switch that changes the motion is a step, and its button shows the
// switch as an undo or a redo leaves it.
TEST_F(UnsavedEditsTest, EveryUndoableSwitchsButtonFollowsUndoAndRedo) {
    loadClip();
    Fl_Light_Button* const buttons[] = {ui->adjustOffsetsButton, ui->adjustRotationButton,
                                        ui->keepSpeedButton, ui->keepFeetPlantedButton};
    for (Fl_Light_Button* button : buttons) {
        SCOPED_TRACE(button->label());
        const int before = button->value();
        button->value(!before);
        {
            OutputCapture quiet;
            button->do_callback();
        }
        // Without an edit recorded here, the undo below would have nothing of this button's to
        // take back, so the test stops.
        ASSERT_TRUE(ui->sceneWindow->document().hasUnsavedEdits());
        press('z', FL_CTRL);
        EXPECT_EQ(button->value(), before);
        EXPECT_FALSE(ui->sceneWindow->document().hasUnsavedEdits());
        press('z', FL_CTRL | FL_SHIFT);
        EXPECT_EQ(button->value(), !before);
        // Undoing the redone step leaves no edit behind, so the next button starts from a clean
        // document.
        press('z', FL_CTRL);
    }
}

TEST_F(UnsavedEditsTest, TheStatusLineShowsTheFrameUnderTheView) {
    EXPECT_STREQ(ui->statusLine->label(), "No clip loaded");
    // The line starts at or below the bottom edge of the playback bar, so the two do not overlap.
    EXPECT_GE(ui->statusLine->y(), ui->playbackBar->y() + ui->playbackBar->h());
    loadClip();
    ui->frameSlider->value(120);
    ui->frameSlider->do_callback();
    // 120 frames in 4.000 s is 30 frames a second.
    EXPECT_STREQ(ui->statusLine->label(), "Frame 120 of 240  (4.000 s)");
}

// Escape and the window's close button end the editor only once the user
// has said what becomes of unsaved edits.
// Escape while a point is dragged ends the drag, and neither asks nor quits.
TEST_F(UnsavedEditsTest, EscapeDuringADragEndsTheDragOnly) {
    loadClip();
    // The edit comes first so that an Escape wrongly taken as quitting would ask; with a clean
    // document the check for no questions would prove nothing.
    toggleAdjustOffsets();
    ui->sceneWindow->redraw();
    // Flushing draws at once instead of on the next pass of the event loop, so the loaded clip is
    // on the screen before a point is looked up there.
    Fl::flush();
    ControlPoint& point = *std::next(ui->sceneWindow->document().controlPoints().begin(), 3);
    const Vector3 pressed = point.getPosition();
    const ToolkitPoint shown = toolkitPointOf(*ui->sceneWindow, pressed);
    Fl::e_x = shown.x;
    Fl::e_y = shown.y;
    // FLTK tells the mouse button from the key symbol, so a left press needs this value.
    Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
    ui->sceneWindow->handle(FL_PUSH);
    ASSERT_TRUE(ui->sceneWindow->pointPressed()) << "the press picked no point";
    Fl::e_x += 40;
    ui->sceneWindow->handle(FL_DRAG);

    // The state says that the left button is still held, as it is in a real drag; the later press
    // passes no button.
    press(FL_Escape, FL_BUTTON1);
    EXPECT_TRUE(questions.empty()) << "Escape during a drag asked about the edits";
    EXPECT_TRUE(ui->mainWindow->shown());
    EXPECT_FALSE(ui->sceneWindow->pointPressed());
    // The 40 pixel drag has to be taken back in full, so the position is compared with the one
    // stored before the press.
    EXPECT_EQ(point.getPosition().x, pressed.x);
    EXPECT_EQ(point.getPosition().z, pressed.z);

    press(FL_Escape);
    EXPECT_EQ(questions.size(), 1u) << "Escape after the drag asks as before";
}

TEST_F(UnsavedEditsTest, EscapeAndClosingAskWhatToDoWithUnsavedEdits) {
    const struct {
        UnsavedEditsChoice answer;
        bool closes;
        bool saves;
    } rows[] = {
        {UnsavedEditsChoice::Cancel, false, false},
        {UnsavedEditsChoice::Discard, true, false},
        {UnsavedEditsChoice::Save, true, true},
    };
    // An Escape that no widget takes makes FLTK run the window's callback; the second way runs it
    // directly.
    const std::function<void()> ways[] = {[this] { press(FL_Escape); },
                                          [this] { ui->mainWindow->do_callback(); }};
    for (const auto& close : ways) {
        for (const auto& row : rows) {
            SCOPED_TRACE(static_cast<int>(row.answer));
            ui->mainWindow->show();
            // Cancel leaves the edits of its row pending, so the next load may ask. Discard lets
            // it go on, and clearing questions later leaves only the one that closing asks.
            answer = UnsavedEditsChoice::Discard;
            // The last row left the switch off. Button and scene are both set, since value() alone
            // does not reach the scene, and the toggle below then always goes from 1 to 0.
            ui->adjustOffsetsButton->value(1);
            ui->sceneWindow->setAdjustOffsets(true);
            // A Save row has rewritten the clip, so the sample is put back before loading and
            // before its bytes are taken for comparison.
            fs::copy_file(sample(), clip, fs::copy_options::overwrite_existing);
            loadClip();
            const std::string before = bytesOf(clip);
            toggleAdjustOffsets();
            questions.clear();
            answer = row.answer;
            close();
            EXPECT_EQ(questions.size(), 1u);
            EXPECT_EQ(!ui->mainWindow->shown(), row.closes);
            EXPECT_EQ(bytesOf(clip) != before, row.saves);
        }
    }
    // Without unsaved edits nothing is asked.
    ui->mainWindow->show();
    answer = UnsavedEditsChoice::Discard;
    loadClip();
    questions.clear();
    press(FL_Escape);
    EXPECT_TRUE(questions.empty());
    EXPECT_FALSE(ui->mainWindow->shown());
}

}  // namespace

namespace {

// Coming back to the window after another program replaced the clip's file:
// without edits the file is offered to load again, with edits the user is
// told and Save's question decides. Each change is asked or told once.
TEST_F(UnsavedEditsTest, RegainingFocusOffersToLoadAChangedFileAgainOncePerChange) {
    loadClip();
    const fs::path samples = fs::path(KESTRUNE_SOURCE_DIR) / "samples";
    // The new file is copied beside the clip and renamed over it, so the clip is replaced in one
    // step and is never seen half written.
    const auto replaceClipWith = [&](const char* name) {
        fs::copy_file(samples / name, dir / "new.bvh", fs::copy_options::overwrite_existing);
        fs::rename(dir / "new.bvh", clip);
    };
    std::vector<std::string> reloadQuestions, told, saveQuestions;
    bool reload = true;
    Dialogs dialogs;
    dialogs.alert = [this](const std::string& message) { alerts.push_back(message); };
    dialogs.askToReload = [&](const std::string& question) {
        reloadQuestions.push_back(question);
        return reload;
    };
    dialogs.tell = [&](const std::string& message) { told.push_back(message); };
    // Cancel makes Save give up, which is why the clip must still hold the other program's bytes
    // at the end.
    dialogs.askAboutChangedFile = [&](const std::string& question) {
        saveQuestions.push_back(question);
        return ChangedFileChoice::Cancel;
    };
    ui->sceneWindow->setDialogs(dialogs);
    const auto regainFocus = [&] {
        OutputCapture quiet;
        Fl::handle(FL_FOCUS, ui->mainWindow);
        for (int i = 0; i < 5; ++i) Fl::check();
    };
    const auto frames = [&] { return ui->sceneWindow->document().figure().numFrames; };
    const std::string changed = "\"walk.bvh\" was changed by another program since it was loaded or saved.\n";

    regainFocus();
    EXPECT_TRUE(reloadQuestions.empty()) << "the file is as it was loaded";
    replaceClipWith("run_straight.bvh");
    regainFocus();
    // The second return finds the same change again and must stay silent.
    regainFocus();
    EXPECT_EQ(reloadQuestions, std::vector<std::string>{changed + "Load it again from the disk?"});
    // The walk clip has 240 frames, so 180 shows that the replacement was read.
    EXPECT_EQ(frames(), 180) << "loaded again";

    reload = false;
    replaceClipWith("turn_on_spot.bvh");
    regainFocus();
    regainFocus();
    // Two returns after the refusal add one question, not two: a refused change counts as dealt
    // with.
    EXPECT_EQ(reloadQuestions.size(), 2u);
    EXPECT_EQ(frames(), 180) << "kept as it was";

    toggleAdjustOffsets();
    replaceClipWith("walk_curve.bvh");
    regainFocus();
    regainFocus();
    EXPECT_EQ(reloadQuestions.size(), 2u) << "edits are never dropped unasked";
    EXPECT_EQ(told, std::vector<std::string>{changed + "Your edits are kept: Save will ask before it overwrites the file."});
    EXPECT_TRUE(ui->sceneWindow->document().hasUnsavedEdits());
    {
        OutputCapture quiet;
        ui->saveButton->do_callback();
    }
    EXPECT_EQ(saveQuestions.size(), 1u);
    EXPECT_EQ(bytesOf(clip), bytesOf(samples / "walk_curve.bvh"));
    // Giving up the save is the user's choice, so it raises no alert.
    EXPECT_TRUE(alerts.empty());
}

}  // namespace
