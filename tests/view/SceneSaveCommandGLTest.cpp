// Save and Save As: failures and cancels, the saved motion as drawn, and .glb export leaving the clip.
#include "SceneCommandFixture.h"

#include "GlbModel.h"
#include "base/ErrorReport.h"
#include "motion/FigurePose.h"

namespace fs = std::filesystem;

using namespace kestrune;

namespace {

// Finds the part at any position, so a check built on it tolerates other output around the
// message; tests that must rule out extra output compare the whole string instead.
bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST_F(SceneCommandTest, SaveBeforeAnyLoadReportsAndConfirmsNothing) {
    // Gives Save As a file that already exists, so that a save with no clip loaded would show up
    // as lost content in the last check.
    const std::string existing = writeFile(dir / "existing.bvh", "keep me\n");
    const std::string save = run(&GSceneWindow::saveBVHFile, "");
    const std::string saveAsOut = saveAs(existing);
    for (const std::string& out : {save, saveAsOut}) {
        // Both commands report under the same method name, so one loop can check the two outputs
        // alike.
        EXPECT_TRUE(contains(out, "GSceneWindow::saveBVHFile()")) << out;
        EXPECT_TRUE(contains(out, errorMessage(19))) << out;
        EXPECT_FALSE(contains(out, "Writing to Filename: ")) << out;
    }
    EXPECT_EQ(readWholeFile(existing), "keep me\n");
}

TEST_F(SceneCommandTest, SaveAsANameWithoutAnExtensionWritesABvhFileThatSaveThenWrites) {
    const std::string clip = clipFile("clip.bvh", 20);
    load(clip);
    const std::string named = (dir / "plain.bvh").string();
    // The chosen name is "plain", yet the message must name "plain.bvh": the extension is added
    // before the file is written, and the file without it must not appear.
    EXPECT_TRUE(contains(saveAs((dir / "plain").string()), "Writing to Filename: " + named + " was successful!\n"));
    EXPECT_TRUE(fs::exists(named));
    EXPECT_FALSE(fs::exists(dir / "plain"));
    // Save gets no name here, so it has to remember the completed one from Save As rather than go
    // back to clip.bvh.
    EXPECT_TRUE(contains(save(), "Writing to Filename: " + named + " was successful!\n"));
}

TEST_F(SceneCommandTest, SaveAsToAPlaceThatCannotBeWrittenFailsWithCode18) {
    const std::string clip = clipFile("clip.bvh", 20);
    load(clip);
    const std::string before = readWholeFile(clip);
    fs::create_directory(dir / "folder");
    // Two ways to fail: a file inside a folder that does not exist, and a name already taken by a
    // folder. Neither may print the success line or alter the loaded clip.
    for (const fs::path& target : {dir / "missing" / "out.bvh", dir / "folder"}) {
        const std::string out = saveAs(target.string());
        SCOPED_TRACE(target);
        EXPECT_TRUE(contains(out, "GSceneWindow::saveBVHFile()")) << out;
        EXPECT_TRUE(contains(out, errorMessage(18))) << out;
        EXPECT_FALSE(contains(out, "Writing to Filename: ")) << out;
    }
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
    EXPECT_EQ(readWholeFile(clip), before);
}

// Told that another program changed the file, the user may save under
// another name: Save then asks for it as Save As does, and the other
// program's file stays.
TEST_F(SceneCommandTest, SaveOfAFileChangedOnDiskCanGoToAnotherName) {
    const std::string clip = clipFile("clip.bvh", 20);
    load(clip);
    writeFile(dir / "theirs.bvh", "their clip\n");
    // Renaming over the clip replaces it with a different file in one step, instead of rewriting
    // the loaded one in place.
    fs::rename(dir / "theirs.bvh", clip);
    changedAnswer = ChangedFileChoice::SaveAs;
    // Emptied so that the count below covers only the chooser opened by this Save.
    chooserCalls.clear();
    const std::string copy = (dir / "copy.bvh").string();
    const std::string out = run(&GSceneWindow::saveBVHFile, copy);
    EXPECT_EQ(out, "Writing to Filename: " + copy + " was successful!\n");
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(chooserCalls.size(), 1u);
    EXPECT_EQ(readWholeFile(clip), "their clip\n");
    EXPECT_TRUE(fs::exists(copy));
}

TEST_F(SceneCommandTest, CancelledSaveAsPrintsAndWritesNothing) {
    load(clipFile("clip.bvh", 20));
    // An empty name stands for a cancelled chooser.
    EXPECT_EQ(saveAs(""), "");
    EXPECT_EQ(chooserCalls.back().message, "Save BVH File As");
    EXPECT_EQ(chooserCalls.back().pattern, "{*.bvh}");
    EXPECT_EQ(chooserCalls.back().start, ".");
    // The one entry left in the folder is the loaded clip itself.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(SceneCommandTest, TheSavedMotionIsTheDrawnOneAndASecondSaveWritesTheSameBytes) {
    const std::string clip = clipFile("clip.bvh", 100);
    load(clip);
    std::next(view->document().controlPoints().begin(), 5)->setPosition(30, 20, -40);
    // Moving the control point alone is not enough for this test; this step carries the edit over
    // to the figure.
    view->document().pathEdit().applyToFigure();
    const BVHFigure& figure = view->document().figure();
    // Copied before saving, because the figure is a live reference and the save resets its yaw
    // track to zero.
    std::vector<Vector3> drawn;
    std::vector<double> yaw;
    for (int f = 0; f < figure.numFrames; ++f) {
        drawn.push_back(figure.getRootPosition(f));
        yaw.push_back(figure.yawTrack[f].y);
    }

    const std::string first = (dir / "edited.bvh").string();
    EXPECT_TRUE(contains(saveAs(first), "Writing to Filename: " + first + " was successful!\n"));

    BVHFigure saved;
    ASSERT_EQ(saved.readFile(first), 0);
    ASSERT_EQ(saved.numFrames, 100);
    for (int f = 0; f < saved.numFrames; ++f) {
        SCOPED_TRACE(f);
        const Vector3 p = saved.root->data.positions[f];
        EXPECT_NEAR(p.x, drawn[f].x, 1e-5);
        EXPECT_NEAR(p.y, drawn[f].y, 1e-5);
        EXPECT_NEAR(p.z, drawn[f].z, 1e-5);
        // The turn that was held in the separate yaw track must now be found in the root's own
        // rotations.
        EXPECT_NEAR(saved.root->data.rotations[f].y, yaw[f], 1e-5);
        // The saved motion is the new reference: drawn as written, unturned.
        EXPECT_NEAR(figure.getRootPosition(f).x, drawn[f].x, 1e-9);
        EXPECT_NEAR(figure.yawTrack[f].y, 0, 1e-9);
    }
    // Guards the comparisons above, which would also hold if the edit had changed nothing.
    EXPECT_GT(std::abs(drawn[55].z - 27.5), 1) << "the edit moved the root";

    const std::string original = readWholeFile(clip);
    const std::string second = (dir / "again.bvh").string();
    saveAs(second);
    // With the file removed, only a Save that writes to this same name can bring it back. Its
    // bytes must equal the first save's, so the edit is not applied a second time.
    fs::remove(second);
    EXPECT_TRUE(contains(run(&GSceneWindow::saveBVHFile, ""),
                         "Writing to Filename: " + second + " was successful!\n"))
        << "Save writes the file last saved as";
    EXPECT_EQ(readWholeFile(second), readWholeFile(first));
    EXPECT_EQ(readWholeFile(clip), original);
}

TEST_F(SceneCommandTest, SaveAsANameEndingInGlbWritesTheFigureAsDrawnAndLeavesTheMotion) {
    const std::string clip = clipFile("clip.bvh", 100);
    load(clip);
    std::next(view->document().controlPoints().begin(), 5)->setPosition(30, 20, -40);
    view->document().pathEdit().applyToFigure();
    const BVHFigure& figure = view->document().figure();
    // Copies, not references, so that they still hold the state before the export when compared at
    // the end.
    const std::vector<Vector3> placement = figure.placementTrack;
    const std::vector<Vector3> yaw = figure.yawTrack;
    ASSERT_GT(std::abs(yaw[55].y), 1.0) << "the edit turned the figure";

    // The capitals check that the extension is recognised whatever its case.
    const std::string glb = (dir / "edited.GLB").string();
    EXPECT_EQ(saveAs(glb), "Writing to Filename: " + glb + " was successful!\n");
    const GlbModel model(glb);
    ASSERT_TRUE(model.loaded) << model.error;
    FigurePose pose;
    // The first frame, one in the middle where the edit is known to turn the figure, and the last
    // of the 100.
    for (int f : {0, 55, 99}) {
        ASSERT_EQ(pose.evaluate(figure, f), 0);
        const std::vector<Vector3> positions = model.worldPositions(f);
        for (std::size_t i = 0; i < pose.size(); ++i)
            EXPECT_LT(positions[i].minus(pose.position(i)).length(), 1e-4 * view->document().sceneSize()) << "frame " << f;
    }
    // Nothing was baked: the clip is drawn as before and a BVH save still writes the edit.
    for (int f = 0; f < figure.numFrames; ++f) {
        // Compared exactly, without a tolerance, since an export must leave these values untouched
        // rather than recompute them.
        EXPECT_TRUE(figure.placementTrack[f].equals(placement[f]));
        EXPECT_EQ(figure.yawTrack[f].y, yaw[f].y);
    }
    EXPECT_EQ(readWholeFile(clip), clipText(100));
}

}  // namespace
