// Undo and redo give back every drawn motion bit for bit, across saves, with bounded memory per step.
#include "document/EditHistory.h"

#include "EditedClip.h"
#include "OutputCapture.h"
#include "SameBits.h"
#include "SharedData.h"
#include "motion/BVHFigure.h"
#include "path/ControlPoint.h"
#include "path/PathEdit.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <list>
#include <string>
#include <vector>

using namespace kestrune;

namespace {

// What the figure draws and saves: every frame's root position and turn, the
// root's own samples, and every joint's angles (which the planting bends).
struct Drawn {
    std::vector<Vector3> roots;
    // A frame's yaw is 0 while Adjust Rotation is off, so switching it shows up here even where
    // the root's path stays the same.
    std::vector<double> yaws;
    // These are the stored samples that a save overwrites, kept apart from the drawn positions in
    // roots, so a wrong restore is caught even if both happen to draw alike.
    RootSamples samples;
    std::vector<Vector3> angles;
};

::testing::AssertionResult sameMotion(const Drawn& a, const Drawn& b) {
    if (!sameBits(a.roots, b.roots)) return ::testing::AssertionFailure() << "root positions differ";
    if (a.yaws != b.yaws) return ::testing::AssertionFailure() << "headings differ";
    if (!sameBits(a.samples.positions, b.samples.positions) ||
        !sameBits(a.samples.rotations, b.samples.rotations))
        return ::testing::AssertionFailure() << "root samples differ";
    if (!sameBits(a.angles, b.angles)) return ::testing::AssertionFailure() << "joint angles differ";
    return ::testing::AssertionSuccess();
}

// The clip loaded from a file or made in place, edited, saved and drawn.
class HistoryRig : public EditedClip {
public:
    // The history starts last, because its first step is the state it finds then. That step also
    // carries the point setting, which undoing a rebuild must bring back.
    void load(const std::string& file, int numControlPoints = 10) {
        OutputCapture quiet;
        // A failed ASSERT leaves only this method, so the calling test would go on with a figure
        // that has no path laid.
        ASSERT_EQ(figure.readFile(file), 0);
        rebuild(numControlPoints);
        history.startClip(numControlPoints);
    }

    // A figure of `frames` frames walking a gentle curve, without a file.
    void makeClip(int frames) {
        // The root is the only node, so the angles of a made clip are just the root's rotations.
        figure.root = std::make_unique<BVHNode>();
        auto& data = figure.root->data;
        for (int f = 0; f < frames; ++f) {
            // Frame 0 starts at (0, 90, 0). Frame 299 of a 300-frame clip is at about x = 33.6, z
            // = 149.5.
            data.positions.emplace_back(40 * std::sin(f / 300.0), 90, 0.5 * f);
            data.rotations.emplace_back(0, 0.01 * f, 0);
        }
        data.hasPositions = data.hasRotations = true;
        data.numFrames = figure.numFrames = frames;
        figure.resizeTracks(frames);
        rebuild(10);
        history.startClip(10);
    }

    // A drag of path point i by (dx, dy, dz), re-laid at its release.
    void drag(int i, double dx, double dy, double dz) {
        // The reference moves the path's own point, and the move is relative, so repeated drags of
        // one point add up. The figure must be re-laid before the step is recorded, or the history
        // would see the new point with the old motion.
        ControlPoint& p = path.point(i);
        p.setPosition(p.getX() + dx, p.getY() + dy, p.getZ() + dz);
        path.applyToFigure();
        history.recordEdit();
    }

    void save(const std::string& file) {
        // The samples have to be taken before the file is written, since the save replaces them.
        // They are handed to the history at the end, once the path has been measured and laid
        // again, so that steps older than the save can still be restored.
        RootSamples before = history.samplesBeforeSave();
        OutputCapture quiet;
        ASSERT_EQ(figure.writeFile(file), 0);
        path.storeFigureOffsets();
        path.applyToFigure();
        history.markSaved(std::move(before));
    }

    // Parents come before their children and siblings keep their order, so equal positions in two
    // lists mean the same joint and frame as long as the hierarchy is the same.
    static void addAngles(const BVHNode& node, std::vector<Vector3>& angles) {
        angles.insert(angles.end(), node.data.rotations.begin(), node.data.rotations.end());
        for (const auto& child : node.children) addAngles(*child, angles);
    }

    Drawn drawn() const {
        Drawn d;
        for (int k = 0; k < figure.numFrames; ++k) {
            d.roots.push_back(figure.getRootPosition(k));
            // The yaw track is read only while the figure applies it. With the adjustment off,
            // what remains in the track does not count as drawn.
            d.yaws.push_back(figure.adjustRotation ? figure.yawTrack[k].y : 0.0);
        }
        d.samples = {figure.root->data.positions, figure.root->data.rotations};
        addAngles(*figure.root, d.angles);
        return d;
    }
};

struct Edit {
    const char* name;
    std::function<void(HistoryRig&)> apply;
};

// The order matters twice. Settings stay on for the edits that follow, so the drag at index 7 runs
// with Keep Speed on and the one at index 9 with both Keep Speed and Keep Feet Planted. Other
// tests also pick edits by index, so a new entry belongs at the end.
const std::vector<Edit> kEdits = {
    {"plain drag of a middle point", [](HistoryRig& r) { r.drag(4, 60, 0, -35); }},
    {"upright drag of the second point", [](HistoryRig& r) { r.drag(1, 20, 15, 0); }},
    {"Adjust Offsets off",
     [](HistoryRig& r) {
         r.figure.setAdjustOffsets(false);
         r.history.recordEdit();
     }},
    {"light moved",
     [](HistoryRig& r) {
         // The front of the points list is the light. Drawn does not hold it, so in the undo and
         // redo loops this edit is seen as a step that leaves the motion alone.
         r.points.front().setPosition(10, 80, -20);
         r.history.recordEdit();
     }},
    {"drag of the last point", [](HistoryRig& r) { r.drag(r.path.numPoints() - 1, -80, 0, 40); }},
    {"Adjust Rotation off",
     [](HistoryRig& r) {
         r.figure.setAdjustRotation(false);
         r.history.recordEdit();
     }},
    {"Keep Speed on",
     [](HistoryRig& r) {
         // Setting the flag alone does not lay the path again, so the re-lay comes before the
         // recording and both become one step.
         r.path.setKeepSpeed(true);
         r.path.applyToFigure();
         r.history.recordEdit();
     }},
    {"drag keeping the speed", [](HistoryRig& r) { r.drag(3, -40, 0, 25); }},
    {"Keep Feet Planted on",
     [](HistoryRig& r) {
         r.path.setKeepFeetPlanted(true);
         r.path.applyToFigure();
         r.history.recordEdit();
     }},
    {"drag keeping the feet planted", [](HistoryRig& r) { r.drag(5, 30, 0, -30); }},
};

class EditHistoryCaptureTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        file = sharedBvh(GetParam());
        // The skip returns before dir is set, and TearDown still runs after it, hence the check
        // for an empty dir there.
        if (file.empty()) GTEST_SKIP() << "shared captures not found in " << sharedBvhDir();
        dir = makeTempDir("edit-history");
        rig.load(file);
    }
    void TearDown() override {
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }

    // Makes every edit, keeping the motion drawn before the first and after each.
    std::vector<Drawn> editAll() {
        // Entry 0 is the motion before any edit and entry i + 1 the motion after edit i. Undoing
        // edit i must therefore give entry i, and redoing it entry i + 1.
        std::vector<Drawn> shown{rig.drawn()};
        for (const Edit& edit : kEdits) {
            edit.apply(rig);
            shown.push_back(rig.drawn());
        }
        return shown;
    }

    std::string file;
    std::filesystem::path dir;
    HistoryRig rig;
};

TEST_P(EditHistoryCaptureTest, UndoAndRedoGiveBackEveryDrawnMotionBitForBit) {
    const std::vector<Drawn> shown = editAll();
    // Ten edits and the starting state make 11 steps. A count that differs means an edit was
    // dropped or recorded twice, and the loops below would compare the wrong motions.
    ASSERT_EQ(rig.history.numSteps(), kEdits.size() + 1);
    // The index is unsigned, so it is tested before it is lowered: the body runs from 9 down to 0
    // without wrapping.
    for (std::size_t i = kEdits.size(); i-- > 0;) {
        ASSERT_TRUE(rig.history.undo());
        EXPECT_TRUE(sameMotion(rig.drawn(), shown[i])) << "undo of " << kEdits[i].name;
    }
    EXPECT_FALSE(rig.history.undo());
    for (std::size_t i = 0; i < kEdits.size(); ++i) {
        ASSERT_TRUE(rig.history.redo());
        EXPECT_TRUE(sameMotion(rig.drawn(), shown[i + 1])) << "redo of " << kEdits[i].name;
    }
    EXPECT_FALSE(rig.history.redo());
}

// A save bakes the path into the root's samples and measures the path from
// them anew; the steps made before it are still given back exactly.
TEST_P(EditHistoryCaptureTest, UndoAcrossSavesGivesBackWhatWasDrawnBeforeThem) {
    const Drawn loaded = rig.drawn();
    kEdits[6].apply(rig);  // Keep Speed on: the re-lay also measures the stored curve's lengths
    const Drawn keptSpeed = rig.drawn();
    kEdits[0].apply(rig);
    rig.save((dir / "first.bvh").string());
    const Drawn firstSaved = rig.drawn();
    kEdits[1].apply(rig);
    const Drawn secondEdit = rig.drawn();
    kEdits[2].apply(rig);
    rig.save((dir / "second.bvh").string());
    const Drawn secondSaved = rig.drawn();
    kEdits[4].apply(rig);

    // Saves add no steps: the five edits after the load are steps 1 to 5, and a save re-lays the
    // step it is made at. Step 2 is thus compared with the motion after the first save, and step 4
    // with that after the second.
    const Drawn* const backwards[] = {&secondSaved, &secondEdit, &firstSaved, &keptSpeed, &loaded};
    for (const Drawn* expected : backwards) {
        ASSERT_TRUE(rig.history.undo());
        EXPECT_TRUE(sameMotion(rig.drawn(), *expected)) << "undo to step " << rig.history.currentStep();
    }

    // What is saved now is what is drawn: the loaded motion.
    const std::string again = (dir / "again.bvh").string();
    // This save happens at the oldest step with five redo steps ahead, and the redo loop below
    // needs them to survive it.
    rig.save(again);
    BVHFigure reread;
    {
        OutputCapture quiet;
        ASSERT_EQ(reread.readFile(again), 0);
    }
    for (int k = 0; k < rig.figure.numFrames; ++k) {
        const Vector3 saved = reread.root->data.positions[k];
        // The file holds its numbers as text, so the positions are compared within a tolerance
        // instead of bit for bit.
        ASSERT_NEAR(saved.x, loaded.roots[k].x, 1e-5) << "frame " << k;
        ASSERT_NEAR(saved.z, loaded.roots[k].z, 1e-5) << "frame " << k;
    }

    // The last edit's motion was not kept, so only four of the five steps are redone.
    const Drawn* const forwards[] = {&keptSpeed, &firstSaved, &secondEdit, &secondSaved};
    for (const Drawn* expected : forwards) {
        ASSERT_TRUE(rig.history.redo());
        EXPECT_TRUE(sameMotion(rig.drawn(), *expected)) << "redo to step " << rig.history.currentStep();
    }
}

TEST_P(EditHistoryCaptureTest, ARebuiltPathIsOneStepThatUndoTakesBack) {
    kEdits[0].apply(rig);
    const Drawn edited = rig.drawn();
    const int pointsBefore = rig.path.numPoints();
    rig.rebuild(6);
    const int pointsAfter = rig.path.numPoints();
    // Were the point counts equal, the checks after the undo and redo could not tell the two paths
    // apart.
    ASSERT_NE(pointsAfter, pointsBefore);
    ASSERT_TRUE(rig.history.recordRebuild(6));
    const Drawn rebuilt = rig.drawn();

    rig.history.undo();
    // 10 is the setting that load gave to startClip by default.
    EXPECT_EQ(rig.history.pointSetting(), 10);
    EXPECT_EQ(rig.path.numPoints(), pointsBefore);
    EXPECT_TRUE(sameMotion(rig.drawn(), edited));
    rig.history.redo();
    EXPECT_EQ(rig.path.numPoints(), pointsAfter);
    EXPECT_TRUE(sameMotion(rig.drawn(), rebuilt));
}

INSTANTIATE_TEST_SUITE_P(Captures, EditHistoryCaptureTest,
                         ::testing::Values("cmu_131_01.bvh", "figure8_walk.bvh"));

TEST(EditHistoryTest, ANewEditDropsTheRedoSteps) {
    HistoryRig rig;
    rig.makeClip(300);
    rig.drag(2, 10, 0, 0);
    rig.drag(3, 10, 0, 0);
    rig.history.undo();
    ASSERT_TRUE(rig.history.canRedo());
    rig.drag(5, 0, 0, 10);
    EXPECT_FALSE(rig.history.canRedo());
    // The start, the drag of point 2 and the drag of point 5 remain. The undone drag of point 3
    // was replaced.
    EXPECT_EQ(rig.history.numSteps(), 3u);
    rig.history.undo();
    rig.history.undo();
    EXPECT_FALSE(rig.history.canUndo());
    // The points lie 33 frames apart here, so point 3 belongs at frame 99, where x is about 12.96.
    // Its undone drag by 10 must leave no trace.
    EXPECT_DOUBLE_EQ(rig.path.point(3).getX(), rig.figure.root->data.positions[3 * 33].x);
}

TEST(EditHistoryTest, UndoingBackToTheSavedStateMakesItCleanAgain) {
    HistoryRig rig;
    rig.makeClip(300);
    const std::filesystem::path dir = makeTempDir("edit-history-clean");
    EXPECT_FALSE(rig.history.hasUnsavedEdits()) << "after the load";

    rig.path.applyToFigure();  // a click on a point: re-laid, nothing changed
    EXPECT_FALSE(rig.history.recordEdit());
    EXPECT_FALSE(rig.history.hasUnsavedEdits()) << "after a click";

    // Each row starts from the state the row before left. After the save the file holds the drag,
    // so undoing to the load counts as unsaved. The new edit then drops the saved step, so its
    // undo does not make the clip clean.
    const struct {
        const char* action;
        std::function<void()> run;
        bool unsaved;
    } steps[] = {
        {"drag", [&] { rig.drag(2, 10, 0, 0); }, true},
        {"undo", [&] { rig.history.undo(); }, false},
        {"redo", [&] { rig.history.redo(); }, true},
        {"save", [&] { rig.save((dir / "clip.bvh").string()); }, false},
        {"undo after the save", [&] { rig.history.undo(); }, true},
        {"redo to the save", [&] { rig.history.redo(); }, false},
        {"undo, then a new edit", [&] { rig.history.undo(); rig.drag(4, 0, 0, 5); }, true},
        {"undo of the new edit", [&] { rig.history.undo(); }, true},
    };
    for (const auto& step : steps) {
        step.run();
        EXPECT_EQ(rig.history.hasUnsavedEdits(), step.unsaved) << "after " << step.action;
    }
    rig.history.startClip(10);
    EXPECT_FALSE(rig.history.hasUnsavedEdits()) << "a load starts clean";
    EXPECT_EQ(rig.history.numSteps(), 1u);
    std::filesystem::remove_all(dir);
}

// The light is not in the file: moving it is a step of its own, but the
// clip stays as saved.
TEST(EditHistoryTest, MovingTheLightIsUndoableAndLeavesTheClipSaved) {
    HistoryRig rig;
    rig.makeClip(300);
    const Vector3 light = rig.points.front().getPosition();
    // The position is absolute, so the second call is a change only because the first was undone
    // before it.
    auto moveLight = [&] {
        rig.points.front().setPosition(10, 80, -20);
        return rig.history.recordEdit();
    };
    const struct {
        const char* action;
        std::function<bool()> run;
        bool unsaved;
    } steps[] = {
        {"light moved", moveLight, false},
        {"undo of the light", [&] { return rig.history.undo(); }, false},
        {"drag", [&] { rig.drag(2, 10, 0, 0); return true; }, true},
        {"light moved after the drag", moveLight, true},
        {"undo of the light", [&] { return rig.history.undo(); }, true},
        {"undo of the drag", [&] { return rig.history.undo(); }, false},
        {"redo of the drag", [&] { return rig.history.redo(); }, true},
    };
    for (const auto& step : steps) {
        EXPECT_TRUE(step.run()) << step.action;
        EXPECT_EQ(rig.history.hasUnsavedEdits(), step.unsaved) << "after " << step.action;
    }
    // The table ends with the drag redone, so one undo reaches the start.
    rig.history.undo();
    EXPECT_FALSE(rig.history.canUndo());
    EXPECT_EQ(rig.points.front().getPosition().x, light.x) << "the light is back where the load put it";
}

TEST(EditHistoryTest, NothingIsRecordedWithoutAClip) {
    HistoryRig rig;
    rig.history.startClip(10);
    // With a clip this move would be a step of its own, as the test above shows.
    rig.points.front().setPosition(1, 2, 3);
    EXPECT_FALSE(rig.history.recordEdit());
    EXPECT_FALSE(rig.history.hasUnsavedEdits());
    EXPECT_FALSE(rig.history.undo());
}

// Heap bytes taken by `steps` drags, per step.
double heapPerStep(HistoryRig& rig, int steps) {
    const std::size_t before = mallinfo2().uordblks;
    // The drags go round points 1 to 8: step 7 moves point 8 and step 8 point 1 again.
    for (int i = 0; i < steps; ++i) rig.drag(1 + i % 8, 0.5, 0, 0.25);
    // The conversion comes before the subtraction, so a heap that shrank gives a negative number
    // instead of wrapping round.
    return (static_cast<double>(mallinfo2().uordblks) - before) / steps;
}

TEST(EditHistoryTest, MemoryPerStepDoesNotGrowWithTheFrames) {
    HistoryRig shortClip;
    HistoryRig longClip;
    shortClip.makeClip(1000);
    longClip.makeClip(100000);
    // With equal point counts, a difference in bytes per step can come only from the frames.
    ASSERT_EQ(shortClip.path.numPoints(), longClip.path.numPoints());
    // The first steps grow the step list to its working size.
    heapPerStep(shortClip, 64);
    heapPerStep(longClip, 64);
    const double shortBytes = heapPerStep(shortClip, 64);
    const double longBytes = heapPerStep(longClip, 64);
    // Even one byte kept per frame would take 100,000 bytes a step, far over this limit.
    EXPECT_LT(longBytes, 2048) << "bytes per step of a 100,000-frame clip";
    EXPECT_NEAR(longBytes, shortBytes, 64) << "1,000 frames: " << shortBytes << ", 100,000: " << longBytes;
}

}  // namespace
