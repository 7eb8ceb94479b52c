// The Load command: sampling the path, fitting controls and scene, and failed or cancelled loads.
#include "SceneCommandFixture.h"
#include "ViewQuestions.h"

#include "base/ErrorReport.h"

#include <sys/stat.h>

#include <random>

using namespace kestrune;

namespace {

// Loads small generated clips and checks what follows from them: the sampled path points, the
// sliders, the scene's size and the light's place. In a generated clip the root stands at x =
// frame, y = 20 and z = half the frame, so expected positions follow from the frame number alone.
// The parameterised cases pair a clip's length with the frames the path should sample. The later
// tests cover loads that fail or are cancelled, which must leave the loaded clip, the path and the
// controls untouched.
struct SamplingCase {
    int frames;
    std::vector<int> sampledFrames;
};

class SamplingTest : public SceneCommandTest,
                     public ::testing::WithParamInterface<SamplingCase> {};

TEST_P(SamplingTest, PathPointsSampleTheRootEveryStepAndAtTheLastFrame) {
    const SamplingCase& c = GetParam();
    const std::string out = load(clipFile("clip.bvh", c.frames));
    EXPECT_NE(out.find("Finish inserting into Path\n"), std::string::npos) << out;

    const auto points = pathPoints();
    // Has to stop the test on a mismatch, since the loop below uses the same index in both lists.
    ASSERT_EQ(points.size(), c.sampledFrames.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const int f = c.sampledFrames[i];
        // Names run on from 3 in path order, and the light has 1. For frame 22 the point must be
        // the third, named 5, at (22, 20, 11).
        EXPECT_EQ(points[i]->getName(), static_cast<int>(3 + i));
        EXPECT_EQ(points[i]->getX(), f);
        EXPECT_EQ(points[i]->getY(), 20);
        EXPECT_EQ(points[i]->getZ(), f / 2.0);
    }
    EXPECT_EQ(view->document().pathEdit().numPoints(), static_cast<int>(points.size()));
    EXPECT_EQ(view->document().nextPointName(), static_cast<int>(3 + points.size()));
    EXPECT_EQ(light().getName(), 1);
}

// The upper bound is left out: step 11 below 100 gives 0 to 99, ten frames. The step must be above
// zero or the loop would not end.
std::vector<int> every(int step, int below) {
    std::vector<int> frames;
    for (int f = 0; f < below; f += step) frames.push_back(f);
    return frames;
}

// Takes the list by value, so the caller's list does not change.
std::vector<int> withLast(std::vector<int> frames, int last) {
    frames.push_back(last);
    return frames;
}

// With the default ten points the step is the frame count over 9, rounded down but at least 1. For
// 100 frames it is 11 and ends on 99. For 120 it is 13 and ends on 117, so 119 is added as an
// eleventh point. For 5 frames it is 1.
INSTANTIATE_TEST_SUITE_P(Clips, SamplingTest,
                         ::testing::Values(SamplingCase{100, every(11, 100)},
                                           SamplingCase{120, withLast(every(13, 120), 119)},
                                           SamplingCase{5, every(1, 5)},
                                           SamplingCase{1, {0}}),
                         [](const auto& instance) { return std::to_string(instance.param.frames) + "Frames"; });

TEST_F(SceneCommandTest, LoadAsksForABvhFileInTheCurrentFolder) {
    load("");
    ASSERT_EQ(chooserCalls.size(), 1u);
    EXPECT_EQ(chooserCalls[0].message, "Pick a BVH File");
    EXPECT_EQ(chooserCalls[0].pattern, "{*.bvh}");
    EXPECT_EQ(chooserCalls[0].start, ".");
}

TEST_F(SceneCommandTest, LoadFitsTheControlsAndTheSceneToTheClip) {
    // Moves away from frame 0 first, so that the return to the first frame after the load can be
    // seen.
    showFrame(50);
    const std::string out = load(writeFile(dir / "c.bvh", clipText(30, 0.008333)));
    EXPECT_NE(out.find("File read in Succesful!"), std::string::npos) << out;

    ASSERT_EQ(runButton.times.size(), 1u);
    EXPECT_DOUBLE_EQ(runButton.times[0], 0.008333);
    // The quotient is about 120.005, and the slider must show exactly 120.
    EXPECT_EQ(frameRateSlider->value(), 120) << "1 / 0.008333 shown as a whole rate";
    EXPECT_EQ(frameSlider->minimum(), 0);
    // Frames count from 0, so 30 frames end at 29.
    EXPECT_EQ(frameSlider->maximum(), 29);
    EXPECT_EQ(frameSlider->value(), 0) << "a new clip starts at its first frame";
    EXPECT_EQ(frameCount->value(), 30);

    EXPECT_DOUBLE_EQ(view->document().sceneSize(), 15);
    EXPECT_DOUBLE_EQ(view->sceneCentre().y, 7.5);
    EXPECT_DOUBLE_EQ(view->rotationCamera().centre()[1], 7.5);
    // Right after a load the figure stands where the file puts it.
    for (int f : {0, 13, 29}) {
        const Vector3 p = view->document().figure().getRootPosition(f);
        EXPECT_NEAR(p.x, f, 1e-9);
        EXPECT_NEAR(p.z, f / 2.0, 1e-9);
        EXPECT_NEAR(view->document().figure().yawTrack[f].y, 0, 1e-9);
    }
}

TEST_F(SceneCommandTest, FrameRateSliderRangeHoldsTheClipsRate) {
    // 1 / 0.0041667 is about 239.998 and shows as 240, while 1 / 0.03 is far from a whole number
    // and stays 33.33. The two-second frame gives a rate below 1, which the slider's range has to
    // reach down to.
    const struct {
        double frameTime, shown;
    } cases[] = {{0.0041667, 240}, {0.03, 1 / 0.03}, {2.0, 0.5}, {1.0 / 24, 24}};
    for (const auto& c : cases) {
        load(writeFile(dir / "rate.bvh", clipText(10, c.frameTime)));
        EXPECT_DOUBLE_EQ(frameRateSlider->value(), c.shown) << c.frameTime;
        EXPECT_LE(frameRateSlider->minimum(), c.shown);
        EXPECT_GE(frameRateSlider->maximum(), c.shown);
    }
}

TEST_F(SceneCommandTest, ControlPointCountRebuildsTheLoadedPathAtOnce) {
    view->setNumControlPoints(5);
    EXPECT_EQ(view->document().controlPoints().size(), 3u) << "nothing loaded: the start points stay";
    load(clipFile("c.bvh", 100));
    // The step is 100 over count - 1, rounded down. For 15 it is 7: frames 0 to 98 make 15 points,
    // and 99 is added as the sixteenth. For 5 it is 25: four points and then 99. For 4 it is 33
    // and ends on 99 by itself.
    const struct {
        double count;
        size_t points;
    } cases[] = {{5, 5}, {15, 16}, {4, 4}, {10, 10}};
    for (const auto& c : cases) {
        // Wipes earlier redraw requests, so the bit tested below must come from the rebuild.
        view->clear_damage();
        OutputCapture out;
        view->setNumControlPoints(c.count);
        // The whole output is compared, so a path built twice for one change would show here.
        EXPECT_EQ(out.text(), "Finish inserting into Path\n");
        EXPECT_NE(view->damage() & 1, 0);
        EXPECT_EQ(pathPoints().size(), c.points) << c.count;
        EXPECT_EQ(view->document().pathEdit().numPoints(), static_cast<int>(c.points));
        // A rebuild numbers the points from 3 again instead of carrying on from the old path.
        EXPECT_EQ(pathPoints().front()->getName(), 3);
        // The figure stands where the file puts it, along the new path.
        EXPECT_NEAR(view->document().figure().getRootPosition(60).x, 60, 1e-6);
    }
}

// The light is no part of the clip: each load puts it beside the new scene.
TEST_F(SceneCommandTest, ASecondLoadReplacesThePathPointsAndPlacesTheLightBesideIt) {
    load(clipFile("first.bvh", 100));
    // Puts the light somewhere else, so the second load has to place it anew for the test to pass.
    light().setPosition(7, 8, 9);
    load(clipFile("second.bvh", 5));

    EXPECT_EQ(view->document().figure().numFrames, 5);
    // Five path points, one per frame, and the light.
    ASSERT_EQ(view->document().controlPoints().size(), 6u);
    EXPECT_EQ(light().getName(), 1);
    const Vector3 placed = view->document().layout().lightStart();
    EXPECT_EQ(light().getPosition().x, placed.x);
    EXPECT_EQ(light().getPosition().y, placed.y);
    EXPECT_EQ(light().getPosition().z, placed.z);
    const auto points = pathPoints();
    EXPECT_EQ(points.front()->getName(), 3);
    EXPECT_EQ(points.back()->getName(), 7);
    EXPECT_EQ(view->document().pathEdit().numPoints(), 5);
}

TEST_F(SceneCommandTest, AFailedOrCancelledLoadKeepsTheClipThePathAndEveryControl) {
    const std::string good = clipFile("good.bvh", 100);
    load(good);
    // An edit the user has not saved yet.
    ControlPoint& edited = *std::next(view->document().controlPoints().begin(), 4);
    edited.setPosition(50, 20, -30);
    // Carries the moved point into the figure's motion. This has to come before the root position
    // is read for comparison.
    view->document().pathEdit().applyToFigure();
    showFrame(42);
    const Vector3 editedRoot = view->document().figure().getRootPosition(42);
    const double size = view->document().sceneSize();

    const std::string broken = writeFile(dir / "broken.bvh", "HIERARCHY\nROOT Hips\n{\nBOGUS\n");
    const std::string empty = writeFile(dir / "empty.bvh", "");
    std::string noise(4096, ' ');
    // The fixed seed gives the same noise in each run, so a failure can be repeated.
    std::mt19937 random(5);
    for (char& c : noise) c = static_cast<char>(random());
    const std::string cutOff = clipText(100);
    const std::string fifo = (dir / "pipe.bvh").string();
    // Opening a named pipe for reading waits until someone writes to it. The load must report it
    // like a missing file instead of hanging.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct {
        std::string path, report;
    } attempts[] = {{(dir / "missing.bvh").string(), errorMessage(4)},
                    {broken, errorMessage(12)},
                    {empty, errorMessage(21)},
                    {writeFile(dir / "noise.bvh", noise), "Error occured"},
                    {writeFile(dir / "cut.bvh", cutOff.substr(0, cutOff.find("End Site"))), errorMessage(20)},
                    {fifo, errorMessage(4)},
                    {"", ""}};
    for (const auto& attempt : attempts) {
        const std::string out = load(attempt.path);
        SCOPED_TRACE(attempt.path);
        // The empty path stands for a cancelled chooser, which is no error and prints nothing.
        if (attempt.report.empty()) {
            EXPECT_EQ(out, "");
        } else {
            EXPECT_NE(out.find("GSceneWindow::readBVHFile()"), std::string::npos) << out;
            EXPECT_NE(out.find(attempt.report), std::string::npos) << out;
        }
        ASSERT_TRUE(view->document().figure().root);
        EXPECT_EQ(view->document().figure().fileName, good);
        EXPECT_EQ(view->document().figure().numFrames, 100);
        // Ten path points and the light, the edited point among them.
        EXPECT_EQ(view->document().controlPoints().size(), 11u);
        EXPECT_EQ(view->document().pathEdit().numPoints(), 10);
        EXPECT_EQ(edited.getX(), 50);
        const Vector3 root = view->document().figure().getRootPosition(42);
        EXPECT_EQ(root.x, editedRoot.x);
        EXPECT_EQ(root.z, editedRoot.z);
        EXPECT_EQ(view->document().sceneSize(), size);
        EXPECT_EQ(frameSlider->value(), 42);
        EXPECT_EQ(frameSlider->maximum(), 99);
        EXPECT_EQ(frameCount->value(), 100);
        // The Run button was given a frame time once, by the good load, and a failed load must not
        // give it another.
        EXPECT_EQ(runButton.times.size(), 1u);
    }
    // Save writes the clip that is still loaded, to its own file.
    const std::string saved = save();
    EXPECT_NE(saved.find("Writing to Filename: " + good + " was successful!"), std::string::npos) << saved;
    // The failed load of the empty file must not have made it the target of Save.
    EXPECT_EQ(readWholeFile(empty), "");
}

// A file that is no motion never becomes the figure: with nothing loaded
// before, Save and Save As have nothing to write and leave every file alone.
// A view a test makes without answers of its own asks nothing of the
// toolkit: a failed load, the chooser and the question before dropping edits
// all return at once.
TEST_F(SceneCommandTest, AViewWithoutAnswersOfItsOwnNeverWaitsOnAModalWindow) {
    // Built directly, so it has none of the answers that the fixture gives its own view.
    GSceneWindow bare(0, 0, 64, 48);
    // The list may already hold alerts from elsewhere, so the test measures how far it grows and
    // not its length.
    const std::size_t before = unansweredAlerts().size();
    bare.loadBVHFile(writeFile(dir / "broken.bvh", "HIERARCHY\nROOT Hips\n{\n  OFFSET 1 2\n"));
    ASSERT_EQ(unansweredAlerts().size(), before + 1);
    EXPECT_NE(unansweredAlerts().back().find("broken.bvh"), std::string::npos);
    bare.loadBVHFile(clipFile("walk.bvh", 20));
    bare.readBVHFile();
    bare.saveBVHFileAs();
    // Neither the chooser for loading nor the one for saving picked a file, so the clip keeps its
    // name.
    EXPECT_EQ(bare.document().figure().fileName, (dir / "walk.bvh").string());
}

TEST_F(SceneCommandTest, AfterAFailedFirstLoadSaveWritesNothing) {
    const std::string empty = writeFile(dir / "empty.bvh", "");
    EXPECT_NE(load(empty).find(errorMessage(21)), std::string::npos);
    EXPECT_FALSE(view->document().figure().root);
    EXPECT_NE(save().find(errorMessage(19)), std::string::npos);
    const std::string target = (dir / "target.bvh").string();
    EXPECT_NE(saveAs(target).find(errorMessage(19)), std::string::npos);
    EXPECT_EQ(readWholeFile(empty), "");
    // Save As must give up before it creates the file, so not even an empty one is left behind.
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(SceneCommandTest, TooFewControlPointsStillSampleTheFirstAndLastFrame) {
    // Counts below two act like two, the fewest that hold both ends of the clip: frames 0 and 99.
    for (double n : {1.0, 0.0, -3.0}) {
        view->setNumControlPoints(n);
        load(clipFile("clip.bvh", 100));
        const auto points = pathPoints();
        ASSERT_EQ(points.size(), 2u) << n;
        EXPECT_EQ(points[0]->getX(), 0);
        EXPECT_EQ(points[1]->getX(), 99);
    }
}

TEST_F(SceneCommandTest, ASharedCaptureLoadsAndRescalesTheScene) {
    REQUIRE_SHARED_BVH(cmu_scaled_131_01);
    load(cmu_scaled_131_01Path);
    EXPECT_EQ(view->document().figure().numFrames, 995);
    EXPECT_EQ(pathPoints().size(), 11u);  // 995 / 9 = 110: frames 0 .. 990, then 994
    // The size follows the clip's own units: between 1 and 2 here, against 15 for the generated
    // clips.
    EXPECT_GT(view->document().sceneSize(), 1.0);
    EXPECT_LT(view->document().sceneSize(), 2.0);
    drawNow();
}

}  // namespace
