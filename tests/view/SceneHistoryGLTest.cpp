// Undo and redo in the scene view: drags, Reset Path, rebuilds, switches, and questions before loss.
#include "SceneCommandFixture.h"

namespace fs = std::filesystem;

using namespace kestrune;

namespace {

// Edits a loaded clip by drags, Reset Path, rebuilds and switches, then steps through the history
// and compares snapshots of what the view shows. The snapshots are compared exactly, so undo and
// redo must restore values and not merely come close. Other tests cover the questions, alerts and
// status text around loading and saving: they set the fixture's prepared answers before a command
// and read what it recorded afterwards. A test calls loadClip itself before it edits, as the
// set-up here loads nothing.
bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A snapshot by value, so later edits do not change it. The points include the light along with
// the path; roots and yaws hold one entry per frame.
struct Shown {
    std::vector<Vector3> points;
    std::vector<Vector3> roots;
    std::vector<double> yaws;
};

// Both ranges are passed with their ends, so snapshots of different length compare as unequal
// instead of reading past the shorter one. No tolerance is allowed.
bool operator==(const Shown& a, const Shown& b) {
    auto same = [](const std::vector<Vector3>& u, const std::vector<Vector3>& v) {
        return std::equal(u.begin(), u.end(), v.begin(), v.end(), [](const Vector3& p, const Vector3& q) {
            return p.x == q.x && p.y == q.y && p.z == q.z;
        });
    };
    return same(a.points, b.points) && same(a.roots, b.roots) && a.yaws == b.yaws;
}

class SceneHistoryTest : public SceneCommandTest {
protected:
    // The path stays in the clip member because some tests later read the file again or put
    // something else in its place.
    void loadClip(int frames = 120) {
        clip = clipFile("clip.bvh", frames);
        load(clip);
        drawNow();
    }

    Shown shown() const {
        Shown s;
        for (const ControlPoint& p : view->document().controlPoints()) s.points.push_back(p.getPosition());
        for (int k = 0; k < view->document().figure().numFrames; ++k) {
            s.roots.push_back(view->document().figure().getRootPosition(k));
            s.yaws.push_back(view->document().figure().yawTrack[k].y);
        }
        return s;
    }

    // Drags the path point of index i on screen by (dx, dy) pixels.
    void dragPoint(int i, int dx, int dy) {
        // Projects the point where it stands now, so a second drag of the same point starts from
        // its new place.
        int x, y;
        screenOf(pathPoints()[i]->getPosition(), x, y);
        drag(x, y, x + dx, y + dy);
    }

    std::string clip;
};

TEST_F(SceneHistoryTest, UndoTakesADragBackAndRedoMakesItAgain) {
    loadClip();
    const Shown before = shown();
    dragPoint(4, 60, -40);
    const Shown after = shown();
    ASSERT_FALSE(after == before) << "the drag moved nothing";
    EXPECT_TRUE(view->document().hasUnsavedEdits());

    // Undoing the one edit returns to the loaded state, which also clears the mark for unsaved
    // edits.
    ASSERT_TRUE(view->undo());
    EXPECT_TRUE(shown() == before);
    EXPECT_FALSE(view->document().hasUnsavedEdits());
    ASSERT_TRUE(view->redo());
    EXPECT_TRUE(shown() == after);
    // The redone drag was the newest step, so nothing is left to redo.
    EXPECT_FALSE(view->redo());
}

// Reset Path gives back the path of the load (or of the last rebuild) and
// the motion drawn then, bit for bit, whatever Keep Speed says; it is one
// step that undo takes back.
TEST_F(SceneHistoryTest, ResetPathBringsBackTheSampledMotionBitForBit) {
    loadClip();
    for (const bool keepSpeed : {false, true}) {
        SCOPED_TRACE(keepSpeed ? "Keep Speed" : "plain");
        view->loadBVHFile(clip);  // anew, dropping the edits unasked
        // Set before the snapshot, so the comparison covers the motion as shown with this setting
        // and the reset has to match it.
        view->setKeepSpeed(keepSpeed);
        const Shown loaded = shown();
        dragPoint(4, 60, -40);
        dragPoint(7, -30, 50);
        const Shown edited = shown();
        ASSERT_FALSE(edited == loaded) << "the drags moved nothing";

        // Counted after both drags, so exactly one further step must come from the reset however
        // many edits it takes back.
        const std::size_t steps = view->document().editHistory().numSteps();
        view->resetPath();
        EXPECT_TRUE(shown() == loaded);
        EXPECT_EQ(view->document().editHistory().numSteps(), steps + 1);
        ASSERT_TRUE(view->undo());
        EXPECT_TRUE(shown() == edited);
    }
    // After a rebuild the reset goes to the rebuilt points.
    view->setNumControlPoints(6);
    // The rebuild sets a new reference: from here Reset Path returns to these points and no longer
    // to those of the load.
    const Shown rebuilt = shown();
    dragPoint(2, 40, 30);
    ASSERT_FALSE(shown() == rebuilt) << "the drag moved nothing";
    view->resetPath();
    EXPECT_TRUE(shown() == rebuilt);
}

TEST_F(SceneHistoryTest, ARebuiltPathIsOneStepAndUndoGivesBackItsSetting) {
    loadClip();
    const Shown before = shown();
    view->setNumControlPoints(5);
    EXPECT_EQ(pathPoints().size(), 5u);
    ASSERT_TRUE(view->undo());
    // The count goes back to the default of 10 together with the points, so the setting and the
    // path cannot drift apart.
    EXPECT_EQ(view->document().numControlPoints(), 10);
    EXPECT_TRUE(shown() == before);
    ASSERT_TRUE(view->redo());
    EXPECT_EQ(view->document().numControlPoints(), 5);
}

TEST_F(SceneHistoryTest, TheLightAndTheSwitchesAreStepsToo) {
    loadClip();
    const Vector3 lightBefore = light().getPosition();
    int x, y;
    screenOf(lightBefore, x, y);
    drag(x, y, x + 40, y);
    ASSERT_FALSE(light().getPosition().equals(lightBefore));
    view->setAdjustOffsets(false);
    view->setAdjustRotation(false);
    view->setKeepSpeed(true);
    // Five steps: the state after the load, the light's drag and the three switches.
    EXPECT_EQ(view->document().editHistory().numSteps(), 5u);

    view->undo();
    EXPECT_FALSE(view->document().pathEdit().keepSpeed);
    view->undo();
    // Undo runs backwards through the switches. The second one gives back the rotation setting
    // while the offsets, switched earlier, are still off.
    EXPECT_TRUE(view->document().figure().adjustOffsets == false && view->document().figure().adjustRotation == true);
    view->undo();
    EXPECT_TRUE(view->document().figure().adjustOffsets);
    view->undo();
    EXPECT_TRUE(light().getPosition().equals(lightBefore));
    EXPECT_FALSE(view->document().hasUnsavedEdits());
}

TEST_F(SceneHistoryTest, ALoadStartsANewHistory) {
    loadClip();
    dragPoint(3, 50, 0);
    answer = clipFile("other.bvh", 60);
    // The dragged point is unsaved, so the load will ask. The answer has to be in place before it
    // does.
    unsavedAnswer = UnsavedEditsChoice::Discard;
    load(answer);
    EXPECT_EQ(questions.size(), 1u);
    // The one step is the loaded state itself, so undo has nothing to go back to.
    EXPECT_EQ(view->document().editHistory().numSteps(), 1u);
    EXPECT_FALSE(view->undo());
    EXPECT_FALSE(view->document().hasUnsavedEdits());
}

// Load asks before it could drop edits; each answer does what it says.
TEST_F(SceneHistoryTest, LoadWithUnsavedEditsAsksToSaveDiscardOrCancel) {
    const struct {
        UnsavedEditsChoice answer;
        bool chooserOpens;
        bool clipWritten;
    } rows[] = {
        {UnsavedEditsChoice::Cancel, false, false},
        {UnsavedEditsChoice::Discard, true, false},
        {UnsavedEditsChoice::Save, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.answer));
        // The Cancel and Discard rows end with edits still unsaved, so loading the clip for the
        // next row may ask as well. Discard lets that load through.
        unsavedAnswer = UnsavedEditsChoice::Discard;
        loadClip();
        const std::string bytes = readWholeFile(clip);
        dragPoint(4, 60, -40);
        // Clears what loadClip may have recorded, so the counts below belong to the load under
        // test.
        questions.clear();
        chooserCalls.clear();
        unsavedAnswer = row.answer;
        // An empty path plays a chooser closed without a file. That is why the edits survive even
        // the Discard row: nothing was loaded in their place, and only Save clears the mark.
        load("");
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_TRUE(contains(questions[0], "\"clip.bvh\" has edits that are not saved")) << questions[0];
        EXPECT_EQ(chooserCalls.size(), row.chooserOpens ? 1u : 0u);
        EXPECT_EQ(readWholeFile(clip) != bytes, row.clipWritten);
        EXPECT_EQ(view->document().hasUnsavedEdits(), !row.clipWritten);
    }
    // Without edits nothing is asked.
    unsavedAnswer = UnsavedEditsChoice::Discard;
    loadClip();
    questions.clear();
    load("");
    EXPECT_TRUE(questions.empty());
}

TEST_F(SceneHistoryTest, ASaveThatFailsInThePromptKeepsTheEdits) {
    loadClip();
    dragPoint(4, 60, -40);
    // A folder under the clip's own name makes the save fail while the path still exists.
    fs::remove(clip);
    fs::create_directory(clip);  // the clip's name now names a folder
    unsavedAnswer = UnsavedEditsChoice::Save;
    OutputCapture quiet;
    // False tells the caller not to go on with what would lose the edits.
    EXPECT_FALSE(view->document().settleUnsavedEdits("quitting"));
    EXPECT_TRUE(view->document().hasUnsavedEdits());
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], "Could not save \"clip.bvh\": it is a folder, not a file.");
}

TEST_F(SceneHistoryTest, SaveAsOntoAnExistingFileAsksBeforeReplacingIt) {
    loadClip();
    const std::string existing = writeFile(dir / "existing.bvh", "keep me\n");
    replaceAnswer = false;
    // A refused replacement prints nothing and leaves the old file's content in place.
    EXPECT_EQ(saveAs(existing), "");
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "\"existing.bvh\" already exists.\nDo you want to replace it?");
    EXPECT_EQ(readWholeFile(existing), "keep me\n");

    replaceAnswer = true;
    EXPECT_TRUE(contains(saveAs(existing), "was successful!"));
    EXPECT_NE(readWholeFile(existing), "keep me\n");

    questions.clear();
    EXPECT_TRUE(contains(saveAs((dir / "new.bvh").string()), "was successful!"));
    EXPECT_TRUE(questions.empty()) << "a new file is written without asking";
}

TEST_F(SceneHistoryTest, AFailedLoadShowsItsReasonInTheWindowAndKeepsTheClip) {
    loadClip();
    const struct {
        std::string file;
        std::string expected;
    } rows[] = {
        {(dir / "missing.bvh").string(), "Could not load \"missing.bvh\": File does not exist."},
        {writeFile(dir / "broken.bvh", "HIERARCHY\nROOT Hips\n{\nBOGUS 1\n}\n"),
         "Could not load \"broken.bvh\": "},
    };
    for (const auto& row : rows) {
        alerts.clear();
        const std::string out = load(row.file);
        EXPECT_TRUE(contains(out, "GSceneWindow::readBVHFile()")) << "the console keeps its report";
        ASSERT_EQ(alerts.size(), 1u) << row.file;
        EXPECT_TRUE(contains(alerts[0], row.expected)) << alerts[0];
        // At most one line break, so the alert has no more than two lines.
        EXPECT_LE(std::count(alerts[0].begin(), alerts[0].end(), '\n'), 1) << alerts[0];
        EXPECT_EQ(view->document().figure().numFrames, 120);
    }
    // The list was cleared at the start of the last row, so this is the alert for broken.bvh,
    // where BOGUS stands on the fourth line.
    EXPECT_TRUE(contains(alerts[0], "(line 4)")) << "the reader's line: " << alerts[0];
}

TEST_F(SceneHistoryTest, TheStatusLineTellsFrameTimeCountAndTheLoadsWarnings) {
    EXPECT_EQ(view->document().statusText(), "No clip loaded");
    loadClip(50);
    showFrame(10);
    // Frame 10 at 0.400 s follows from a frame time of 0.04 s, counted from frame 0.
    EXPECT_EQ(view->document().statusText(), "Frame 10 of 50  (0.400 s)");

    std::string text = clipText(8);
    // Replaces the nine characters of "Frames: 8". The header now promises 12 frames, but the file
    // holds 8 good lines and 2 overlong ones, 10 in total. That gives the overlong warning twice
    // and the mismatch warning once.
    text.replace(text.find("Frames: 8"), 9, "Frames: 12");
    text += "0 20 0 0 0 0 0 0 0 99\n0 20 0 0 0 0 0 0 0 99\n";  // two lines too long
    load(writeFile(dir / "warned.bvh", text));
    EXPECT_EQ(view->document().statusText(),
              "Frame 0 of 10  (0.000 s)    Warning, not all the data was used. (2 times)"
              "    Warning, the number of indicated frames does not match number of data readin.");
    EXPECT_EQ(view->document().figure().numFrames, 10);
}

}  // namespace
