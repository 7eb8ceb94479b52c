// The document's path edits: inserted, deleted, placed and drawn points, whole-path moves and turns, and their undo.
#include "document/Document.h"

#include "OutputCapture.h"
#include "SameBits.h"
#include "SavedJoints.h"
#include "SharedData.h"
#include "path/SplineFit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace kestrune;

namespace {

// Edits a Document's path through its public calls and checks the motion that results, the history
// and the saved file. The helpers take snapshots of roots, turns and control points before and
// after an edit, so that undo, redo and refusals can be compared with them. The usual order is to
// load a shared capture, choose the switches such as Keep Speed, take a snapshot, edit and
// compare. Saved files are read back by the program's own reader or by a separate one, which the
// last test holds against reference positions.
std::vector<Vector3> rootsOf(const Document& document) {
    std::vector<Vector3> roots;
    for (int f = 0; f < document.figure().numFrames; ++f) roots.push_back(document.figure().getRootPosition(f));
    return roots;
}

// Positions in path order, without the points' names.
std::vector<Vector3> pathOf(const Document& document) {
    std::vector<Vector3> points;
    for (int i = 0; i < document.pathEdit().numPoints(); ++i) points.push_back(document.pathEdit().point(i).getPosition());
    return points;
}

// What the figure draws: every frame's root and turn.
struct Drawn {
    std::vector<Vector3> roots;
    std::vector<double> yaws;
    std::vector<Vector3> points;
    // Roots and points go through sameBits with no tolerance, so an undo has to restore the motion
    // exactly rather than recompute something close.
    bool operator==(const Drawn& o) const {
        return sameBits(roots, o.roots) && yaws == o.yaws && sameBits(points, o.points);
    }
};

// The yaws start empty and are filled frame by frame, so all three lists describe the same moment.
Drawn drawnOf(const Document& document) {
    Drawn d{rootsOf(document), {}, pathOf(document)};
    for (int f = 0; f < document.figure().numFrames; ++f) d.yaws.push_back(document.figure().yawTrack[f].y);
    return d;
}

// Each test gets a fresh fixture, and with it an empty document and history.
class DocumentPathEditsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Answers the document's questions without a person. Discard lets a test load a clip over
        // unsaved edits, as the loop in the insert test does, and Overwrite lets a save go on over
        // a changed file.
        document.setDialogs({[](const std::string&) { return UnsavedEditsChoice::Discard; },
                             [](const std::string&) { return true; }, [](const std::string&) {},
                             [](const std::string&) { return ChangedFileChoice::Overwrite; }});
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // False both when the capture is missing and when the load fails.
    bool loadShared(const std::string& name) {
        const std::string path = sharedBvh(name);
        if (path.empty()) return false;
        OutputCapture quiet;
        return document.load(path);
    }

    // Returns the path whether or not the save worked; callers find out by reading the file back.
    std::string save(const std::string& name) {
        const std::string path = (dir / name).string();
        OutputCapture quiet;
        document.saveAs(path);
        return path;
    }

    Document document;
    std::filesystem::path dir = makeTempDir("document-path-edits");
};

// One row of the edit table: edit makes a single call on a loaded document and returns whether it
// was done.
struct PathEdit {
    const char* name;
    std::function<bool(Document&)> edit;
    int pointsAfter;  // relative to before
};

// Deletes and places take pick names, which start at 3: 4 and 6 are the second and fourth points,
// 5 is the third. The insert's place lies on the curve between points 3 and 4 counted from 0. A
// transform lists offset, degrees, scale and pivot. The stroke replaces the route but keeps the
// number of points.
const std::vector<PathEdit> kEdits = {
    {"insert", [](Document& d) { return d.insertControlPoint(pathCurvePoint(pathOf(d), 3.4)); }, 1},
    {"delete two", [](Document& d) { return d.deleteControlPoints({4, 6}); }, -2},
    {"place", [](Document& d) { return d.placeControlPoint(5, Vector3(-3, 18, 40)); }, 0},
    {"move", [](Document& d) { return d.transformPath({Vector3(30, 0, -12), 0, 1, PathPivot::Centre}); }, 0},
    {"turn", [](Document& d) { return d.transformPath({Vector3(), 35, 1, PathPivot::First}); }, 0},
    {"scale", [](Document& d) { return d.transformPath({Vector3(), 0, 1.5, PathPivot::Last}); }, 0},
    {"stroke", [](Document& d) {
         // A winding line of 41 places that runs from z = 0 to z = 120 and swings up to 60 units
         // to the side.
         std::vector<Vector3> stroke;
         for (int i = 0; i <= 40; ++i) stroke.emplace_back(60 * std::sin(i / 12.0), 0, 3 * i);
         return d.replacePathWithStroke(stroke);
     }, 0},
};

TEST_F(DocumentPathEditsTest, EachEditIsOneUndoableStepThatIsSavedAsDrawn) {
    REQUIRE_SHARED_BVH(cmu_131_01);
    for (bool keepSpeed : {false, true}) {
        for (const PathEdit& e : kEdits) {
            SCOPED_TRACE(std::string(e.name) + (keepSpeed ? ", Keep Speed" : ""));
            // Loaded anew for each edit, so no row builds on the one before.
            ASSERT_TRUE(loadShared("cmu_131_01.bvh"));
            document.setKeepSpeed(keepSpeed);
            const Drawn before = drawnOf(document);
            const std::size_t steps = document.editHistory().numSteps();
            ASSERT_TRUE(e.edit(document));
            EXPECT_EQ(document.pathEdit().numPoints(), static_cast<int>(before.points.size()) + e.pointsAfter);
            // However many points and frames an edit changes, it adds exactly one step to the
            // history.
            EXPECT_EQ(document.editHistory().numSteps(), steps + 1);
            EXPECT_TRUE(document.hasUnsavedEdits());
            const Drawn after = drawnOf(document);
            EXPECT_FALSE(sameBits(after.roots, before.roots)) << "the motion follows the path";

            // Every frame is laid on the new path: the saved file holds it.
            const std::string file = save("edited.bvh");
            BVHFigure back;
            {
                OutputCapture quiet;
                ASSERT_EQ(back.readFile(file), 0);
            }
            // The root's samples as the file holds them, to be set against the roots drawn before
            // the save.
            const std::vector<Vector3>& samples = back.root->data.positions;
            // The counts must agree before the loop indexes both lists.
            ASSERT_EQ(static_cast<int>(samples.size()), document.figure().numFrames);
            for (int f = 0; f < back.numFrames; ++f)
                ASSERT_LE(samples[f].minus(after.roots[f]).length(), 1e-4) << "frame " << f;

            EXPECT_FALSE(document.hasUnsavedEdits());
            // Taken after the save, as this is the state that redo must bring back bit for bit.
            const Drawn saved = drawnOf(document);
            // Across the save, as for any edit.
            ASSERT_TRUE(document.undo());
            EXPECT_TRUE(drawnOf(document) == before) << "undo gives the motion before back";
            // The saved mark belongs to a place in the history: undo steps away from what the file
            // holds, and redo returns to it.
            EXPECT_TRUE(document.hasUnsavedEdits());
            ASSERT_TRUE(document.redo());
            EXPECT_TRUE(drawnOf(document) == saved) << "redo gives the saved edit back";
            EXPECT_FALSE(document.hasUnsavedEdits());
        }
    }
}

TEST_F(DocumentPathEditsTest, EditsThatCannotBeDoneChangeNothing) {
    // With no clip loaded there is no path to edit, and each call answers false.
    EXPECT_FALSE(document.insertControlPoint(Vector3()));
    EXPECT_FALSE(document.transformPath({Vector3(1, 0, 0), 0, 1, PathPivot::Centre}));
    EXPECT_FALSE(document.replacePathWithStroke({Vector3(), Vector3(10, 0, 0)}));
    REQUIRE_SHARED_BVH(cmu_131_01);
    ASSERT_TRUE(loadShared("cmu_131_01.bvh"));
    const Drawn before = drawnOf(document);
    const std::size_t steps = document.editHistory().numSteps();
    const int n = document.pathEdit().numPoints();
    // Names all points but three. The delete is refused as a whole, so fewer than four points may
    // not remain.
    std::vector<int> allButThree;
    for (int i = 0; i < n - 3; ++i) allButThree.push_back(document.pathEdit().point(i).getName());
    const double nan = std::nan("");
    const struct {
        const char* what;
        std::function<bool()> edit;
    } refused[] = {
        {"delete leaving 3", [&] { return document.deleteControlPoints(allButThree); }},
        {"delete of no point", [&] { return document.deleteControlPoints({999}); }},
        {"place of no point", [&] { return document.placeControlPoint(999, Vector3()); }},
        {"place at no number", [&] { return document.placeControlPoint(4, Vector3(nan, 0, 0)); }},
        {"turn by no number", [&] { return document.transformPath({Vector3(), nan, 1, PathPivot::First}); }},
        {"stroke of one place", [&] { return document.replacePathWithStroke({Vector3(1, 0, 1), Vector3(1, 5, 1)}); }},
        {"insert near no number", [&] { return document.insertControlPoint(Vector3(0, 0, nan)); }},
    };
    for (const auto& r : refused) {
        EXPECT_FALSE(r.edit()) << r.what;
        // A refusal has to leave the motion, the points and the history as they were, not merely
        // return false.
        EXPECT_TRUE(drawnOf(document) == before) << r.what;
        EXPECT_EQ(document.editHistory().numSteps(), steps) << r.what;
    }
    // Refused edits must not make the document ask to be saved.
    EXPECT_FALSE(document.hasUnsavedEdits());
}

TEST_F(DocumentPathEditsTest, AfterADeleteEveryFrameStillReachesTheNewPath) {
    REQUIRE_SHARED_BVH(cmu_131_01);
    ASSERT_TRUE(loadShared("cmu_131_01.bvh"));
    document.setAdjustOffsets(false);  // the root runs on the curve
    // Fewer points mean fewer segments, so each one has to carry more frames than before.
    ASSERT_TRUE(document.deleteControlPoints({4, 5, 6}));
    const std::vector<Vector3> points = pathOf(document);
    const int frames = document.figure().numFrames;
    // The last frame lies within the last segment, as a load lays it: the
    // walk offers a slot for every frame.
    const int segments = static_cast<int>(points.size()) - 1;
    // frameSpacing counts the frames between two points, so a segment offers one slot more than
    // that: 5 segments with a spacing of 9 give 50. If the spacing were rounded down too far, the
    // last frames would find no slot.
    const int slots = segments * (document.pathEdit().frameSpacing + 1);
    EXPECT_GE(slots, frames);
    const Vector3 last = document.figure().getRootPosition(frames - 1);
    // The parameter's whole part is the segment, so a value above segments - 1 lies in the last
    // one.
    double nearestU = nearestPathParameter(points, last);
    EXPECT_GT(nearestU, segments - 1.0);
    // With the offsets switched off the root sits on the curve itself, so only rounding error is
    // allowed.
    EXPECT_LE(last.minus(pathCurvePoint(points, nearestU)).length(), 1e-9);
}

TEST_F(DocumentPathEditsTest, TheInsertedPointIsSelectedAndPickNamesStayInOrder) {
    REQUIRE_SHARED_BVH(cmu_131_01);
    ASSERT_TRUE(loadShared("cmu_131_01.bvh"));
    const std::vector<Vector3> before = pathOf(document);
    // The place is 40 units above the curve: an insert need not hit the path exactly, it goes in
    // at the nearest part.
    ASSERT_TRUE(document.insertControlPoint(pathCurvePoint(before, 2.5).plus(Vector3(0, 40, 0))));
    // Parameter 2.5 lies between points 2 and 3, so the new point becomes index 3 and its name is
    // 3 + 3 = 6.
    ASSERT_EQ(document.selectedPointNames(), std::vector<int>{3 + 3});
    // Points behind the new one are renumbered, so a name is always 3 plus the index. A name kept
    // from before an insert may therefore mean another point.
    for (int i = 0; i < document.pathEdit().numPoints(); ++i) EXPECT_EQ(document.pathEdit().point(i).getName(), 3 + i);
}

TEST_F(DocumentPathEditsTest, ControlPointsReachOnePerSecondOfLongClips) {
    // The limit never falls below 15: it holds with no clip and for one of 8.3 s, and only a
    // longer clip raises it, here 4000 * 0.01 = 40 s to 40 points.
    EXPECT_EQ(document.maxControlPoints(), 15);
    REQUIRE_SHARED_BVH(cmu_131_01);
    ASSERT_TRUE(loadShared("cmu_131_01.bvh"));  // 8.3 s
    EXPECT_EQ(document.maxControlPoints(), 15);
    // 40 s at 100 frames a second.
    std::ostringstream text;
    text << "HIERARCHY\nROOT Hips\n{\n\tOFFSET 0 0 0\n\tCHANNELS 6 Xposition Yposition Zposition Zrotation Yrotation "
            "Xrotation\n\tEnd Site\n\t{\n\t\tOFFSET 0 10 0\n\t}\n}\nMOTION\nFrames: 4000\nFrame Time: 0.01\n";
    for (int f = 0; f < 4000; ++f) text << f * 0.5 << " 20 " << 30 * std::sin(f / 400.0) << " 0 0 0\n";
    const std::string path = (dir / "long.bvh").string();
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // load.
    std::ofstream(path) << text.str();
    {
        OutputCapture quiet;
        ASSERT_TRUE(document.load(path));
    }
    EXPECT_EQ(document.maxControlPoints(), 40);
    document.setNumControlPoints(40);
    EXPECT_GE(document.pathEdit().numPoints(), 40);
}

// A turned or moved path, with both Adjust switches on, turns or moves the
// whole motion rigidly: every joint of every frame of the saved file, read
// by a reader of the test's own, stands where the same rigid move puts the
// joint in the file as loaded.
TEST_F(DocumentPathEditsTest, ATurnedOrMovedPathMovesTheMotionRigidly) {
    REQUIRE_SHARED_BVH(cmu_131_01);
    const struct {
        const char* name;
        PathTransform t;
        bool keepSpeed;
    } cases[] = {
        {"move", {Vector3(40, 0, -25), 0, 1, PathPivot::Centre}, false},
        {"turn about the first point", {Vector3(), 30, 1, PathPivot::First}, false},
        {"turn about the last point", {Vector3(), -120, 1, PathPivot::Last}, false},
        {"turn about the centre and move", {Vector3(-10, 5, 60), 200, 1, PathPivot::Centre}, false},
        {"turn with Keep Speed", {Vector3(7, 0, 7), 75, 1, PathPivot::Centre}, true},
    };
    for (const char* clip : {"cmu_131_01.bvh", "figure8_walk.bvh"}) {
        // Read from the untouched capture, one list of joint positions per frame.
        const std::vector<std::vector<Vector3>> original = savedJointPositions(sharedBvh(clip));
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(clip) + ": " + c.name);
            ASSERT_TRUE(loadShared(clip));
            document.setKeepSpeed(c.keepSpeed);
            // Must be taken before the edit, since the transform moves the points the pivot is
            // found from.
            const Vector3 pivot = pivotOf(pathOf(document), c.t.pivot);
            ASSERT_TRUE(document.transformPath(c.t));
            const std::vector<std::vector<Vector3>> saved = savedJointPositions(save("moved.bvh"));
            ASSERT_EQ(saved.size(), original.size());
            // Scaled to the scene, so one bound suits captures in different units.
            const double tolerance = 1e-6 * document.sceneSize();
            for (std::size_t f = 0; f < saved.size(); ++f)
                for (std::size_t j = 0; j < saved[f].size(); ++j) {
                    // Turn about the pivot first, then add the offset. With the pivot at x = 10, a
                    // half turn takes a joint from x = 12 to x = 8, and an offset of 40 then puts
                    // it at 48. In the other order the offset would be turned too.
                    const Vector3 expected =
                        pivot.plus(turnedAboutY(original[f][j].minus(pivot), c.t.degrees)).plus(c.t.offset);
                    ASSERT_LE(saved[f][j].minus(expected).length(), tolerance) << "frame " << f << ", joint " << j;
                }
        }
    }
}

// The largest distance any frame has moved between two lists. b must be at least as long as a.
double largestMove(const std::vector<Vector3>& a, const std::vector<Vector3>& b) {
    double largest = 0;
    for (std::size_t f = 0; f < a.size(); ++f) largest = std::max(largest, a[f].minus(b[f]).length());
    return largest;
}

// An insert barely moves the curve. With Keep Speed on every frame keeps
// its distance along the path, so the motion barely moves either; without
// it the frames are spread anew over one segment more, and slide along the
// path.
TEST_F(DocumentPathEditsTest, AnInsertKeepsTheTimingWithKeepSpeedAndSpreadsTheFramesAnewWithout) {
    REQUIRE_SHARED_BVH(cmu_131_01);
    for (bool keepSpeed : {true, false}) {
        ASSERT_TRUE(loadShared("cmu_131_01.bvh"));
        document.setKeepSpeed(keepSpeed);
        const std::vector<Vector3> before = rootsOf(document);
        ASSERT_TRUE(document.insertControlPoint(pathCurvePoint(pathOf(document), 4.5)));
        // A share of the scene's size, so 0.01 is one percent of it. The gap between the two
        // bounds keeps the two ways of laying frames clearly apart.
        const double moved = largestMove(before, rootsOf(document)) / document.sceneSize();
        if (keepSpeed)
            EXPECT_LE(moved, 0.01) << "Keep Speed";
        else
            EXPECT_GE(moved, 0.05) << "plain re-lay";
    }
}

// With Keep Speed on, a drawn route is walked at the clip's own pace: each
// frame as far along it as it was along the path the clip was laid on, and
// where the route is shorter, on along its end's tangent.
TEST_F(DocumentPathEditsTest, ADrawnRouteWithKeepSpeedIsWalkedAtTheClipsPaceAndPastItsEnd) {
    REQUIRE_SHARED_BVH(cmu_131_01);
    ASSERT_TRUE(loadShared("cmu_131_01.bvh"));
    document.setAdjustOffsets(false);  // the root on the curve
    document.setKeepSpeed(true);
    // Distance walked up to each frame, starting at 0: roots at x = 0, 3 and 7 give 0, 3 and 7.
    auto travelledOf = [](const std::vector<Vector3>& roots) {
        std::vector<double> travelled{0.0};
        for (std::size_t f = 1; f < roots.size(); ++f)
            travelled.push_back(travelled.back() + roots[f].minus(roots[f - 1]).length());
        return travelled;
    };
    // Measured on the path as loaded, before the stroke replaces it.
    const std::vector<double> travelled = travelledOf(rootsOf(document));
    const Vector3 start = pathOf(document).front();
    // Straight along +x, half as long as the walk.
    const double routeLength = travelled.back() / 2;
    // Two places are enough for a stroke as long as they differ on the ground. The route starts
    // where the old path did.
    ASSERT_TRUE(document.replacePathWithStroke({start, start.plus(Vector3(routeLength, 0, 0))}));
    const std::vector<Vector3> walked = rootsOf(document);
    const std::vector<double> walkedTravelled = travelledOf(walked);
    const double tolerance = 0.01 * document.sceneSize();
    for (std::size_t f = 0; f < walked.size(); ++f) {
        // Checked frame by frame and not just at the end, so slowing down and catching up would be
        // noticed.
        ASSERT_NEAR(walkedTravelled[f], travelled[f], tolerance) << "frame " << f;
        // The route runs along x alone, so z must stay put, also beyond the end where the tangent
        // carries on.
        ASSERT_NEAR(walked[f].z, start.z, tolerance) << "frame " << f;
    }
    // The route's heights vary as the path's did; past its end, the line on.
    EXPECT_GT(walked.back().x - start.x, 1.5 * routeLength);
    // Plain, the frames are spread over the route's segments as over any
    // path's, all of them on it.
    document.setKeepSpeed(false);
    // The switch lays the motion again at once. The last frame now stays within the route but must
    // still come near its end.
    EXPECT_LE(rootsOf(document).back().x - start.x, routeLength + tolerance);
    EXPECT_GT(rootsOf(document).back().x - start.x, 0.8 * routeLength);
    // An undo of the switch walks the route at the clip's pace again.
    ASSERT_TRUE(document.undo());
    // Turning Keep Speed off is a step of its own in the history, and undoing it restores the same
    // bits.
    EXPECT_TRUE(sameBits(rootsOf(document), walked));
}

// The rigid-move test trusts savedJointPositions, so the reader is checked here against positions
// from elsewhere.
TEST(SavedJointsTest, TheTestsOwnReaderAgreesWithTheReferencePositions) {
    REQUIRE_SHARED_BVH(cmu_131_01);
    for (const char* clip : {"cmu_131_01", "figure8_walk"}) {
        const std::vector<std::vector<Vector3>> positions = savedJointPositions(sharedBvh(std::string(clip) + ".bvh"));
        std::ifstream csv(sharedBvhDir() / (std::string(clip) + ".joints.csv"));
        std::string line;
        // Skips the row of column titles.
        std::getline(csv, line);
        int checked = 0;
        while (std::getline(csv, line)) {
            std::istringstream row(line);
            std::string field[6];
            for (std::string& f : field) std::getline(row, f, ',');
            // Columns 0 and 1 are the frame and the joint, and 3 to 5 are x, y and z; column 2 is
            // not used. at() throws if the file names a frame or joint the reader did not produce.
            const Vector3& p = positions.at(std::stoul(field[0])).at(std::stoul(field[1]));
            EXPECT_NEAR(p.x, std::stod(field[3]), 1e-3) << line;
            EXPECT_NEAR(p.y, std::stod(field[4]), 1e-3) << line;
            EXPECT_NEAR(p.z, std::stod(field[5]), 1e-3) << line;
            ++checked;
        }
        // Without this, a missing or empty table would pass with nothing compared.
        EXPECT_GT(checked, 0);
    }
}

}  // namespace
